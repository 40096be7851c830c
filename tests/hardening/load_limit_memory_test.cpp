// What a load refused by its limit took: no buffer of a load may grow much past the
// limit, however far the text would have gone. The allocation hook sees every block the
// library asks for, its own read buffers included.
#include <stdio.h>
#include <zlib.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/alloc_hook.h"
#include "support/file_io.h"
#include "support/temp_dir.h"

namespace {

const size_t kLimit = 1u << 20;
// Room for the terminator, zlib's and libdeflate's own state and the tool's rounding.
const size_t kSlack = 64u << 10;

std::string Bomb() { return "<r>" + std::string(10u << 20, '0') + "</r>"; }

// Each way sets its source up first (a pipe and a string stream copy the file), then
// starts the count and loads.
struct Way {
  const char* name;
  bool gzip;
  bool (*load)(KelpDocument& doc, const std::string& path);
};

const Way kWays[] = {
    {"LoadFile", false,
     [](KelpDocument& doc, const std::string& path) {
       alloc_hook::ResetLargest();
       return doc.LoadFile(path.c_str());
     }},
    {"LoadFilePipe", false,
     [](KelpDocument& doc, const std::string& path) {
       kelp_test::PipeFeeder feeder(kelp_test::ReadPlain(path));
       alloc_hook::ResetLargest();
       return doc.LoadFile(feeder.stream());
     }},
    {"LoadFileGZ", true,
     [](KelpDocument& doc, const std::string& path) {
       alloc_hook::ResetLargest();
       return doc.LoadFileGZ(path.c_str());
     }},
    {"LoadFileGZOfPlainFile", false,
     [](KelpDocument& doc, const std::string& path) {
       alloc_hook::ResetLargest();
       return doc.LoadFileGZ(path.c_str());
     }},
    {"LoadFileGZHandle", true,
     [](KelpDocument& doc, const std::string& path) {
       gzFile file = gzopen(path.c_str(), "rb");
       alloc_hook::ResetLargest();
       bool ok = doc.LoadFileGZ(static_cast<void*>(file));
       gzclose(file);
       return ok;
     }},
    {"StreamOperator", false,
     [](KelpDocument& doc, const std::string& path) {
       std::istringstream in(kelp_test::ReadPlain(path));
       alloc_hook::ResetLargest();
       in >> doc;
       return !doc.Error();
     }},
};

TEST(LoadLimitMemory, NoBufferGrowsPastTheLimit) {
  kelp_test::TempDir tmp;
  std::string plain = tmp.Path("bomb.xml"), gz = tmp.Path("bomb.xml.gz");
  kelp_test::WritePlain(plain, Bomb());
  kelp_test::WriteGz(gz, Bomb());
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    const std::string& path = way.gzip ? gz : plain;
    unsigned long refused, loaded;
    {
      KelpDocument doc;
      doc.SetLoadLimit(kLimit);
      EXPECT_FALSE(way.load(doc, path));
      refused = alloc_hook::Largest();
      EXPECT_EQ(doc.ErrorId(), KELP_ERROR_LOAD_LIMIT);
    }
    {
      // Without a limit the same load takes the whole text: the measure sees it.
      KelpDocument doc;
      EXPECT_TRUE(way.load(doc, path)) << doc.ErrorDesc();
      loaded = alloc_hook::Largest();
    }
    EXPECT_LE(refused, kLimit + kSlack);
    EXPECT_GE(loaded, 10u << 20);
  }
}

}  // namespace
