// Writing a whole file so that a failure never destroys what the file held before. The
// library's saves by name and the kelp tool's -o both write through here; the tool
// compiles this part of the library into itself, so no entry point beyond the public
// interface is exported for it.
#ifndef KELP_FILES_REPLACE_H_
#define KELP_FILES_REPLACE_H_

#include <stdio.h>
#include <zlib.h>

namespace kelp {

// The bytes of one file, written to a stdio stream or, compressed, to a zlib stream. Each
// returns false when a write failed; flushing and closing are the caller's.
class FileContent {
 public:
  virtual bool WritePlain(FILE* file) const = 0;
  virtual bool WriteGz(gzFile file) const = 0;

 protected:
  ~FileContent() = default;
};

enum class FileFormat { kPlain, kGzip };

// Told when the temporary file of a save comes and goes, so that a program that is
// killed in between can remove it (the library itself handles no signals).
class TempFileWatcher {
 public:
  // Just before the temporary file is created.
  virtual void Creating() = 0;
  // Just after: `dir_fd` and `name` locate the file for unlinkat, and stay valid until
  // Gone(). `name` is null when no file could be created, and Gone() does not follow.
  virtual void Created(int dir_fd, const char* name) = 0;
  // Once the file has been renamed over the target or removed.
  virtual void Gone() = 0;

 protected:
  ~TempFileWatcher() = default;
};

// Writes `content` as the file `path`.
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
//
// Returns 0 on success, or the errno value of the first failure (EIO when the failing
// call set none).
int WriteFileSafely(const char* path, FileFormat format, const FileContent& content,
                    TempFileWatcher* watcher = nullptr);

// Test seam: when set, called with the descriptor of every temporary file right after
// it is created and before anything is written, so that a test can redirect it (dup2)
// to a descriptor whose writes fail. Not for concurrent use.
using TempFileSeam = void (*)(int fd);
void SetTempFileSeamForTesting(TempFileSeam seam);

}  // namespace kelp

#endif  // KELP_FILES_REPLACE_H_
