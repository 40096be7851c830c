// Safe output. A result file is first written in full to a temporary file in the same
// directory (so the final rename stays within one file system and is atomic), flushed to
// disk, given the permissions the target had or a new file would get, and only then
// renamed over the target. A failed or interrupted write never leaves a truncated target.
#include "output.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "cli.h"

#include <sys/stat.h>

namespace kelp_tool {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string ErrnoReason() { return errno ? strerror(errno) : "write error"; }

class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target), path_(target + ".XXXXXX") {}
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (created_ && !committed_) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Create(std::string* reason) {
    fd_ = mkstemp(&path_[0]);
    if (fd_ < 0) {
      *reason = strerror(errno);
      return false;
    }
    created_ = true;
    // mkstemp makes the file private; the result should look like any other file the
    // user writes, or keep the mode of the file it replaces.
    struct stat st;
    mode_t mode;
    if (stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      mode = st.st_mode & 07777;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    if (fchmod(fd_, mode) != 0) {
      *reason = strerror(errno);
      return false;
    }
    return true;
  }

  // Hands the descriptor over to stdio or zlib, which close it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

  bool Commit(std::string* reason) {
    if (rename(path_.c_str(), target_.c_str()) != 0) {
      *reason = strerror(errno);
      return false;
    }
    committed_ = true;
    return true;
  }

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  bool committed_ = false;
};

bool WritePlain(int fd, const Emitter& emitter, std::string* reason) {
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    *reason = strerror(errno);
    close(fd);
    return false;
  }
  errno = 0;
  bool ok = emitter.plain(f) && fflush(f) == 0 && !ferror(f) && fsync(fileno(f)) == 0;
  if (!ok) *reason = ErrnoReason();
  if (fclose(f) != 0 && ok) {
    *reason = ErrnoReason();
    ok = false;
  }
  return ok;
}

bool WriteCompressed(int fd, const Emitter& emitter, std::string* reason) {
  // zlib closes its descriptor; keep a second one to flush the file to disk afterwards.
  int sync_fd = dup(fd);
  gzFile gz = sync_fd < 0 ? nullptr : gzdopen(fd, "wb9");
  if (!gz) {
    *reason = errno ? strerror(errno) : "cannot start compression";
    close(fd);
    if (sync_fd >= 0) close(sync_fd);
    return false;
  }
  errno = 0;
  bool ok = emitter.gz(gz);
  int errnum = Z_OK;
  const char* message = gzerror(gz, &errnum);
  if (errnum != Z_OK) ok = false;
  if (!ok) *reason = errnum == Z_ERRNO || !message || !*message ? ErrnoReason() : message;
  errno = 0;
  if (gzclose(gz) != Z_OK && ok) {
    *reason = ErrnoReason();
    ok = false;
  }
  if (ok && fsync(sync_fd) != 0) {
    *reason = strerror(errno);
    ok = false;
  }
  close(sync_fd);
  return ok;
}

}  // namespace

int Emit(const std::string& out, const Emitter& emitter) {
  std::string reason;
  if (out.empty() || out == "-") {
    errno = 0;
    if (!emitter.plain(stdout) || fflush(stdout) != 0 || ferror(stdout))
      return IoError("<stdout>", ErrnoReason());
    return kExitOk;
  }
  TempFile tmp(out);
  if (!tmp.Create(&reason)) return IoError(out, reason);
  bool ok = EndsWith(out, ".gz") ? WriteCompressed(tmp.Release(), emitter, &reason)
                                 : WritePlain(tmp.Release(), emitter, &reason);
  if (!ok || !tmp.Commit(&reason)) return IoError(out, reason);
  return kExitOk;
}

}  // namespace kelp_tool
