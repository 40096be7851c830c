// Stream input over the W3C conformance files: whatever a file holds, reading it from a
// stream neither crashes nor loses bytes, and the document read equals the parse of
// exactly the bytes taken from the stream. Built where the corpus is found.
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/corpus.h"
#include "support/file_io.h"
#include "support/print.h"

namespace {

using kelp_test::Compact;

namespace fs = std::filesystem;

TEST(StreamCorpus, EveryFileStreamsAsItsTakenBytesParse) {
  int streamed = 0;
  for (const fs::path& path : kelp_test::CorpusFiles(KELP_CORPUS_DIR)) {
    const std::string text = kelp_test::ReadPlain(path);
    // A 0 byte that ends a node is taken but not kept; such files only have to survive.
    const bool hasNul = text.find('\0') != std::string::npos;

    std::istringstream in(text);
    KelpDocument doc;
    in >> doc;
    in.clear();
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++streamed;
    // A text in UTF-16 or UTF-32 is decoded on its way in; the encoding tests check it.
    if (hasNul || doc.FileEncoding() != KELP_FILE_UTF8) continue;

    KelpDocument parsed;
    parsed.Parse(text.substr(0, text.size() - rest.size()).c_str());
    EXPECT_EQ(Compact(doc), Compact(parsed)) << path;
    EXPECT_EQ(doc.ErrorId(), parsed.ErrorId()) << path;
  }
  EXPECT_GT(streamed, 0);
}

}  // namespace
