// Plain and gzip files written and read back whole, a pipe fed from a thread and a FIFO
// drained by one, for the tests that go through real files and streams.
#ifndef KELP_TESTS_SUPPORT_FILE_IO_H_
#define KELP_TESTS_SUPPORT_FILE_IO_H_

#include <stdio.h>

#include <string>
#include <thread>

namespace kelp_test {

// Each adds a test failure when the file cannot be written or read.
void WritePlain(const std::string& path, const std::string& bytes);
std::string ReadPlain(const std::string& path);
void WriteGz(const std::string& path, const std::string& bytes);
// The decompressed content (a plain file reads as it is); `ok` is false when zlib found
// the file damaged.
std::string ReadGz(const std::string& path, bool* ok = nullptr);

// Everything `file` holds, read from its start.
std::string ReadStream(FILE* file);

// The read end of a pipe as a stdio stream, fed with `bytes` from a second thread.
class PipeFeeder {
 public:
  explicit PipeFeeder(std::string bytes);
  ~PipeFeeder();
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;

  FILE* stream() const { return read_end_; }

 private:
  std::string bytes_;
  FILE* read_end_ = nullptr;
  std::thread writer_;
};

// Collects what is written into the FIFO `path` from a second thread. The read end and
// a write end of our own are open from the start, so a writer neither waits for a
// reader nor finds none, and the reader sees the end only once Finish() lets it.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path);
  ~FifoReader() { Finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Everything written, once every other writer has closed its end too.
  const std::string& Finish();

 private:
  int read_fd_ = -1;
  int keep_fd_ = -1;
  std::string got_;
  std::thread reader_;
};

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_FILE_IO_H_
