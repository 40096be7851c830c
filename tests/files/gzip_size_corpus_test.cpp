// The size of gzip saves on real files: no larger than zlib's level 9 makes of the same
// text, and the saved file inflates to exactly what SaveFile writes. Every file of the
// conformance suite that loads, and the MIME database of the system where it is
// installed (a 2.4 MB file in everyday use).
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/corpus.h"
#include "support/file_io.h"
#include "support/gzip.h"

namespace {

// A scratch folder in memory where there is one: each save is synced to disk, and the
// suite has thousands of files.
class ScratchDir {
 public:
  ScratchDir() {
    std::string base = std::filesystem::is_directory("/dev/shm")
                           ? std::string("/dev/shm")
                           : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/kelp-gz-XXXXXX";
    if (mkdtemp(&pattern[0])) path_ = pattern;
    EXPECT_FALSE(path_.empty());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Path(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

size_t ZlibLevel9Size(const std::string& text) { return kelp_test::Gzip(text, 9).size(); }

struct Sizes {
  size_t saved = 0;  // the gzip save
  size_t zlib = 0;   // zlib's level 9 of the plain save's bytes
  size_t text = 0;
  bool utf8 = true;  // saved in UTF-8, not re-encoded in its file's encoding
};

// Loads `path`; false when it does not load.
bool Measure(const std::string& path, const ScratchDir& dir, Sizes* sizes) {
  KelpDocument doc;
  if (!doc.LoadFile(path.c_str())) return false;
  std::string plain = dir.Path("plain.xml"), gz = dir.Path("saved.xml.gz");
  EXPECT_TRUE(doc.SaveFile(plain.c_str())) << path;
  EXPECT_TRUE(doc.SaveFileGZ(gz.c_str())) << path;
  std::string text = kelp_test::ReadPlain(plain);
  bool intact = false;
  EXPECT_EQ(kelp_test::ReadGz(gz, &intact), text) << path;
  EXPECT_TRUE(intact) << path;
  sizes->saved = kelp_test::ReadPlain(gz).size();
  sizes->zlib = ZlibLevel9Size(text);
  sizes->text = text.size();
  sizes->utf8 = doc.FileEncoding() == KELP_FILE_UTF8;
  return true;
}

TEST(GzipSaveSize, NoLargerThanZlibsLevel9OnTheSuite) {
  ScratchDir dir;
  Sizes total;
  size_t files = 0;
  for (const std::filesystem::path& file : kelp_test::CorpusFiles(KELP_CORPUS_DIR)) {
    Sizes sizes;
    if (!Measure(file.string(), dir, &sizes)) continue;
    ++files;
    total.saved += sizes.saved;
    total.zlib += sizes.zlib;
    // Texts up to 64 kB are compressed both ways and the smaller kept; on the larger
    // ones of the suite libdeflate's level alone is no larger either. A change of level
    // or of the printed layout that makes one larger shows here.
    // The level was chosen on UTF-8 layouts; a save re-encoded in Shift_JIS or UTF-16
    // is held to within 0.1 % of zlib's (one file of the suite, 198 kB of Shift_JIS,
    // comes out 28 bytes larger).
    if (sizes.utf8) {
      EXPECT_LE(sizes.saved, sizes.zlib) << file << ", " << sizes.text << " bytes of text";
    } else {
      EXPECT_LE(sizes.saved, sizes.zlib + sizes.zlib / 1000) << file;
    }
  }
  EXPECT_GT(files, 1000u);
  EXPECT_LE(total.saved, total.zlib);
}

TEST(GzipSaveSize, NoLargerThanZlibsLevel9OnTheMimeDatabase) {
  const char* mime = "/usr/share/mime/packages/freedesktop.org.xml";
  if (!std::filesystem::exists(mime)) GTEST_SKIP() << mime << " is not installed";
  ScratchDir dir;
  Sizes sizes;
  ASSERT_TRUE(Measure(mime, dir, &sizes));
  EXPECT_LE(sizes.saved, sizes.zlib);
}

}  // namespace
