// Saving a document in the encoding its file was read in: every save channel writes
// UTF-16 (always after its mark), UTF-32 (after its mark when the file had one) and the
// code pages back in their byte order; every other channel writes UTF-8 and leaves the
// declaration as it is stored. Text the encoding cannot hold fails the save.
#include <iconv.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/print.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

namespace {

using kelp_test::Compact;
using kelp_test::Encode;
using kelp_test::Printed;
using kelp_test::ReadGz;
using kelp_test::ReadPlain;
using kelp_test::TempDir;
using kelp_test::TempFile;

// Holds characters of one, two, three and four bytes in UTF-8; the four-byte one becomes a
// surrogate pair in UTF-16. The declaration names UTF-16 while these bytes are UTF-8, and it stays
// the same when the text is encoded as UTF-32.
const char kUtf8[] =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r a=\"\xC3\xA9\">x \xE4\xB8\xAD "
    "\xF0\x9F\x98\x80<b/>&amp;</r>";

// Every save, and where its bytes end up.
struct Save {
  const char* name;
  // A plain function pointer, so the lambdas in the table capture nothing and get the document and
  // directory as arguments. The document is const, so a row that needs another name has to work on
  // a copy.
  bool (*save)(const KelpDocument& doc, const TempDir& tmp);
  bool gzip;
  const char* file;  // under tmp
};

const Save kSaves[] = {
    {"SaveFileByName",
     [](const KelpDocument& doc, const TempDir& tmp) {
       return doc.SaveFile(tmp.Path("out.xml").c_str());
     },
     false, "out.xml"},
    {"SaveFileByOwnName",
     [](const KelpDocument& doc, const TempDir& tmp) {
       // The nameless save takes its path from the document's value, so a copy is renamed. The row
       // therefore also depends on the copy keeping the file encoding of the document it came
       // from.
       KelpDocument named(doc);
       named.SetValue(tmp.Path("own.xml"));
       return named.SaveFile();
     },
     false, "own.xml"},
    {"SaveFileToStream",
     [](const KelpDocument& doc, const TempDir& tmp) {
       FILE* file = fopen(tmp.Path("stream.xml").c_str(), "wb");
       bool ok = doc.SaveFile(file);
       // The caller reads the file by name afterwards, so the stream has to be closed, and with
       // that flushed, before the row returns.
       fclose(file);
       return ok;
     },
     false, "stream.xml"},
    {"SaveFileGZByName",
     [](const KelpDocument& doc, const TempDir& tmp) {
       return doc.SaveFileGZ(tmp.Path("out.xml.gz").c_str());
     },
     true, "out.xml.gz"},
    {"SaveFileGZByOwnName",
     [](const KelpDocument& doc, const TempDir& tmp) {
       KelpDocument named(doc);
       // The name is stored without the suffix; the save adds it, which is why the row expects
       // own.xml.gz.
       named.SetValue(tmp.Path("own.xml"));
       return named.SaveFileGZ();
     },
     true, "own.xml.gz"},
};

struct Form {
  const char* name;
  KelpFileEncoding encoding;
  bool mark;       // as read
  bool savedMark;  // as saved
};

// The two marks differ only in the UTF-16 rows read without one. There the saved bytes must start
// with a mark, and reading them back must report one, although the source had none.
const Form kForms[] = {
    {"Utf16LeWithMark", KELP_FILE_UTF16LE, true, true},
    {"Utf16BeWithMark", KELP_FILE_UTF16BE, true, true},
    {"Utf16LeWithoutMark", KELP_FILE_UTF16LE, false, true},
    {"Utf16BeWithoutMark", KELP_FILE_UTF16BE, false, true},
    {"Utf32LeWithMark", KELP_FILE_UTF32LE, true, true},
    {"Utf32BeWithMark", KELP_FILE_UTF32BE, true, true},
    {"Utf32LeWithoutMark", KELP_FILE_UTF32LE, false, false},
    {"Utf32BeWithoutMark", KELP_FILE_UTF32BE, false, false},
};

class SavesTheForm : public ::testing::TestWithParam<std::tuple<Save, Form>> {
 protected:
  TempDir tmp_;
};

TEST_P(SavesTheForm, ItWasReadInAndReadsBackTheSame) {
  const Save& save = std::get<0>(GetParam());
  const Form& form = std::get<1>(GetParam());
  KelpDocument doc;
  TempFile source(Encode(kUtf8, form.encoding, form.mark));
  ASSERT_TRUE(doc.LoadFile(source.name())) << doc.ErrorDesc();

  ASSERT_TRUE(save.save(doc, tmp_));
  const std::string path = tmp_.Path(save.file);
  // Starts as true because only the gzip branch sets it; a plain save has no compressed stream to
  // check.
  bool intact = true;
  const std::string saved = save.gzip ? ReadGz(path, &intact) : ReadPlain(path);
  ASSERT_TRUE(intact);
  // The bytes of the UTF-8 save, in the form: the declaration as it is stored.
  EXPECT_EQ(saved, Encode(Printed(doc), form.encoding, form.savedMark));

  KelpDocument back;
  ASSERT_TRUE(save.gzip ? back.LoadFileGZ(path.c_str()) : back.LoadFile(path.c_str()))
      << back.ErrorDesc();
  EXPECT_EQ(Compact(back), Compact(doc));
  EXPECT_EQ(back.FileEncoding(), form.encoding);
  EXPECT_EQ(back.FileEncodingMark(), form.savedMark);
}

INSTANTIATE_TEST_SUITE_P(Files, SavesTheForm,
                         ::testing::Combine(::testing::ValuesIn(kSaves),
                                            ::testing::ValuesIn(kForms)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  std::get<1>(row.param).name;
                         });

TEST(WideSave, StreamInputSavesInTheFormItRead) {
  TempDir tmp;
  // The input has no mark, so the byte order must be found from the text itself, yet the save
  // below is expected to begin with one.
  std::istringstream in(Encode(kUtf8, KELP_FILE_UTF16BE, false));
  KelpDocument doc;
  in >> doc;
  ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  ASSERT_TRUE(doc.SaveFile(tmp.Path("s.xml").c_str()));
  EXPECT_EQ(ReadPlain(tmp.Path("s.xml")), Encode(Printed(doc), KELP_FILE_UTF16BE, true));
}

class KelpStringWriter : public KelpWriter {
 public:
  // Pieces are appended in the order they arrive, so the result does not depend on how the
  // document splits its output. Returning true each time means the writer never reports a failure.
  bool Put(const char* bytes, size_t length) override {
    text.append(bytes, length);
    return true;
  }
  std::string text;
};

// What each channel writes for `doc`, by name.
std::vector<std::pair<std::string, std::string>> EveryOtherChannel(const KelpDocument& doc) {
  // The channels are added in a fixed order whatever the document, which lets the caller compare
  // two results index by index.
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("Print", Printed(doc));
  std::string text;
  text << doc;
  out.emplace_back("string <<", text);
  std::ostringstream stream;
  stream << doc;
  out.emplace_back("stream <<", stream.str());
  KelpPrinter printer;
  doc.Accept(&printer);
  out.emplace_back("KelpPrinter", printer.CStr());
  KelpStringWriter writer;
  writer.SetByteOrderMark(true);  // a UTF-8 document's mark; these have none
  doc.Write(writer);
  out.emplace_back("KelpWriter", writer.text);
  return out;
}

TEST(WideSave, EveryOtherChannelWritesUtf8WithTheDeclarationAsStored) {
  KelpDocument doc;
  TempFile source(Encode(kUtf8, KELP_FILE_UTF16LE, true));
  ASSERT_TRUE(doc.LoadFile(source.name()));
  KelpDocument utf8;
  // The encoding is given in the call because the declaration in the text names UTF-16, which is
  // not what these bytes are.
  ASSERT_NE(utf8.Parse(kUtf8, nullptr, KELP_ENCODING_UTF8), nullptr);
  const auto wide = EveryOtherChannel(doc);
  const auto expected = EveryOtherChannel(utf8);
  for (size_t i = 0; i < wide.size(); ++i) {
    EXPECT_EQ(wide[i].second, expected[i].second) << wide[i].first;
    // The comparison above would also pass if both documents changed the declaration in the same
    // way, so its text is checked on its own. The 40 is the length of the expected declaration.
    EXPECT_EQ(wide[i].second.compare(0, 40, "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>"), 0)
        << wide[i].first;
  }
}

TEST(WideSave, WritesOneMarkWhateverAnEarlierParseLeftInUseBom) {
  KelpDocument doc;
  // Leaves UseBom set from a UTF-8 mark. If the later save wrote that mark as well as the UTF-16
  // one, the file would begin with two.
  doc.Parse("\xEF\xBB\xBF<old/>");
  ASSERT_TRUE(doc.UseBom());
  TempFile source(Encode("<a/>", KELP_FILE_UTF16LE, true));
  ASSERT_TRUE(doc.LoadFile(source.name()));
  TempDir tmp;
  ASSERT_TRUE(doc.SaveFile(tmp.Path("a.xml").c_str()));
  EXPECT_EQ(ReadPlain(tmp.Path("a.xml")), Encode("<a />\n", KELP_FILE_UTF16LE, true));
}

TEST(WideSave, ABuiltDocumentSavesInTheEncodingItIsGiven) {
  KelpDocument doc;
  doc.LinkEndChild(new KelpElement("\xC3\xA9t\xC3\xA9"));
  // Nothing was loaded, so the form comes from this call alone. The saved line has 8 characters,
  // line feed included, and takes 32 bytes in UTF-32 with no mark before them.
  ASSERT_TRUE(doc.SetFileEncoding(KELP_FILE_UTF32BE, false));
  TempDir tmp;
  ASSERT_TRUE(doc.SaveFile(tmp.Path("a.xml").c_str()));
  EXPECT_EQ(ReadPlain(tmp.Path("a.xml")),
            Encode("<\xC3\xA9t\xC3\xA9 />\n", KELP_FILE_UTF32BE, false));
}

TEST(WideSave, FailsOnTextTheEncodingCannotHoldAndKeepsTheOldFile) {
  TempDir tmp;
  const std::string path = tmp.Path("a.xml");
  kelp_test::WritePlain(path, "old");
  struct Row {
    const char* name;
    const char* text;  // stored as the root's text
  };
  // The first row ends in a byte that opens a three-byte character with nothing after it, the
  // second is UTF-8's pattern for the surrogate D800, and the third has two of a character's three
  // bytes.
  const Row rows[] = {
      {"ByteOfLatin1", "caf\xE9"},
      {"EncodedSurrogate", "\xED\xA0\x80"},
      {"CutCharacter", "x\xE4\xB8"},
  };
  for (const Row& row : rows) {
    KelpDocument doc;
    TempFile source(Encode("<a>x</a>", KELP_FILE_UTF16BE, true));
    ASSERT_TRUE(doc.LoadFile(source.name()));
    // The bytes are set after a good load, so no decoder has seen them and the save is the first
    // step that has to convert them.
    doc.RootElement()->FirstChild()->SetValue(row.text);
    EXPECT_FALSE(doc.SaveFile(path.c_str())) << row.name;
    EXPECT_FALSE(doc.SaveFileGZ(path.c_str())) << row.name;
    // Both saves aim at the same path, so finding the old text shows that neither one emptied or
    // replaced the file before it failed.
    EXPECT_EQ(ReadPlain(path), "old") << row.name;
  }
}

// `utf8` in the code page iconv calls `codec`.
std::string InCodePage(const std::string& utf8, const char* codec) {
  iconv_t cd = iconv_open(codec, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << codec;
  // Four bytes for each input byte, plus 16, leave iconv ample room. It lowers room by what it
  // writes, so the resize below keeps just the output: a three-byte character gives a buffer of
  // 28, and if 2 bytes are written room ends at 26 and 2 remain.
  std::string out(utf8.size() * 4 + 16, '\0');
  // The iconv interface takes a non-const pointer to its input but does not change the bytes.
  char* in = const_cast<char*>(utf8.data());
  size_t left = utf8.size();
  char* to = &out[0];
  size_t room = out.size();
  EXPECT_NE(iconv(cd, &in, &left, &to, &room), static_cast<size_t>(-1)) << codec;
  out.resize(out.size() - room);
  iconv_close(cd);
  return out;
}

TEST(CodePageSave, WritesTheCodePageBackAndACharacterItLacksAsAReference) {
  // ー and ソ, whose second bytes are '[' and '\'.
  const std::string utf8 =
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<\xE3\x83\xBC>\xE3\x82\xBD</\xE3\x83\xBC>";
  TempFile source(InCodePage(utf8, "SHIFT_JIS"));
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFile(source.name())) << doc.ErrorDesc();
  TempDir tmp;
  for (bool gzip : {false, true}) {
    const std::string path = tmp.Path(gzip ? "a.xml.gz" : "a.xml");
    ASSERT_TRUE(gzip ? doc.SaveFileGZ(path.c_str()) : doc.SaveFile(path.c_str()));
    EXPECT_EQ(gzip ? ReadGz(path) : ReadPlain(path), InCodePage(Printed(doc), "SHIFT_JIS"));
  }

  // The euro sign, as a reference in the file would have given it; and bytes that are
  // not UTF-8, which no save can write.
  doc.RootElement()->FirstChild()->SetValue("\xE2\x82\xAC");
  ASSERT_TRUE(doc.SaveFile(tmp.Path("b.xml").c_str()));
  // The element name is still written in code page bytes, while the euro sign, which Shift_JIS
  // lacks, becomes a numeric reference.
  EXPECT_NE(ReadPlain(tmp.Path("b.xml")).find("<\x81\x5B>&#x20AC;</\x81\x5B>"), std::string::npos);
  doc.RootElement()->FirstChild()->SetValue("\xE9");
  // A reference needs a character number, and a lone E9 byte is no complete character, so there is
  // nothing to fall back on and the save has to fail.
  EXPECT_FALSE(doc.SaveFile(tmp.Path("c.xml").c_str()));
  // No earlier step uses the name c.xml, so a file found here could only come from the failed
  // save.
  EXPECT_NE(access(tmp.Path("c.xml").c_str(), F_OK), 0);
}

TEST(CodePageSave, KeepsTheReferencesAboveTheCodePage) {
  TempFile source(
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a b=\"&#xC9;\">\x83\x5C&#xFC;</a>");
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFile(source.name())) << doc.ErrorDesc();
  EXPECT_STREQ(doc.RootElement()->Attribute("b"), "\xC3\x89");  // read as the character
  TempDir tmp;
  // The references were stored as characters, so the save has to make them anew: C9 and FC have no
  // code in Shift_JIS. The character beside them does, and its second byte, 5C, must not be taken
  // for a backslash.
  ASSERT_TRUE(doc.SaveFile(tmp.Path("a.xml").c_str()));
  EXPECT_EQ(
      ReadPlain(tmp.Path("a.xml")),
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<a b=\"&#xC9;\">\x83\x5C&#xFC;</a>\n");
}

// ---- no file without a name; no walk without a visitor ------------------------------------

TEST(SaveWithoutName, WritesNothingAndFailsForBothSaves) {
  TempDir tmp;
  char* before = getcwd(nullptr, 0);
  // A save that took the missing name for a relative path would write into the working directory,
  // so that is moved to the empty one, where any such file would be seen.
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  KelpDocument doc;
  doc.Parse("<a/>");
  EXPECT_FALSE(doc.SaveFile());
  EXPECT_FALSE(doc.SaveFileGZ());
  EXPECT_TRUE(tmp.Empty());
  // The working directory belongs to the whole process, so it is put back for the tests that run
  // after this one. The buffer getcwd allocated is needed until here and is freed next.
  ASSERT_EQ(chdir(before), 0);
  free(before);
}

TEST(AcceptNull, GivesFalseForEveryKind) {
  KelpDocument doc;
  doc.Parse("<?xml version=\"1.0\"?><!--c--><a>t<!x></a>");
  // The document itself, then the declaration, the comment, the element, its text and its unknown
  // tag, so that each kind's own Accept gets the null visitor.
  const KelpNode* nodes[] = {&doc,
                             doc.FirstChild(),
                             doc.FirstChild()->NextSibling(),
                             doc.RootElement(),
                             doc.RootElement()->FirstChild(),
                             doc.RootElement()->LastChild()};
  for (const KelpNode* node : nodes) {
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->Accept(nullptr)) << node->Type();
  }
}

}  // namespace
