// Safe output. The file a command writes goes through the library's own replacing save
// (compiled into the tool from src/files), so `kelp format -o` and SaveFile follow one set
// of rules. What only a program may do, the tool adds here: an interrupted run removes
// its temporary file from the signal handler, then dies of the signal as it would have.
#include "output.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "cli.h"
#include "files/replace.h"

namespace kelp_tool {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

class EmitterContent : public kelp::FileContent {
 public:
  explicit EmitterContent(const Emitter& emitter) : emitter_(emitter) {}
  bool WritePlain(FILE* file) const override { return emitter_.plain(file); }
  bool WriteGz(gzFile file) const override { return emitter_.gz(file); }

 private:
  const Emitter& emitter_;
};

// The temporary file being written, for the signal handler; only the flag is read
// there before the name is, and the name is set before the flag.
volatile sig_atomic_t g_have_temp = 0;
int g_temp_dir = -1;
char g_temp_name[NAME_MAX + 1];

const int kCleanupSignals[] = {SIGINT, SIGTERM};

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

int Emit(const std::string& out, const Emitter& emitter) {
  if (out.empty() || out == "-") {
    errno = 0;
    if (!emitter.plain(stdout) || fflush(stdout) != 0 || ferror(stdout))
      return IoError("<stdout>", ErrnoReason());
    return kExitOk;
  }
  SignalCleanup cleanup;
  kelp::FileFormat format =
      EndsWith(out, ".gz") ? kelp::FileFormat::kGzip : kelp::FileFormat::kPlain;
  int err = kelp::WriteFileSafely(out.c_str(), format, EmitterContent(emitter), &cleanup);
  if (err) return IoError(out, strerror(err));
  return kExitOk;
}

}  // namespace kelp_tool
