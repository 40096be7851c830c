// Writing a whole file so that a failure never destroys what the file held before. The
// library's saves by name (files/save.cpp) and the kelp tool's -o both write through
// here; the tool compiles this part of the library into itself, so no entry point
// beyond the public interface is exported for it.
#ifndef KELP_FILES_REPLACE_H_
#define KELP_FILES_REPLACE_H_

#include <limits.h>
#include <stdio.h>
#include <zlib.h>

#include <string>

struct stat;

namespace kelp {

enum class FileFormat { kPlain, kGzip };

// Told when the temporary file of a save comes and goes, so that a program that is
// killed in between can remove it (the library itself handles no signals).
class TempFileWatcher {
 public:
  // Just before the temporary file is created.
  virtual void Creating() = 0;
  // Just after: `dirFd` and `name` locate the file for unlinkat, and stay valid until
  // Gone(). `name` is null when no file could be created, and Gone() does not follow.
  virtual void Created(int dirFd, const char* name) = 0;
  // Once the file has been renamed over the target or removed.
  virtual void Gone() = 0;

 protected:
  ~TempFileWatcher() = default;
};

// A file being written whole, as the file at a path: Open, write to plain() or gz()
// (by the format), then Commit.
//
// A target that is a regular file or does not exist yet is replaced: a symbolic link
// (also a dangling one) is followed to the name it leads to, the content goes to a new
// file beside that name, which is flushed to disk and then renamed over it. The result
// keeps the replaced file's permission bits (and owner, where the system allows), or
// gets those of a plain create. Hard links to the old file keep the old content. On any
// failure the temporary file is removed and the target is left as it was. Where no
// temporary file may be made beside a target (a directory we cannot write), and for a
// target that is not a regular file (a device, a FIFO, /dev/stdout), the target itself
// is opened and written.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // A file opened and not committed is abandoned: the target stays as it was (unless it
  // is being written in place).
  ~ReplacingFile();

  // Opens the stream the content of `path` goes to. Returns 0, or the errno value of the
  // first failure; errno is 0 after a success, so that the writes' own errors tell.
  int Open(const char* path, FileFormat format, TempFileWatcher* watcher = nullptr);
  // The stream to write, by the format; null for the other one.
  FILE* plain() const { return file_; }
  gzFile gz() const { return gz_; }
  // Ends the file: `written` says whether every write succeeded. Flushes and closes the
  // stream, and a replacement is synced to disk and renamed over the target, or removed
  // when anything failed. Returns 0, or the errno value of the first failure (EIO when
  // the failing call set none).
  int Commit(bool written);

 private:
  int OpenInPlace(const char* path);
  int StartReplacing(int dirFd, const std::string& name, const struct stat* old);
  int OpenStream(int fd, bool sync);

  FileFormat format_ = FileFormat::kPlain;
  TempFileWatcher* watcher_ = nullptr;
  bool open_ = false;
  FILE* file_ = nullptr;
  gzFile gz_ = nullptr;
  int syncFd_ = -1;  // a second descriptor of a compressed replacement: zlib closes its own
  bool replacing_ = false;
  int dirFd_ = -1;
  std::string name_;
  char temp_[NAME_MAX + 1] = {};
};

// The bytes of one file, written to a stdio stream or, compressed, to a zlib stream. Each
// returns false when a write failed; flushing and closing are the caller's.
class FileContent {
 public:
  virtual bool WritePlain(FILE* file) const = 0;
  virtual bool WriteGz(gzFile file) const = 0;

 protected:
  ~FileContent() = default;
};

// Writes `content` as the file `path` through a ReplacingFile. Returns 0 on success, or
// the errno value of the first failure.
int WriteFileSafely(const char* path, FileFormat format, const FileContent& content,
                    TempFileWatcher* watcher = nullptr);

// Test seam: when set, called with the descriptor of every temporary file right after
// it is created and before anything is written, so that a test can redirect it (dup2)
// to a descriptor whose writes fail. Not for concurrent use.
using TempFileSeam = void (*)(int fd);
void SetTempFileSeamForTesting(TempFileSeam seam);

}  // namespace kelp

#endif  // KELP_FILES_REPLACE_H_
