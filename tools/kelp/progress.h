// A progress line on standard error for long work: bytes and percent while a large input
// is read or a large result written, the phase's name while a document is parsed. It is
// shown only on a terminal and only for inputs over a size limit, and it erases itself
// before anything else is printed, so it never mixes with output or with diagnostics.
#ifndef KELP_TOOLS_KELP_PROGRESS_H_
#define KELP_TOOLS_KELP_PROGRESS_H_

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>

namespace kelp_tool {

class Progress {
 public:
  struct Options {
    FILE* out = stderr;
    bool terminal = false;                   // `out` is a terminal; nothing is shown otherwise
    uint64_t threshold = 100 * 1000 * 1000;  // inputs larger than this are long work
    std::function<double()> seconds;         // a steady clock; the process's when empty
  };
  explicit Progress(const Options& options);

  // The tool's own: standard error, when it is a terminal.
  static Progress& Tool();

  // Starts reading an input of `total` bytes (0 when the size is not known in advance).
  // Whether the work is long is decided here, or later by Advance for an unknown size.
  void BeginInput(const std::string& name, uint64_t total);
  // Starts writing `total` bytes to `name`; shown only for long work.
  void BeginOutput(const std::string& name, uint64_t total);
  // `done` bytes of the current phase are through. Redraws at most ten times a second.
  // While reading, `text` counts the bytes of text read so far (more than `done` for a
  // compressed input): an input whose text grows past the limit is long work too.
  void Advance(uint64_t done, uint64_t text = 0);
  // A phase without a measure, such as "parsing"; shown only for long work.
  void Phase(const char* verb, const std::string& name);
  // Erases the line; call before printing anything else.
  void Clear();

  bool long_work() const { return long_work_; }

 private:
  // A phase that counts `total` bytes, drawn at once.
  void BeginMeasured(const char* verb, bool input, const std::string& name, uint64_t total);
  void Draw();

  Options options_;
  bool long_work_ = false;
  bool shown_ = false;  // a line is on the screen
  const char* verb_ = "";
  std::string name_;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  bool measured_ = false;  // the phase counts bytes
  bool input_ = false;     // the phase reads the input
  double last_draw_ = -1;
};

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_PROGRESS_H_
