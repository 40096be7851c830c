/*
 * Moves whole byte strings through plain files, gzip files, pipes and FIFOs, reporting trouble as
 * test failures. Plain reading ends in ReadStream, which also serves streams that are already
 * open. The pipe and FIFO classes each run one thread for the far end, and the order in which they
 * open, close and join decides whether that thread can finish.
 */
#include "support/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace kelp_test {
namespace {

// Read buffers live on the heap: some tests print and read back on a small thread stack.
constexpr unsigned kChunk = 65536;

}  // namespace

void WritePlain(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size()) << path;
  EXPECT_EQ(fclose(file), 0) << path;
}

std::string ReadPlain(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  if (!file) return "";
  std::string bytes = ReadStream(file);
  fclose(file);
  return bytes;
}

void WriteGz(const std::string& path, const std::string& bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  if (!bytes.empty()) {
    EXPECT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()))
        << path;
  }
  EXPECT_EQ(gzclose(file), Z_OK) << path;
}

std::string ReadGz(const std::string& path, bool* ok) {
  std::string bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  if (!file) return bytes;
  std::vector<char> chunk(kChunk);
  int got;
  while ((got = gzread(file, chunk.data(), kChunk)) > 0)
    bytes.append(chunk.data(), static_cast<size_t>(got));
  // Damaged data can also end the loop with got at 0, so zlib's error state is asked too, before
  // gzclose frees it.
  int err = Z_OK;
  gzerror(file, &err);
  if (ok) *ok = got == 0 && err == Z_OK;
  gzclose(file);
  return bytes;
}

std::string ReadStream(FILE* file) {
  std::string bytes;
  // A stream just written needs a repositioning call before it is read.
  rewind(file);
  std::vector<char> chunk(kChunk);
  size_t got;
  while ((got = fread(chunk.data(), 1, kChunk, file)) > 0) bytes.append(chunk.data(), got);
  return bytes;
}

PipeFeeder::PipeFeeder(std::string bytes) : bytes_(std::move(bytes)) {
  // Closing the read end early must fail the writer's write, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  read_end_ = fdopen(fds[0], "rb");
  int write_fd = fds[1];
  writer_ = std::thread([this, write_fd] {
    size_t done = 0;
    while (done < bytes_.size()) {
      // A write may take just part of the bytes, so done advances by what was accepted.
      ssize_t n = write(write_fd, bytes_.data() + done, bytes_.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(write_fd);
  });
}

PipeFeeder::~PipeFeeder() {
  // The read end closes before the join: a writer blocked on a full pipe then gets an error and
  // leaves its loop, where joining first could wait forever.
  if (read_end_) fclose(read_end_);
  if (writer_.joinable()) writer_.join();
}

FifoReader::FifoReader(const std::string& path) {
  // A non-blocking open for reading does not wait for a writer, and the write open after it then
  // finds a reader. Clearing the flag afterwards makes the thread's reads wait for data.
  read_fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  keep_fd_ = open(path.c_str(), O_WRONLY);
  if (read_fd_ < 0 || keep_fd_ < 0 || fcntl(read_fd_, F_SETFL, 0) != 0) {
    ADD_FAILURE() << "cannot open the FIFO " << path;
    return;
  }
  reader_ = std::thread([this] {
    char buf[4096];
    ssize_t n;
    while ((n = read(read_fd_, buf, sizeof buf)) > 0) got_.append(buf, static_cast<size_t>(n));
  });
}

const std::string& FifoReader::Finish() {
  // Reads see the end once no write end is open. The -1 marks make a second call, such as the
  // destructor's, harmless.
  if (keep_fd_ >= 0) close(keep_fd_);
  keep_fd_ = -1;
  if (reader_.joinable()) reader_.join();
  if (read_fd_ >= 0) close(read_fd_);
  read_fd_ = -1;
  return got_;
}

}  // namespace kelp_test
