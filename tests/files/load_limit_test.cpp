// The load limit: every way into a document stops a text longer than the limit, a
// compressed bomb included, and lets one at the limit through.

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/file_loaders.h"
#include "support/temp_dir.h"

namespace {

using kelp_test::TempDir;

// One way into a document: every file load, and the stream operator reading the text.
struct Channel {
  const char* name;
  bool gzipFile;
  bool (*load)(KelpDocument& doc, const std::string& path);
};

void PrintTo(const Channel& c, std::ostream* os) { *os << c.name; }

std::vector<Channel> Channels() {
  std::vector<Channel> channels;
  for (const kelp_test::FileLoader& loader : kelp_test::kFileLoaders)
    channels.push_back({loader.name, loader.gzipFile, loader.load});
  channels.push_back({"StreamOperator", false, [](KelpDocument& doc, const std::string& path) {
                        std::istringstream in(kelp_test::ReadPlain(path));
                        in >> doc;
                        return !doc.Error();
                      }});
  return channels;
}

class LoadLimit : public ::testing::TestWithParam<Channel> {
 protected:
  // Writes `text` as the channel's file and loads it with `limit`.
  bool Load(KelpDocument& doc, const std::string& text, size_t limit) {
    std::string path = tmp_.Path(GetParam().gzipFile ? "in.xml.gz" : "in.xml");
    if (GetParam().gzipFile) {
      kelp_test::WriteGz(path, text);
    } else {
      kelp_test::WritePlain(path, text);
    }
    doc.SetLoadLimit(limit);
    return GetParam().load(doc, path);
  }

  TempDir tmp_;
};

// 10 MB of zeros compress to about 10 kB.
TEST_P(LoadLimit, StopsACompressibleBomb) {
  KelpDocument doc;
  EXPECT_FALSE(Load(doc, "<r>" + std::string(10u << 20, '0') + "</r>", 1u << 20));
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_LOAD_LIMIT);
  EXPECT_STREQ(doc.ErrorDesc(), "Error document exceeds the load limit.");
  EXPECT_EQ(doc.ErrorRow(), 0);
  EXPECT_EQ(doc.FirstChild(), nullptr);
}

TEST_P(LoadLimit, TextAtTheLimitLoadsAndOneByteMoreDoesNot) {
  const std::string text = "<root><a x=\"1\"/>" + std::string(3000, ' ') + "<b>t</b></root>";
  struct Row {
    size_t limit;
    bool loads;
  };
  for (Row row : {Row{0, true}, Row{text.size(), true}, Row{text.size() + 1, true},
                  Row{text.size() - 1, false}, Row{1, false}}) {
    KelpDocument doc;
    bool ok = Load(doc, text, row.limit);
    EXPECT_EQ(ok, row.loads) << "limit " << row.limit << ": " << doc.ErrorDesc();
    EXPECT_EQ(doc.ErrorId(), row.loads ? KELP_NO_ERROR : KELP_ERROR_LOAD_LIMIT);
    if (row.loads) {
      ASSERT_NE(doc.RootElement(), nullptr);
      EXPECT_STREQ(doc.RootElement()->LastChild()->Value(), "b");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, LoadLimit, ::testing::ValuesIn(Channels()),
                         [](const ::testing::TestParamInfo<Channel>& param) {
                           return std::string(param.param.name);
                         });

TEST(LoadLimitSetting, IsOffByDefaultAndCarriedByCopies) {
  KelpDocument doc;
  EXPECT_EQ(doc.LoadLimit(), 0u);
  doc.SetLoadLimit(4096);
  EXPECT_EQ(doc.LoadLimit(), 4096u);
  KelpDocument copy(doc);
  EXPECT_EQ(copy.LoadLimit(), 4096u);
  KelpDocument assigned;
  assigned = doc;
  EXPECT_EQ(assigned.LoadLimit(), 4096u);
}

TEST(LoadLimitSetting, ParseOfAHeldTextIsNotLimited) {
  KelpDocument doc;
  doc.SetLoadLimit(4);
  EXPECT_NE(doc.Parse("<root>longer than four</root>"), nullptr);
  EXPECT_FALSE(doc.Error());
}

// A stream read stops at the limit: the stream stands right after the last character
// allowed, and the caller's stream shows that the read failed.
TEST(LoadLimitStream, LeavesTheStreamAtTheLimit) {
  std::istringstream in("<root>" + std::string(100, 'x') + "</root><next/>");
  KelpDocument doc;
  doc.SetLoadLimit(50);
  in >> doc;
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_LOAD_LIMIT);
  EXPECT_EQ(doc.FirstChild(), nullptr);
  EXPECT_TRUE(in.fail());
  in.clear();
  EXPECT_EQ(in.tellg(), 50);
}

// A document that ends right at the limit is read whole, and the stream stays usable
// for the next one.
TEST(LoadLimitStream, DocumentEndingAtTheLimitIsRead) {
  const std::string first = "<root><a/></root>";
  std::istringstream in(first + "<next/>");
  KelpDocument doc;
  doc.SetLoadLimit(first.size());
  in >> doc;
  EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
  ASSERT_NE(doc.RootElement(), nullptr);
  EXPECT_TRUE(in.good());
  KelpDocument next;
  next.SetLoadLimit(first.size());
  in >> next;
  ASSERT_NE(next.RootElement(), nullptr);
  EXPECT_STREQ(next.RootElement()->Value(), "next");
}

// An element read into a document obeys the document's limit.
TEST(LoadLimitStream, ElementOfALimitedDocument) {
  KelpDocument doc;
  doc.SetLoadLimit(10);
  KelpElement* root = new KelpElement("root");
  doc.LinkEndChild(root);
  std::istringstream in("<item>" + std::string(40, 'y') + "</item>");
  in >> *root;
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_LOAD_LIMIT);
}

}  // namespace
