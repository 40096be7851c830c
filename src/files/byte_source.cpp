// The plain sources. Each read fills the caller's buffer straight from the file or stream,
// looping over short reads, so that a chunk is short only at the end: the reader above
// then never has to tell a pipe that paused from one that ended.
#include "files/byte_source.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "kelpdll.h"

namespace kelp {

namespace {

class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const char* data, size_t size) : at_(data), left_(size) {}
  size_t Read(char* out, size_t size) override {
    size_t n = size < left_ ? size : left_;
    if (n) memcpy(out, at_, n);
    at_ += n;
    left_ -= n;
    return n;
  }

 private:
  const char* at_;
  size_t left_;
};

// A file this source opened itself, read with read(2): no stdio buffer between the file
// and the caller's chunk.
class DescriptorBytes : public ByteSource {
 public:
  explicit DescriptorBytes(int fd) : fd_(fd) {}
  ~DescriptorBytes() override { close(fd_); }
  DescriptorBytes(const DescriptorBytes&) = delete;
  DescriptorBytes& operator=(const DescriptorBytes&) = delete;

  size_t Read(char* out, size_t size) override {
    size_t got = 0;
    while (got < size && !ended_) {
      ssize_t n = read(fd_, out + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;
        if (n < 0) fault_ = KELP_ERROR_OPENING_FILE;
        break;
      }
      got += static_cast<size_t>(n);
    }
    // What came before a failure is not handed out: the input is faulty as a whole.
    return fault_ ? 0 : got;
  }

 private:
  int fd_;
  bool ended_ = false;
};

class CFileBytes : public ByteSource {
 public:
  explicit CFileBytes(FILE* file) : file_(file) {}
  size_t Read(char* out, size_t size) override {
    if (!file_) {
      fault_ = KELP_ERROR_OPENING_FILE;
      return 0;
    }
    if (fault_ || ended_) return 0;
    // fread itself loops over short reads until the count or the end.
    size_t got = fread(out, 1, size, file_);
    if (got < size) {
      ended_ = true;
      if (ferror(file_)) fault_ = KELP_ERROR_OPENING_FILE;
    }
    return fault_ ? 0 : got;
  }

 private:
  FILE* file_;
  bool ended_ = false;
};

class StreamBytes : public ByteSource {
 public:
  explicit StreamBytes(std::istream& in) : in_(in) {}
  size_t Read(char* out, size_t size) override {
    if (fault_ || ended_) return 0;
    size_t got = 0;
    // A stream may be set to throw, and its buffer may throw whatever it likes: either
    // is a failed read here, never an exception through the reader.
    try {
      std::streambuf* buf = in_.rdbuf();
      if (!buf || !in_.good()) {
        ended_ = true;
        if (in_.bad() || !buf) fault_ = KELP_ERROR_OPENING_FILE;
        return 0;
      }
      while (got < size) {
        std::streamsize want =
            static_cast<std::streamsize>(size - got < kMaxStep ? size - got : kMaxStep);
        // A buffer may give fewer bytes than asked without being at its end: only
        // nothing at all ends the stream.
        std::streamsize n = buf->sgetn(out + got, want);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      // The stream's own state is left alone: setting it may throw where the caller
      // asked for that, and the end is told by the count.
      if (got < size) ended_ = true;
    } catch (const std::bad_alloc&) {
      fault_ = KELP_ERROR_OUT_OF_MEMORY;
    } catch (...) {
      fault_ = KELP_ERROR_OPENING_FILE;
    }
    return fault_ ? 0 : got;
  }

 private:
  // sgetn counts in std::streamsize; one step never needs more.
  static const size_t kMaxStep = size_t(1) << 30;
  std::istream& in_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> MemorySource(const char* data, size_t size) {
  return std::unique_ptr<ByteSource>(new (std::nothrow) MemoryBytes(data, size));
}

std::unique_ptr<ByteSource> RawFileSource(FILE* file) {
  return std::unique_ptr<ByteSource>(new (std::nothrow) CFileBytes(file));
}

std::unique_ptr<ByteSource> RawStreamSource(std::istream& in) {
  return std::unique_ptr<ByteSource>(new (std::nothrow) StreamBytes(in));
}

std::unique_ptr<ByteSource> OpenFileSource(const char* path, int* error) {
  int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    if (error) *error = KELP_ERROR_OPENING_FILE;
    return nullptr;
  }
  std::unique_ptr<ByteSource> raw(new (std::nothrow) DescriptorBytes(fd));
  if (!raw) close(fd);
  std::unique_ptr<ByteSource> source = raw ? GzipDetectingSource(std::move(raw)) : nullptr;
  if (!source && error) *error = KELP_ERROR_OUT_OF_MEMORY;
  return source;
}

std::unique_ptr<ByteSource> FileSource(FILE* file) {
  std::unique_ptr<ByteSource> raw = RawFileSource(file);
  return raw ? GzipDetectingSource(std::move(raw)) : nullptr;
}

std::unique_ptr<ByteSource> StreamSource(std::istream& in) {
  std::unique_ptr<ByteSource> raw = RawStreamSource(in);
  return raw ? GzipDetectingSource(std::move(raw)) : nullptr;
}

}  // namespace kelp
