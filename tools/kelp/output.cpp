// Safe output. The file a command writes goes through the library's own replacing save
// (compiled into the tool from src/files), so `kelp format -o` and SaveFile follow one set
// of rules. What only a program may do, the tool adds here: an interrupted run removes
// its temporary file from the signal handler, then dies of the signal as it would have.
#include "output.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "cli.h"
#include "files/replace.h"
#include "progress.h"

namespace kelp_tool {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Where the bytes of a counted write go: a stdio stream, a zlib stream, or nowhere (a
// dry run that only counts them).
struct Counter {
  FILE* file = nullptr;
  gzFile gz = nullptr;
  uint64_t done = 0;
  Progress* progress = nullptr;
};

ssize_t CountedWrite(void* cookie, const char* buf, size_t size) {
  Counter* counter = static_cast<Counter*>(cookie);
  for (size_t at = 0; at < size;) {
    unsigned n = static_cast<unsigned>(std::min<size_t>(size - at, 1u << 30));
    if (counter->file && fwrite(buf + at, 1, n, counter->file) != n) return -1;
    if (counter->gz && gzwrite(counter->gz, buf + at, n) != static_cast<int>(n)) return -1;
    at += n;
  }
  counter->done += size;
  if (counter->progress) counter->progress->Advance(counter->done);
  return static_cast<ssize_t>(size);
}

// Runs the plain emitter into `counter` through a stdio stream of its own. Both emitters
// write the same bytes, so a compressed result may be counted this way too.
bool EmitCounted(const Emitter& emitter, Counter* counter) {
  cookie_io_functions_t io = {nullptr, CountedWrite, nullptr, nullptr};
  FILE* stream = fopencookie(counter, "w", io);
  if (!stream) return false;
  bool ok = emitter.plain(stream);
  if (fclose(stream) != 0) ok = false;
  return ok;
}

// The result as the save writes it; with `progress`, counted on its way out.
class EmitterContent : public kelp::FileContent {
 public:
  EmitterContent(const Emitter& emitter, Progress* progress)
      : emitter_(emitter), progress_(progress) {}
  bool WritePlain(FILE* file) const override {
    if (!progress_) return emitter_.plain(file);
    Counter counter;
    counter.file = file;
    counter.progress = progress_;
    return EmitCounted(emitter_, &counter);
  }
  bool WriteGz(gzFile file) const override {
    if (!progress_) return emitter_.gz(file);
    Counter counter;
    counter.gz = file;
    counter.progress = progress_;
    return EmitCounted(emitter_, &counter);
  }

 private:
  const Emitter& emitter_;
  Progress* progress_;
};

// The tool's progress line for writing `name`, when the work is long; its total comes
// from a dry run, which costs a print but makes the percent exact.
Progress* StartOutputProgress(const std::string& name, const Emitter& emitter) {
  Progress& progress = Progress::Tool();
  if (!progress.long_work() || emitter.input_failure) return nullptr;
  Counter counter;
  if (!EmitCounted(emitter, &counter)) return nullptr;
  progress.BeginOutput(name, counter.done);
  return &progress;
}

// The temporary file being written, for the signal handler; only the flag is read
// there before the name is, and the name is set before the flag.
volatile sig_atomic_t g_have_temp = 0;
int g_temp_dir = -1;
char g_temp_name[NAME_MAX + 1];

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemoveTempAndDie(int sig) {
  if (g_have_temp) unlinkat(g_temp_dir, g_temp_name, 0);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered once the handler returns, with the default action
}

// Arms the handler while a temporary file exists. The signals are held back while the
// file is being created, so that none arrives between its creation and its recording.
class SignalCleanup : public kelp::TempFileWatcher {
 public:
  SignalCleanup() {
    sigemptyset(&signals_);
    for (int sig : kCleanupSignals) sigaddset(&signals_, sig);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = RemoveTempAndDie;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) {
      sigaction(kCleanupSignals[i], nullptr, &old_[i]);
      // A signal the tool was started to ignore (nohup, a background job) stays ignored.
      installed_[i] =
          old_[i].sa_handler != SIG_IGN && sigaction(kCleanupSignals[i], &action, nullptr) == 0;
    }
  }
  ~SignalCleanup() {
    for (size_t i = 0; i < kSignalCount; ++i)
      if (installed_[i]) sigaction(kCleanupSignals[i], &old_[i], nullptr);
  }
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  void Creating() override { sigprocmask(SIG_BLOCK, &signals_, &mask_); }
  void Created(int dir_fd, const char* name) override {
    if (name) {
      strncpy(g_temp_name, name, sizeof g_temp_name - 1);
      g_temp_dir = dir_fd;
      g_have_temp = 1;
    }
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  void Gone() override { g_have_temp = 0; }

 private:
  static const size_t kSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];
  sigset_t signals_;
  sigset_t mask_;
  struct sigaction old_[kSignalCount];
  bool installed_[kSignalCount];
};

std::string ErrnoReason() { return errno ? strerror(errno) : "write error"; }

}  // namespace

int Emit(const std::string& out, const Emitter& emitter, int compress) {
  if (out.empty() || out == "-") {
    // On a terminal the result itself is the progress; elsewhere it may take a while.
    Progress* progress =
        isatty(fileno(stdout)) ? nullptr : StartOutputProgress("<stdout>", emitter);
    errno = 0;
    bool ok = EmitterContent(emitter, progress).WritePlain(stdout);
    if (progress) progress->Clear();
    int input = !ok && emitter.input_failure ? emitter.input_failure() : kExitOk;
    if (input != kExitOk) {
      fflush(stdout);  // what was written stays written
      return input;
    }
    if (!ok || fflush(stdout) != 0 || ferror(stdout)) return IoError("<stdout>", ErrnoReason());
    return kExitOk;
  }
  Progress* progress = StartOutputProgress(out, emitter);
  SignalCleanup cleanup;
  bool gz = compress < 0 ? EndsWith(out, ".gz") : compress > 0;
  kelp::FileFormat format = gz ? kelp::FileFormat::kGzip : kelp::FileFormat::kPlain;
  int err = kelp::WriteFileSafely(out.c_str(), format, EmitterContent(emitter, progress), &cleanup);
  if (progress) progress->Clear();
  int input = err && emitter.input_failure ? emitter.input_failure() : kExitOk;
  if (input != kExitOk) return input;
  if (err) return IoError(out, strerror(err));
  return kExitOk;
}

}  // namespace kelp_tool
