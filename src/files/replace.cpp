// Replacing a file whole. The new content is written to a temporary file in the target's
// own directory (so that the final rename stays within one file system and is atomic),
// flushed to disk, and renamed over the target only once every byte is there: a full
// disk, an I/O error or a killed process leave either the old file or the new one, never
// a cut one. Every name below the directory is used relative to an open descriptor of
// it, so a target whose full name is close to the system's length limit still gets its
// temporary file, and a directory renamed meanwhile takes both files along.
//
// Targets that are not regular files are opened and written as they are: renaming over
// a device or a FIFO would replace it with a regular file.
#include "files/replace.h"

#include <assert.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <new>
#include <string>

#include <sys/stat.h>

namespace kelp {

namespace {

TempFileSeam g_seam = nullptr;

// zlib's gz writer takes the level as a digit in the mode and refuses "+".
const char kGzWriteMode[] = "wb9";

// Symbolic links followed before giving up, as the system does (ELOOP).
const int kMaxLinks = 40;

int ErrnoOr(int fallback) { return errno ? errno : fallback; }

// The failures of making a temporary file after which writing the target in place is
// still worth trying: the target itself may be writable where its directory is not.
bool MayWriteInPlace(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Where a save by `path` lands: symbolic links on the last component followed (the last
// one may dangle), split into its directory and its name in it.
struct Target {
  std::string dir;
  std::string name;
};

// False with errno set when the links loop; throws only std::bad_alloc.
bool Locate(const char* path, Target* target) {
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string link(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : PATH_MAX, '\0');
    ssize_t n;
    while ((n = readlink(at.c_str(), &link[0], link.size())) >= 0 &&
           static_cast<size_t>(n) == link.size())
      link.resize(link.size() * 2);
    if (n < 0) return false;
    link.resize(static_cast<size_t>(n));
    size_t slash = at.rfind('/');
    if (link[0] == '/' || slash == std::string::npos) {
      at = link;
    } else {
      at.resize(slash + 1);  // a relative link is read from its own directory
      at += link;
    }
  }
  size_t slash = at.rfind('/');
  if (slash == std::string::npos) {
    target->dir = ".";
    target->name = at;
  } else {
    target->dir = slash == 0 ? "/" : at.substr(0, slash);
    target->name = at.substr(slash + 1);
  }
  return true;
}

// Six characters that make a temporary name unlikely to be taken; O_EXCL makes sure.
void RandomSuffix(char* out) {
  static std::atomic<unsigned long long> counter{0};
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long x = counter.fetch_add(1) * 0x9E3779B97F4A7C15ull ^
                         static_cast<unsigned long long>(getpid()) << 32 ^
                         static_cast<unsigned long long>(now.tv_nsec) ^
                         static_cast<unsigned long long>(now.tv_sec) << 20;
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 6; ++i, x /= 62) out[i] = kChars[x % 62];
  out[6] = '\0';
}

// Creates ".NAME.XXXXXX" (or ".kelp.XXXXXX" when NAME is too long for that) in the
// directory, storing its name in `temp`. Returns the descriptor, or -1 with errno set.
int CreateTemp(int dirFd, const std::string& name, mode_t mode, char (&temp)[NAME_MAX + 1]) {
  const char* stem = name.size() + 8 <= NAME_MAX ? name.c_str() : "kelp";
  size_t stemLength = strlen(stem);
  temp[0] = '.';
  memcpy(temp + 1, stem, stemLength);
  temp[stemLength + 1] = '.';
  for (int attempt = 0; attempt < 100; ++attempt) {
    RandomSuffix(temp + stemLength + 2);
    int fd = openat(dirFd, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the new file the old one's owner and group where the system lets us: only a
// privileged process can give a file away, but a group we belong to is ours to give.
// Where neither works the file is ours, as any file we create.
void KeepOwner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return;
  int groupOnly = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)groupOnly;
}

}  // namespace

ReplacingFile::~ReplacingFile() {
  if (open_) Commit(false);
}

int ReplacingFile::OpenStream(int fd, bool sync) {
  if (format_ == FileFormat::kPlain) {
    file_ = fdopen(fd, "wb");
    if (!file_) {
      int err = ErrnoOr(ENOMEM);
      close(fd);
      return err;
    }
  } else {
    // zlib closes the descriptor it writes; a second one flushes the file to disk after.
    errno = 0;
    syncFd_ = sync ? dup(fd) : -1;
    gz_ = sync && syncFd_ < 0 ? nullptr : gzdopen(fd, kGzWriteMode);
    if (!gz_) {
      int err = ErrnoOr(ENOMEM);
      close(fd);
      if (syncFd_ >= 0) close(syncFd_);
      syncFd_ = -1;
      return err;
    }
  }
  open_ = true;
  errno = 0;
  return 0;
}

int ReplacingFile::OpenInPlace(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  return OpenStream(fd, false);
}

// Once the target is known to be a regular file (`old`) or absent. Returns -1 when it
// could not start and the target is to be written in place; keeps `dirFd` open only on
// success.
int ReplacingFile::StartReplacing(int dirFd, const std::string& name, const struct stat* old) {
  if (old && faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;

  if (watcher_) watcher_->Creating();
  // A new file gets what a plain create gives it: 0666 less the umask (read here by the
  // system, not by umask(), which would race with other threads of the host).
  int fd = CreateTemp(dirFd, name, old ? 0600 : 0666, temp_);
  int err = errno;
  if (watcher_) watcher_->Created(dirFd, fd >= 0 ? temp_ : nullptr);
  if (fd < 0) return MayWriteInPlace(err) ? -1 : err;

  err = 0;
  if (old) {
    // The owner first: changing it may clear the set-id bits.
    if (old->st_uid != geteuid() || old->st_gid != getegid()) KeepOwner(fd, *old);
    if (fchmod(fd, old->st_mode & 07777) != 0) err = errno;
  }
  if (err) {
    close(fd);
  } else {
    if (g_seam) g_seam(fd);
    err = OpenStream(fd, true);
  }
  if (err) {
    unlinkat(dirFd, temp_, 0);
    if (watcher_) watcher_->Gone();
    return err;
  }
  replacing_ = true;
  dirFd_ = dirFd;
  return 0;
}

int ReplacingFile::Open(const char* path, FileFormat format, TempFileWatcher* watcher) {
  assert(!open_);
  if (open_) return EBUSY;
  format_ = format;
  watcher_ = watcher;
  if (!path || !*path) return ENOENT;
  Target target;
  try {
    if (!Locate(path, &target)) return errno;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  const std::string& name = target.name;
  if (name.empty() || name == "." || name == "..") return OpenInPlace(path);

  int dirFd = open(target.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    if (MayWriteInPlace(errno)) return OpenInPlace(path);
    return errno;
  }
  struct stat st;
  int result;
  if (fstatat(dirFd, name.c_str(), &st, 0) == 0) {
    result = S_ISREG(st.st_mode) ? StartReplacing(dirFd, name, &st) : -1;
  } else if (errno == ENOENT) {
    result = StartReplacing(dirFd, name, nullptr);
  } else {
    result = -1;  // the direct open reports what is wrong
  }
  if (result == 0) {
    name_.swap(target.name);
    errno = 0;
    return 0;
  }
  close(dirFd);
  return result < 0 ? OpenInPlace(path) : result;
}

int ReplacingFile::Commit(bool written) {
  assert(open_);
  if (!open_) return EBADF;
  open_ = false;
  int err = 0;
  if (file_) {
    if (!written || fflush(file_) != 0 || ferror(file_)) err = ErrnoOr(EIO);
    if (!err && replacing_ && fsync(fileno(file_)) != 0) err = ErrnoOr(EIO);
    if (fclose(file_) != 0 && !err) err = ErrnoOr(EIO);
    file_ = nullptr;
  } else {
    // zlib keeps the first failed write to itself until asked.
    int zerr = Z_OK;
    gzerror(gz_, &zerr);
    if (!written || zerr != Z_OK) err = ErrnoOr(EIO);
    if (gzclose(gz_) != Z_OK && !err) err = ErrnoOr(EIO);
    gz_ = nullptr;
    if (!err && replacing_ && fsync(syncFd_) != 0) err = ErrnoOr(EIO);
    if (syncFd_ >= 0) close(syncFd_);
    syncFd_ = -1;
  }
  if (replacing_) {
    if (!err && renameat(dirFd_, temp_, dirFd_, name_.c_str()) != 0) err = errno;
    if (err) unlinkat(dirFd_, temp_, 0);
    // The directory is not synced: after a crash the name holds either the old file or
    // the new one, each whole, which is what a save promises; a second sync would only
    // make the new name durable sooner, at the cost of another wait for the disk on
    // every save.
    if (watcher_) watcher_->Gone();
    close(dirFd_);
    dirFd_ = -1;
    replacing_ = false;
  }
  return err;
}

int WriteFileSafely(const char* path, FileFormat format, const FileContent& content,
                    TempFileWatcher* watcher) {
  ReplacingFile file;
  if (int err = file.Open(path, format, watcher)) return err;
  const bool written =
      format == FileFormat::kPlain ? content.WritePlain(file.plain()) : content.WriteGz(file.gz());
  return file.Commit(written);
}

void SetTempFileSeamForTesting(TempFileSeam seam) { g_seam = seam; }

}  // namespace kelp
