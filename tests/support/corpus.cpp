/*
 * Walks a directory tree for its regular files and reports a failed walk or an empty result as a
 * test failure.
 */
#include "support/corpus.h"

#include <algorithm>
#include <system_error>

#include <gtest/gtest.h>

namespace kelp_test {

std::vector<std::filesystem::path> CorpusFiles(const char* dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  EXPECT_FALSE(ec) << dir << ": " << ec.message();
  EXPECT_FALSE(files.empty()) << "no files in " << dir;
  // Directory iteration order is unspecified; sorting makes it repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace kelp_test
