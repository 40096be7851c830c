// A command's input read a piece at a time, for the commands that stream: a plain or
// gzip file, or standard input (plain or gzip too), undone from gzip and with its line
// ends folded as the library's loads fold them, handed to a pull reader as a stream.
//
// It keeps a window of the text behind the reader, so that an error can be reported as
// a load reports it (the line, what the tags around it show) without keeping the whole
// input: the window reaches back to the last point its owner marked as clean, between
// two pieces of markup, and the position of its first byte is counted as the rest
// goes.
#ifndef KELP_TOOLS_KELP_INPUT_TEXT_H_
#define KELP_TOOLS_KELP_INPUT_TEXT_H_

#include <stddef.h>
#include <stdint.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "diagnostic.h"
#include "model/text_form.h"
#include "tag_trail.h"
#include "text_position.h"

namespace kelp_tool {

class InputText : public std::streambuf {
 public:
  // Why the input ended before its end.
  enum Fault {
    kNoFault,
    kTooLarge,     // its text is longer than the limit
    kDamaged,      // damaged or cut gzip data
    kReadError,    // reason() says why
    kOutOfMemory,  // the window could not grow
    kEncoding,     // text that its encoding cannot hold, where the window ends
  };

  InputText() = default;
  ~InputText() override;
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  // Opens `name` ("-": standard input); false with the reason when it cannot be read.
  // `limit` (0: none) caps the text, gzip undone, as --max-size does. `display` names
  // the input on the progress line, which shows when `progress`.
  bool Open(const std::string& name, const std::string& display, size_t limit, bool progress,
            std::string* reason);

  // Gives every piece of the input as stored (gzip undone, line ends as they are) to
  // `tap` as it is read, then (nullptr, 0) once nothing more will come. Set before
  // Start.
  void SetTap(std::function<void(const char*, size_t)> tap) { tap_ = std::move(tap); }

  // Reads the start of the input and decides the form its text is in, as a load does
  // with `encoding`. A form other than UTF-8 and single bytes (UTF-16, UTF-32, a code
  // page of several bytes a character) is decoded to UTF-8 piece by piece as it is
  // read; the stream then serves the decoded text.
  void Start(KelpEncoding encoding);
  const kelp::TextForm& form() const { return form_; }
  // The stream serves decoded UTF-8, whatever the declaration says.
  bool decoded() const { return decoded_; }

  Fault fault() const { return fault_; }
  const std::string& reason() const { return reason_; }
  bool compressed() const { return compressed_; }
  // The bytes of text read so far (gzip undone, line ends as stored).
  uint64_t text_size() const { return text_size_; }
  // The size of a regular file as stored, 0 for anything else.
  uint64_t stored_size() const { return stored_size_; }

  // The window: the text from `window_start()` up to what was read last.
  TextWindow Window() const;
  const std::string& window() const { return window_; }

  // Where `offset` (of the text served, from 0) lies in the input: row and column as
  // the library counts them. Offsets asked for in order cost only the text between them.
  // 0:0 when the window no longer holds it.
  TextPosition PositionAt(uint64_t offset) const;
  uint64_t window_base() const { return window_base_; }

  // Whether the window has grown enough that its owner should mark a clean point.
  bool WantsMark() const { return window_.size() - mark_ > kWindowSlack; }
  // `offset` (of the text served, from 0) lies between two pieces of markup, where the
  // elements `open` were open; the window may drop what comes before it.
  void Mark(uint64_t offset, const std::vector<TrailTag>& open);

 protected:
  int_type underflow() override;

 private:
  static const size_t kChunk = 256u << 10;
  // The window drops its clean part only once it holds this much more.
  static const size_t kWindowSlack = 4u << 20;

  // Reads the next piece of stored text into `raw_`; false at the end or on a fault.
  bool ReadRaw();
  // Appends `raw_` to the window, line ends folded; false once a NUL ended the text.
  void Append(const char* p, size_t n);
  // The next piece read, decoded when the text is in another form than UTF-8; `last`
  // once nothing follows.
  void Take(const char* p, size_t n, bool last);
  void Drop(size_t n);
  void SetFault(Fault fault, const std::string& reason = "");

  gzFile gz_ = nullptr;
  std::string display_;
  size_t limit_ = 0;
  bool progress_ = false;
  Fault fault_ = kNoFault;
  std::string reason_;
  bool compressed_ = false;
  bool eof_ = false;         // nothing more will come from the file
  bool ended_ = false;       // the text ended (a NUL byte, or the end of the input)
  bool pending_cr_ = false;  // the last piece ended in a CR whose LF may come next
  uint64_t text_size_ = 0;
  uint64_t stored_size_ = 0;
  std::string raw_;
  std::function<void(const char*, size_t)> tap_;
  bool tap_ended_ = false;
  void EndTap();

  kelp::TextForm form_;
  bool decoded_ = false;
  std::unique_ptr<kelp::TextDecoder> decoder_;
  std::string undecoded_;  // the bytes of a character cut at the end of a piece

  std::string window_;
  uint64_t window_base_ = 0;  // the offset of window_[0] in the text served
  TextPosition window_start_{1, 1};
  size_t served_ = 0;  // window_[0, served_) went to the reader
  size_t given_ = 0;   // the end of the reader's get area, in window_
  size_t mark_ = 0;    // the clean point, in window_
  std::vector<TrailTag> mark_open_;
  // The last position PositionAt gave, to go on from.
  mutable uint64_t known_offset_ = 0;
  mutable TextPosition known_{1, 1};
};

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_INPUT_TEXT_H_
