// kelp check: load every file and report each one that does not load. All files are
// tried even after a failure, so one run lists every broken file. With --strict a file
// that loads is also scanned for what XML 1.0 forbids and the library lets pass.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "diagnostic.h"
#include "input.h"
#include "kelpdll.h"
#include "streamed_input.h"
#include "wellformed.h"

namespace kelp_tool {

namespace {

// The scan reads the bytes as the library was told to read them.
WfEncoding StrictEncoding() {
  switch (InputEncoding()) {
    case KELP_ENCODING_UTF8:
      return WfEncoding::kUtf8;
    case KELP_ENCODING_LEGACY:
      return WfEncoding::kSingleByte;
    case KELP_ENCODING_UNKNOWN:
      break;
  }
  return WfEncoding::kByDeclaration;
}

// The pieces of the input handed from the reader's pass to the strict scan's thread. A
// few pieces at most wait, so the two go at the pace of the slower one and memory stays
// bounded; once the scan is done (it found a fault) pieces are no longer kept.
class PieceQueue : public WfSource {
 public:
  void Push(const char* p, size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!p) {
      closed_ = true;
      changed_.notify_all();
      return;
    }
    changed_.wait(lock, [this] { return pieces_.size() < kMost || done_; });
    if (done_ || closed_) return;
    pieces_.emplace_back(p, n);
    changed_.notify_all();
  }
  // The scan takes no more.
  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    pieces_.clear();
    changed_.notify_all();
  }
  void Close() { Push(nullptr, 0); }
  bool Next(std::string* piece) override {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pieces_.empty() || closed_; });
    if (pieces_.empty()) return false;
    piece->swap(pieces_.front());
    pieces_.pop_front();
    changed_.notify_all();
    return true;
  }

 private:
  static const size_t kMost = 8;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;
  bool closed_ = false, done_ = false;
};

// check --strict in one pass: the reader's check and the scan of the bytes, which runs
// on a thread of its own fed with the same pieces, so that neither holds the input. The
// library's own error comes first, as when the file is loaded and then scanned.
int CheckStrictStreamed(const std::string& file) {
  PieceQueue queue;
  WellFormedError error;
  bool well_formed = true, out_of_memory = false;
  std::thread scan([&] {
    try {
      well_formed = CheckWellFormedStream(&queue, &error, StrictEncoding());
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    queue.Done();
  });
  int status;
  std::string display = file == "-" ? "<stdin>" : file;
  {
    KelpReader reader;
    StreamedInput in;
    in.SetTap([&queue](const char* p, size_t n) { queue.Push(p, n); });
    try {
      status = in.Open(file, &reader);
      if (status == kExitOk) {
        while (in.Next()) {
        }
        status = in.Finish();
      }
    } catch (const std::bad_alloc&) {
      status = OutOfMemory(display);
    }
    queue.Close();  // a reader that stopped early leaves the rest unread
  }
  scan.join();
  if (status != kExitOk) return status;
  if (out_of_memory) return OutOfMemory(display);
  if (well_formed) return kExitOk;
  TextWindow window;
  window.text = &error.context;
  window.start = error.context_start;
  PrintDiagnostic(display, error.row, error.col, error.message.c_str(), window);
  return kExitFailed;
}

// Reads the file through the reader, event by event: any size takes the same memory.
int CheckStreamed(const std::string& file) {
  KelpReader reader;
  StreamedInput in;
  try {
    int status = in.Open(file, &reader);
    if (status != kExitOk) return status;
    while (in.Next()) {
    }
    return in.Finish();
  } catch (const std::bad_alloc&) {
    return OutOfMemory(in.display());
  }
}

}  // namespace

int RunCheck(const Arguments& args) {
  if (args.operands.empty()) return UsageError(*FindCommand("check"), "missing FILE");
  bool strict = args.Has("--strict");
  int status = kExitOk;
  for (const std::string& file : args.operands) {
    // An I/O error outranks a broken file in the exit status.
    status = std::max(status, strict ? CheckStrictStreamed(file) : CheckStreamed(file));
  }
  return status;
}

}  // namespace kelp_tool
