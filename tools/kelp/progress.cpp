// The progress line is redrawn in place: a carriage return, the text, and an erase to
// the end of the line, so a shorter line leaves nothing of a longer one behind.
#include "progress.h"

#include <unistd.h>

#include <chrono>

namespace kelp_tool {

namespace {

const double kRedrawSeconds = 0.1;

double ProcessSeconds() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Megabytes(uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

}  // namespace

Progress::Progress(const Options& options) : options_(options) {
  if (!options_.seconds) options_.seconds = ProcessSeconds;
}

Progress& Progress::Tool() {
  static Progress progress([] {
    Options options;
    options.terminal = isatty(fileno(stderr)) == 1;
    return options;
  }());
  return progress;
}

void Progress::BeginInput(const std::string& name, uint64_t total) {
  long_work_ = total > options_.threshold;
  BeginMeasured("reading", true, name, total);
}

void Progress::BeginOutput(const std::string& name, uint64_t total) {
  BeginMeasured("writing", false, name, total);
}

void Progress::BeginMeasured(const char* verb, bool input, const std::string& name,
                             uint64_t total) {
  Clear();
  verb_ = verb;
  input_ = input;
  name_ = name;
  total_ = total;
  done_ = 0;
  measured_ = true;
  last_draw_ = -1;
  Draw();
}

void Progress::Advance(uint64_t done, uint64_t text) {
  done_ = done;
  // An input of unknown size (a pipe), or a compressed one, becomes long work once it
  // has grown past the limit.
  if (input_ && (done > options_.threshold || text > options_.threshold)) long_work_ = true;
  double now = options_.seconds();
  if (last_draw_ >= 0 && now - last_draw_ < kRedrawSeconds) return;
  Draw();
}

void Progress::Phase(const char* verb, const std::string& name) {
  Clear();
  verb_ = verb;
  input_ = false;
  name_ = name;
  measured_ = false;
  last_draw_ = -1;
  Draw();
}

void Progress::Clear() {
  if (!shown_) return;
  fputs("\r\033[K", options_.out);
  fflush(options_.out);
  shown_ = false;
}

void Progress::Draw() {
  if (!options_.terminal || !long_work_) return;
  last_draw_ = options_.seconds();
  fprintf(options_.out, "\rkelp: %s %s", verb_, name_.c_str());
  if (measured_ && total_ > 0) {
    uint64_t done = done_ < total_ ? done_ : total_;
    fprintf(options_.out, ": %.1f of %.1f MB (%d%%)", Megabytes(done), Megabytes(total_),
            static_cast<int>(done * 100 / total_));
  } else if (measured_) {
    fprintf(options_.out, ": %.1f MB", Megabytes(done_));
  } else {
    fputs("...", options_.out);
  }
  fputs("\033[K", options_.out);
  fflush(options_.out);
  shown_ = true;
}

}  // namespace kelp_tool
