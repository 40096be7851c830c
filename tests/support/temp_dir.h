// Private temporary directories and files for tests that need real files.
#ifndef KELP_TESTS_SUPPORT_TEMP_DIR_H_
#define KELP_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>

namespace kelp_test {

// A directory of its own, removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  bool Empty() const;

 private:
  std::string path_;
};

// A file holding `bytes`, gzip-compressed when `gzip`, in a directory of its own that
// goes away with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes = "", bool gzip = false);

  const char* name() const { return path_.c_str(); }

 private:
  TempDir dir_;
  std::string path_;
};

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_TEMP_DIR_H_
