/*
 * Makes a uniquely named directory under the system's temporary path, optionally with one plain or
 * gzip file in it, and deletes it recursively on destruction.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "support/file_io.h"

namespace kelp_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelp-test-XXXXXX").string();
  // mkdtemp replaces the X's in place; on failure path_ stays empty, which the destructor checks
  // before deleting.
  if (mkdtemp(&pattern[0])) path_ = pattern;
  EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool TempDir::Empty() const { return std::filesystem::is_empty(path_); }

TempFile::TempFile(const std::string& bytes, bool gzip)
    : path_(dir_.Path(gzip ? "file.xml.gz" : "file.xml")) {
  if (gzip) {
    WriteGz(path_, bytes);
  } else {
    WritePlain(path_, bytes);
  }
}

}  // namespace kelp_test
