// Stream input over the W3C conformance files: whatever a file holds, reading it from a
// stream neither crashes nor loses bytes, and the document read equals the parse of
// exactly the bytes taken from the stream. Skipped where the corpus is not checked out.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/print.h"

namespace {

using kelp_test::Compact;

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StreamCorpus, EveryFileStreamsAsItsTakenBytesParse) {
  if (!fs::is_directory(KELP_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << KELP_CORPUS_DIR;
  int streamed = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(KELP_CORPUS_DIR, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string text = ReadAll(it->path());
    // A 0 byte that ends a node is taken but not kept; such files only have to survive.
    const bool hasNul = text.find('\0') != std::string::npos;

    std::istringstream in(text);
    KelpDocument doc;
    in >> doc;
    in.clear();
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++streamed;
    if (hasNul) continue;

    KelpDocument parsed;
    parsed.Parse(text.substr(0, text.size() - rest.size()).c_str());
    EXPECT_EQ(Compact(doc), Compact(parsed)) << it->path();
    EXPECT_EQ(doc.ErrorId(), parsed.ErrorId()) << it->path();
  }
  EXPECT_GT(streamed, 0);
}

}  // namespace
