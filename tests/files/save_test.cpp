// Saving documents as plain and gzip files, and reading back what was saved.
#include <stdio.h>
#include <zlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/print.h"
#include "support/temp_dir.h"

namespace {

using kelp_test::ReadGz;
using kelp_test::ReadPlain;
using kelp_test::TempDir;

class SaveFileTest : public ::testing::Test {
 protected:
  TempDir tmp_;
};

TEST_F(SaveFileTest, WritesTheDocumentLayoutEndingInALineFeed) {
  KelpDocument doc;
  doc.Parse("<?xml version='1.0'?><r><c/></r>");
  ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  std::string path = tmp_.Path("out.xml");
  EXPECT_TRUE(doc.SaveFile(path.c_str()));
  EXPECT_EQ(ReadPlain(path), "<?xml version=\"1.0\" ?>\n<r>\n    <c />\n</r>\n");
}

TEST_F(SaveFileTest, OverwritesAnExistingFile) {
  std::string path = tmp_.Path("out.xml");
  // The old content is 1000 bytes and the new text only 6, so a save that wrote over the start
  // without truncating the file would leave z bytes behind and break the comparison.
  kelp_test::WritePlain(path, std::string(1000, 'z'));
  KelpDocument doc;
  doc.LinkEndChild(new KelpElement("a"));
  EXPECT_TRUE(doc.SaveFile(path.c_str()));
  EXPECT_EQ(ReadPlain(path), "<a />\n");
}

TEST_F(SaveFileTest, ToAnOpenStreamLeavesItOpen) {
  std::string path = tmp_.Path("out.xml");
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(fputs("<!--first-->\n", file), 1);
  KelpDocument doc;
  doc.LinkEndChild(new KelpElement("a"));
  EXPECT_TRUE(doc.SaveFile(file));
  EXPECT_EQ(fputs("<!--after-->\n", file), 1);
  // Closing flushes what stdio still buffers, so it has to come before the file is read back by
  // name.
  EXPECT_EQ(fclose(file), 0);
  EXPECT_EQ(ReadPlain(path), "<!--first-->\n<a />\n<!--after-->\n");
}

TEST_F(SaveFileTest, ByteOrderMarkOnlyWhenTheLoadedTextHadOne) {
  std::string in = tmp_.Path("bom.xml");
  kelp_test::WritePlain(in, "\xEF\xBB\xBF<a/>");
  KelpDocument loaded;
  ASSERT_TRUE(loaded.LoadFile(in.c_str()));
  KelpDocument built;
  built.LinkEndChild(new KelpElement("a"));

  std::string out = tmp_.Path("out.xml");
  ASSERT_TRUE(loaded.SaveFile(out.c_str()));
  EXPECT_EQ(ReadPlain(out), "\xEF\xBB\xBF<a />\n");
  ASSERT_TRUE(built.SaveFile(out.c_str()));
  EXPECT_EQ(ReadPlain(out), "<a />\n");

  std::string gz = tmp_.Path("out.xml.gz");
  ASSERT_TRUE(loaded.SaveFileGZ(gz.c_str()));
  EXPECT_EQ(ReadGz(gz), "\xEF\xBB\xBF<a />\n");
  KelpDocument reloaded;
  ASSERT_TRUE(reloaded.LoadFileGZ(gz.c_str()));
  EXPECT_TRUE(reloaded.UseBom());
}

TEST_F(SaveFileTest, NamelessSavesUseTheDocumentName) {
  std::string plain = tmp_.Path("a.xml");
  kelp_test::WritePlain(plain, "<a/>");
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFile(plain.c_str()));
  doc.LinkEndChild(new KelpElement("b"));

  EXPECT_TRUE(doc.SaveFile());
  EXPECT_EQ(ReadPlain(plain), "<a />\n<b />\n");
  EXPECT_TRUE(doc.LoadFile());
  EXPECT_EQ(doc.FirstChild()->NextSibling()->ValueStr(), "b");

  EXPECT_TRUE(doc.SaveFileGZ());
  // The nameless load above must have replaced the nodes, not added to them: otherwise a and b
  // would each appear twice here.
  EXPECT_EQ(ReadGz(plain + ".gz"), "<a />\n<b />\n");
  EXPECT_EQ(doc.ValueStr(), plain);
}

TEST_F(SaveFileTest, GzipNamesGainTheSuffixOnlyOnNamelessSaves) {
  std::string gz = tmp_.Path("x.xml.gz");
  kelp_test::WriteGz(gz, "<x/>");
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFileGZ(gz.c_str()));
  EXPECT_TRUE(doc.LoadFileGZ());
  EXPECT_EQ(doc.ValueStr(), gz);
  // The nameless load takes the stored name as it is, but the nameless save adds its suffix even
  // to a name that already ends in it, so x.xml.gz is saved as x.xml.gz.gz.
  EXPECT_TRUE(doc.SaveFileGZ());
  EXPECT_EQ(ReadGz(gz + ".gz"), "<x />\n");
}

// Documents whose compressed save must decompress to exactly the plain save.
struct SavedText {
  const char* name;
  std::string xml;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name for a
// parameter instead of its raw bytes.
void PrintTo(const SavedText& c, std::ostream* os) { *os << c.name; }

const SavedText kSavedTexts[] = {
    {"Empty", ""},
    {"Declaration", "<?xml version='1.0' encoding='UTF-8'?><r a='1' b='x\"y'><c/>t &amp; u</r>"},
    {"Mixed", "<p>a<b>x</b>c<![CDATA[ <raw> ]]><!-- note --></p><!DOCTYPE z>"},
    {"ByteOrderMark", "\xEF\xBB\xBF<a>\xC3\xA9</a>"},
    {"LongText", "<t>" + std::string(100000, 'w') + "</t>"},
    {"LongAttribute", "<t v='" + std::string(20000, 'v') + "'/>"},
};

class CompressedSave : public ::testing::TestWithParam<SavedText> {
 protected:
  TempDir tmp_;
};

TEST_P(CompressedSave, DecompressesToThePlainSave) {
  KelpDocument doc;
  // The Empty row skips the parse, so its saves work on a document that has no nodes and has never
  // parsed anything.
  if (!GetParam().xml.empty()) {
    doc.Parse(GetParam().xml.c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  }
  std::string plain = tmp_.Path("out.xml");
  std::string gz = tmp_.Path("out.xml.gz");
  ASSERT_TRUE(doc.SaveFile(plain.c_str()));
  ASSERT_TRUE(doc.SaveFileGZ(gz.c_str()));

  std::string raw = ReadPlain(gz);
  // A gzip header takes ten bytes, so this check must stop the test before raw[8] is read from a
  // shorter file. The two bytes compared next are the mark that opens every gzip stream.
  ASSERT_GE(raw.size(), 10u);
  EXPECT_EQ(raw.substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(raw[8], 2) << "the header's flags byte marks maximum compression";
  // Starts as false, so the last check passes only if ReadGz itself reports the stream as intact.
  bool intact = false;
  EXPECT_EQ(ReadGz(gz, &intact), ReadPlain(plain));
  EXPECT_TRUE(intact);
}

// A save to an open stream and a host's writer set to the save's bytes give what a
// save by name writes.
TEST_P(CompressedSave, EveryChannelGivesThePlainSave) {
  KelpDocument doc;
  if (!GetParam().xml.empty()) {
    doc.Parse(GetParam().xml.c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  }
  std::string plain = tmp_.Path("out.xml");
  ASSERT_TRUE(doc.SaveFile(plain.c_str()));
  const std::string saved = ReadPlain(plain);

  FILE* stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(doc.SaveFile(stream));
  EXPECT_EQ(kelp_test::ReadStream(stream), saved);
  fclose(stream);

  kelp_test::StringWriter writer;
  // The flag is set for every row, yet only the ByteOrderMark row may begin with a mark: the
  // writer permits one, and the document decides whether there is one to write.
  writer.SetByteOrderMark(true);
  EXPECT_TRUE(doc.Write(writer));
  EXPECT_EQ(writer.text, saved);
}

INSTANTIATE_TEST_SUITE_P(Files, CompressedSave, ::testing::ValuesIn(kSavedTexts),
                         [](const auto& row) { return std::string(row.param.name); });

// Saves that cannot reach their file report false and record nothing.
struct FailedSave {
  const char* name;
  bool (*run)(const KelpDocument& doc, const TempDir& tmp);
};

void PrintTo(const FailedSave& c, std::ostream* os) { *os << c.name; }

// Opening /dev/full succeeds and writing to it fails for lack of space, so those rows fail late,
// while the missing directory rows already fail at the open.
const FailedSave kFailedSaves[] = {
    {"FullDevice",
     [](const KelpDocument& doc, const TempDir&) { return doc.SaveFile("/dev/full"); }},
    {"GzFullDevice",
     [](const KelpDocument& doc, const TempDir&) { return doc.SaveFileGZ("/dev/full"); }},
    {"MissingDirectory",
     [](const KelpDocument& doc, const TempDir& tmp) {
       return doc.SaveFile(tmp.Path("no/such/a.xml").c_str());
     }},
    {"GzMissingDirectory",
     [](const KelpDocument& doc, const TempDir& tmp) {
       return doc.SaveFileGZ(tmp.Path("no/such/a.xml.gz").c_str());
     }},
    {"StreamOnFullDevice",
     [](const KelpDocument& doc, const TempDir&) {
       FILE* file = fopen("/dev/full", "w");
       EXPECT_NE(file, nullptr);
       // The document is only a few bytes and can sit in the stdio buffer without an error. The
       // result is taken before fclose, so SaveFile has to flush the stream itself to learn that
       // the device is full.
       bool ok = doc.SaveFile(file);
       fclose(file);
       return ok;
     }},
    {"ReadOnlyStream",
     [](const KelpDocument& doc, const TempDir& tmp) {
       kelp_test::WritePlain(tmp.Path("r.xml"), "x");
       FILE* file = fopen(tmp.Path("r.xml").c_str(), "rb");
       EXPECT_NE(file, nullptr);
       bool ok = doc.SaveFile(file);
       fclose(file);
       return ok;
     }},
};

class SaveFails : public ::testing::TestWithParam<FailedSave> {
 protected:
  TempDir tmp_;
};

TEST_P(SaveFails, ReportsFalseAndLeavesTheErrorState) {
  KelpDocument clean;
  clean.Parse("<r><c/></r>");
  ASSERT_FALSE(clean.Error());
  EXPECT_FALSE(GetParam().run(clean, tmp_));
  EXPECT_FALSE(clean.Error());

  KelpDocument failed;
  failed.LinkEndChild(new KelpElement("r"));
  // This error is there before the save, so the check below shows that a failed save neither
  // clears an earlier error nor puts its own in its place.
  failed.SetError(KELP_ERROR_PARSING_UNKNOWN, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
  EXPECT_FALSE(GetParam().run(failed, tmp_));
  EXPECT_EQ(failed.ErrorId(), KELP_ERROR_PARSING_UNKNOWN);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveFails, ::testing::ValuesIn(kFailedSaves),
                         [](const auto& row) { return std::string(row.param.name); });

// A name of `length` bytes inside `dir` that the system still resolves: padded with
// "./" steps and ending in `last`.
std::string PaddedName(const std::string& dir, size_t length, const std::string& last) {
  std::string name = dir + "/";
  // Each step adds two bytes, so an odd gap first takes one extra slash, which the system ignores.
  // With a dir of 10 bytes, a last of 8 and a length of 4092, the gap is 4092 - 11 - 8 = 4073: one
  // slash, then 2036 steps. The length must leave room for dir, a slash and last, or the result
  // comes out longer than asked.
  if ((length - name.size() - last.size()) % 2) name += "/";
  while (name.size() + last.size() < length) name += "./";
  return name + last;
}

TEST_F(SaveFileTest, NamelessGzipSaveTakesNamesUpToTheSystemLimit) {
  // With the three bytes of the suffix the name has 4095 bytes, and its ending NUL makes 4096, the
  // whole of Linux's path limit.
  KelpDocument doc(PaddedName(tmp_.path(), 4092, "long.xml"));
  ASSERT_EQ(doc.ValueStr().size(), 4092u);
  doc.LinkEndChild(new KelpElement("a"));
  EXPECT_TRUE(doc.SaveFileGZ());
  EXPECT_EQ(ReadGz(tmp_.Path("long.xml.gz")), "<a />\n");
}

TEST_F(SaveFileTest, NamelessGzipSaveNeverWritesUnderACutName) {
  // Cut anywhere near 4096 bytes, this name would still name a file in the directory.
  // The save works in the directory by its own descriptor, so a name longer than the
  // system takes whole may be saved; but only ever under that full name.
  std::string last(200, 'n');
  // The last part starts at byte 4000, so a cut at 4096 would leave a valid name of 96 letters.
  // With its suffix the full last part has 203 bytes, within the usual limit of 255 for one name.
  KelpDocument doc(PaddedName(tmp_.path(), 4200, last));
  doc.LinkEndChild(new KelpElement("a"));
  bool saved = doc.SaveFileGZ();
  std::vector<std::string> names;
  // The directory is listed by its short path, so a file under any other name shows up as a wrong
  // or extra entry.
  for (const auto& entry : std::filesystem::directory_iterator(tmp_.path()))
    names.push_back(entry.path().filename().string());
  if (saved) {
    EXPECT_EQ(names, std::vector<std::string>{last + ".gz"});
  } else {
    // A save that reports false must leave nothing behind, not even a partial file.
    EXPECT_TRUE(names.empty());
  }
}

}  // namespace
