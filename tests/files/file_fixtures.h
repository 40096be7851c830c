// Real files for the load and save tests: a private temporary directory per test, and
// helpers that write and read plain and gzip files and feed pipes.
#ifndef KELP_TESTS_FILES_FILE_FIXTURES_H_
#define KELP_TESTS_FILES_FILE_FIXTURES_H_

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace kelp_test {

// A directory of its own, removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelp-files-XXXXXX").string();
    if (mkdtemp(&pattern[0])) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  bool Empty() const { return std::filesystem::is_empty(path_); }

 private:
  std::string path_;
};

inline void WritePlain(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(fclose(file), 0);
}

inline std::string ReadPlain(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  if (!file) return bytes;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  fclose(file);
  return bytes;
}

inline void WriteGz(const std::string& path, const std::string& bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
  }
  ASSERT_EQ(gzclose(file), Z_OK);
}

// The decompressed content; `ok` is false when zlib found the file damaged.
inline std::string ReadGz(const std::string& path, bool* ok = nullptr) {
  std::string bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  if (!file) return bytes;
  char chunk[65536];
  int got;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<size_t>(got));
  int err = Z_OK;
  gzerror(file, &err);
  if (ok) *ok = got == 0 && err == Z_OK;
  gzclose(file);
  return bytes;
}

// The read end of a pipe as a stdio stream, fed with `bytes` from a second thread.
class PipeFeeder {
 public:
  explicit PipeFeeder(std::string bytes) : bytes_(std::move(bytes)) {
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
        ssize_t n = write(write_fd, bytes_.data() + done, bytes_.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(write_fd);
    });
  }
  ~PipeFeeder() {
    if (read_end_) fclose(read_end_);
    if (writer_.joinable()) writer_.join();
  }
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;

  FILE* stream() const { return read_end_; }

 private:
  std::string bytes_;
  FILE* read_end_ = nullptr;
  std::thread writer_;
};

// A comment of exactly `size` bytes, markup included, whose body is filler.
inline std::string CommentOfSize(size_t size) {
  return "<!--" + std::string(size - 7, 'x') + "-->";
}

}  // namespace kelp_test

#endif  // KELP_TESTS_FILES_FILE_FIXTURES_H_
