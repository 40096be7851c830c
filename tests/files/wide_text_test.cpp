// Documents in UTF-16, UTF-32 and the code pages whose bytes can look like markup: every
// file load, gzip load and stream read finds the form, decodes it to UTF-8 and records
// it on the document; a text the form cannot hold fails with KELP_ERROR_ENCODING where
// the parser would count the fault; Parse never looks for a form.
#include "support/wide_text.h"

#include <iconv.h>
#include <stdio.h>
#include <zlib.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/print.h"
#include "support/temp_dir.h"

namespace {

using kelp_test::Compact;
using kelp_test::Encode;
using kelp_test::Mark;
using kelp_test::TempDir;
using kelp_test::TempFile;
using kelp_test::Unit;
using std::string_literals::operator""s;

// Every way bytes reach a document besides Parse. `encoding` is what a load is given;
// stream input takes none.
struct Reader {
  const char* name;
  // Returns true when the whole text was read without error. A plain function pointer suffices
  // because the lambdas below capture nothing.
  bool (*read)(const std::string& bytes, KelpDocument* doc, KelpEncoding encoding);
  bool folds_line_ends;
};

// Each row turns the same bytes into one kind of input and reads them into `doc`. The names become
// the first half of the test names, so they must be unique and hold only letters, digits and
// underscores.
const Reader kReaders[] = {
    {"LoadFileByName",
     [](const std::string& bytes, KelpDocument* doc, KelpEncoding encoding) {
       TempFile file(bytes);
       return doc->LoadFile(file.name(), encoding);
     },
     true},
    {"LoadFileByOwnName",
     [](const std::string& bytes, KelpDocument* doc, KelpEncoding encoding) {
       TempFile file(bytes);
       // The name is stored as the document's own value, which is where this overload of LoadFile,
       // given no name, finds it.
       doc->SetValue(file.name());
       return doc->LoadFile(encoding);
     },
     true},
    {"LoadFileFromPipe",
     [](const std::string& bytes, KelpDocument* doc, KelpEncoding encoding) {
       // A pipe cannot be sought, so this row passes only if the load gets by without asking the
       // stream for its length or rewinding it.
       kelp_test::PipeFeeder feeder(bytes);
       return doc->LoadFile(feeder.stream(), encoding);
     },
     true},
    {"LoadFileGZByName",
     [](const std::string& bytes, KelpDocument* doc, KelpEncoding encoding) {
       TempFile file(bytes, true);
       return doc->LoadFileGZ(file.name(), encoding);
     },
     true},
    {"LoadFileGZFromHandle",
     [](const std::string& bytes, KelpDocument* doc, KelpEncoding encoding) {
       TempFile file(bytes, true);
       gzFile gz = gzopen(file.name(), "rb");
       // The result is held in `ok` because the handle still has to be closed before returning:
       // the load borrows it and the caller keeps ownership.
       bool ok = doc->LoadFileGZ(static_cast<void*>(gz), encoding);
       gzclose(gz);
       return ok;
     },
     true},
    {"StreamInput",
     [](const std::string& bytes, KelpDocument* doc, KelpEncoding) {
       std::istringstream in(bytes);
       in >> *doc;
       // The extraction returns the stream, not a verdict on the text, so success is taken from
       // the document's error state.
       return !doc->Error();
     },
     false},
};

std::string ReaderName(const Reader& reader) { return reader.name; }

// ---- every form, through every reader ---------------------------------------------------

struct FormCase {
  const char* name;
  KelpFileEncoding encoding;
  bool mark;
  const char* declared;  // the encoding the declaration names
};

// With a mark the declaration names the plain family, since the mark gives the byte order; without
// one it names the order too. The marked UTF-32LE row also guards the order of detection: its
// mark, FF FE 00 00, begins with the whole UTF-16LE mark, FF FE, so the longer one has to be tried
// first.
const FormCase kForms[] = {
    {"Utf16LeWithMark", KELP_FILE_UTF16LE, true, "UTF-16"},
    {"Utf16BeWithMark", KELP_FILE_UTF16BE, true, "UTF-16"},
    {"Utf16LeWithoutMark", KELP_FILE_UTF16LE, false, "UTF-16LE"},
    {"Utf16BeWithoutMark", KELP_FILE_UTF16BE, false, "UTF-16BE"},
    {"Utf32LeWithMark", KELP_FILE_UTF32LE, true, "UTF-32"},
    {"Utf32BeWithMark", KELP_FILE_UTF32BE, true, "UTF-32"},
    {"Utf32LeWithoutMark", KELP_FILE_UTF32LE, false, "UTF-32LE"},
    {"Utf32BeWithoutMark", KELP_FILE_UTF32BE, false, "UTF-32BE"},
    {"Utf8", KELP_FILE_UTF8, false, "UTF-8"},
    {"Utf8WithMark", KELP_FILE_UTF8, true, "UTF-8"},
};

// Characters of one, two, three and four UTF-8 bytes (the last a surrogate pair in
// UTF-16), a reference the declaration would otherwise keep as text, line ends.
std::string Sample(const char* declared) {
  // The `s` suffix makes the first piece a std::string; two plain char pointers could not be
  // joined with +.
  return "<?xml version=\"1.0\" encoding=\""s + declared +
         "\"?>\n<r a=\"\xC3\xA9&#xE9;\">x \xE4\xB8\xAD \xF0\x9F\x98\x80 &#x1F600;<b/>\n</r>";
}

// Combines every reader with every form, 6 x 10 = 60 tests, each failing under its own name.
class ReadsEveryForm : public ::testing::TestWithParam<std::tuple<Reader, FormCase>> {};

TEST_P(ReadsEveryForm, ToTheTreeOfItsUtf8AndRecordsTheForm) {
  const Reader& reader = std::get<0>(GetParam());
  const FormCase& form = std::get<1>(GetParam());
  const std::string utf8 = Sample(form.declared);
  KelpDocument expected;
  // The reference tree comes from Parse, which detects no form. UTF-8 is imposed because the
  // declaration names another encoding for most rows, and &#xE9; would then stay text instead of
  // becoming a character.
  ASSERT_NE(expected.Parse(utf8.c_str(), nullptr, KELP_ENCODING_UTF8), nullptr);

  KelpDocument doc;
  // An ASSERT, because comparing the trees below tells nothing once the read has failed.
  ASSERT_TRUE(reader.read(Encode(utf8, form.encoding, form.mark), &doc, KELP_ENCODING_UNKNOWN))
      << doc.ErrorDesc() << " at " << doc.ErrorRow() << ":" << doc.ErrorCol();
  EXPECT_EQ(Compact(doc), Compact(expected));
  EXPECT_EQ(doc.FileEncoding(), form.encoding);
  EXPECT_EQ(doc.FileEncodingMark(), form.mark);
  // An empty string, not null, stands for no code page: EXPECT_STREQ would reject a null pointer
  // here.
  EXPECT_STREQ(doc.FileCodePage(), "");
  // The UTF-8 mark is a UTF-8 document's alone.
  EXPECT_EQ(doc.UseBom(), form.encoding == KELP_FILE_UTF8 && form.mark);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadsEveryForm,
                         ::testing::Combine(::testing::ValuesIn(kReaders),
                                            ::testing::ValuesIn(kForms)),
                         [](const auto& row) {
                           return ReaderName(std::get<0>(row.param)) + "_" +
                                  std::get<1>(row.param).name;
                         });

// Takes the reader alone as its parameter; the tests loop over the forms they need themselves.
class WideFormsEachReader : public ::testing::TestWithParam<Reader> {};

TEST_P(WideFormsEachReader, AreFoundWhateverEncodingTheLoadIsGiven) {
  const std::string utf8 = "<r>\xC3\xA9&#xE9;</r>";
  // The same character twice, once as itself and once as a reference. Both must come out as C3 A9
  // even when the load is given the legacy encoding, which shows that the decoded text is parsed
  // as UTF-8 whatever was asked for. StreamInput ignores `given`, so it simply repeats the read.
  for (KelpEncoding given : {KELP_ENCODING_UTF8, KELP_ENCODING_LEGACY}) {
    for (KelpFileEncoding encoding : {KELP_FILE_UTF16LE, KELP_FILE_UTF32BE}) {
      KelpDocument doc;
      ASSERT_TRUE(GetParam().read(Encode(utf8, encoding, true), &doc, given)) << doc.ErrorDesc();
      EXPECT_EQ(Compact(doc), "<r>\xC3\xA9\xC3\xA9</r>") << given;
      EXPECT_EQ(doc.FileEncoding(), encoding);
    }
  }
}

TEST_P(WideFormsEachReader, FindUtf16WithoutMarkByItsFirstLessThanAfterWhiteSpace) {
  // In UTF-16LE this starts 20 00 0A 00 09 00 3C 00, in UTF-16BE 00 20 00 0A 00 09 00 3C. The
  // first '<' comes only after three units of white space, and the side its zero byte is on gives
  // the byte order.
  const std::string utf8 = " \n\t<r>\xE4\xB8\xAD</r>";
  for (KelpFileEncoding encoding : {KELP_FILE_UTF16LE, KELP_FILE_UTF16BE}) {
    KelpDocument doc;
    ASSERT_TRUE(GetParam().read(Encode(utf8, encoding, false), &doc, KELP_ENCODING_UNKNOWN))
        << doc.ErrorDesc();
    EXPECT_EQ(Compact(doc), "<r>\xE4\xB8\xAD</r>");
    EXPECT_EQ(doc.FileEncoding(), encoding);
    EXPECT_FALSE(doc.FileEncodingMark());
  }
}

TEST_P(WideFormsEachReader, ReadADeclaredUtf16TextWithoutMarkOrPatternByTodaysRule) {
  // Bytes that are not UTF-16: the declaration alone decides nothing, and the text is
  // read as the single-byte text it is, its reference above 127 kept as text.
  KelpDocument doc;
  // The bytes start 3C 3F, so no zero byte stands next to the '<' and the UTF-16 pattern does not
  // match.
  ASSERT_TRUE(GetParam().read("<?xml version='1.0' encoding='UTF-16'?><r>&#xE9;</r>", &doc,
                              KELP_ENCODING_UNKNOWN));
  // The std::string makes this a comparison of contents; two char pointers would be compared by
  // address.
  EXPECT_EQ(doc.RootElement()->GetText(), std::string("&#xE9;"));
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);
  EXPECT_FALSE(doc.FileEncodingMark());
}

INSTANTIATE_TEST_SUITE_P(Files, WideFormsEachReader, ::testing::ValuesIn(kReaders),
                         [](const auto& row) { return ReaderName(row.param); });

// ---- text the form cannot hold ------------------------------------------------------------

struct BadText {
  const char* name;
  std::string bytes;
  int id, row, col;  // ErrorRow and ErrorCol from 1; 0 for no position
};

// GoogleTest finds this by its name and argument types and prints the row's name in failure
// messages instead of dumping the raw bytes.
void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }

const KelpFileEncoding LE16 = KELP_FILE_UTF16LE;
const KelpFileEncoding BE16 = KELP_FILE_UTF16BE;
const KelpFileEncoding LE32 = KELP_FILE_UTF32LE;
const KelpFileEncoding BE32 = KELP_FILE_UTF32BE;

// Only the first piece of a text carries the mark; later pieces pass false, or a second mark would
// land inside the text. Unit supplies the values that no valid UTF-8 could be encoded to. The
// position is that of the first undecodable character: after "<a>\n  x" it is row 2, column 4. The
// mark takes no column, and a surrogate pair takes one, so a fault after "<a>" and a pair is at
// column 5. In the last row the tab moves from column 1 to 5, two characters follow, and the fault
// is at 7.
const BadText kBadTexts[] = {
    {"HighSurrogateBeforeALetter",
     Encode("<a>\n  x", LE16, true) + Unit(0xD800, LE16) + Encode("y</a>", LE16, false),
     KELP_ERROR_ENCODING, 2, 4},
    {"HighSurrogateBeforeAHighOne",
     Encode("<a>", BE16, true) + Unit(0xDBFF, BE16) + Unit(0xD800, BE16) + Unit(0xDC00, BE16) +
         Encode("</a>", BE16, false),
     KELP_ERROR_ENCODING, 1, 4},
    {"HighSurrogateLast", Encode("<a>x", LE16, true) + Unit(0xDBFF, LE16), KELP_ERROR_ENCODING, 1,
     5},
    {"LowSurrogateAlone",
     Encode("<a>", BE16, false) + Unit(0xDC00, BE16) + Encode("</a>", BE16, false),
     KELP_ERROR_ENCODING, 1, 4},
    {"LowSurrogateAfterAPair",
     Encode("<a>\xF0\x9F\x98\x80", LE16, false) + Unit(0xDFFF, LE16) + Encode("</a>", LE16, false),
     KELP_ERROR_ENCODING, 1, 5},
    {"OddLastByte", Encode("<a>x", LE16, true) + "<", KELP_ERROR_ENCODING, 1, 5},
    {"OddLastByteWithoutMark", Encode("<a>", BE16, false) + "\n", KELP_ERROR_ENCODING, 1, 4},
    {"MarkThenCut", Mark(LE16) + "<", KELP_ERROR_ENCODING, 1, 1},
    {"Utf32MarkThenCut", Mark(BE32) + "\x00\x00"s, KELP_ERROR_ENCODING, 1, 1},
    {"MarkAlone", Mark(BE16), KELP_ERROR_DOCUMENT_EMPTY, 0, 0},
    {"Utf32MarkAlone", Mark(LE32), KELP_ERROR_DOCUMENT_EMPTY, 0, 0},
    {"Utf32AboveUnicode",
     Encode("<a>", LE32, true) + Unit(0x110000, LE32) + Encode("</a>", LE32, false),
     KELP_ERROR_ENCODING, 1, 4},
    {"Utf32FarAboveUnicode", Encode("<a>\n", BE32, false) + Unit(0xFFFFFFFF, BE32),
     KELP_ERROR_ENCODING, 2, 1},
    {"Utf32Surrogate", Encode("<a>", BE32, true) + Unit(0xD800, BE32) + Unit(0xDC00, BE32),
     KELP_ERROR_ENCODING, 1, 4},
    {"Utf32CutUnit", Encode("<a>", LE32, true) + "\x20\x00\x00"s, KELP_ERROR_ENCODING, 1, 4},
    // Columns count characters and tab stops of the decoded text, as the parser does.
    {"AfterTabAndWideCharacters",
     Encode("<a>\n\t\xC3\xA9\xE4\xB8\xAD", BE16, true) + Unit(0xDC00, BE16), KELP_ERROR_ENCODING, 2,
     7},
};

class RefusesBadText : public ::testing::TestWithParam<std::tuple<Reader, BadText>> {};

TEST_P(RefusesBadText, WithItsErrorWhereTheParserCountsIt) {
  const Reader& reader = std::get<0>(GetParam());
  const BadText& c = std::get<1>(GetParam());
  KelpDocument doc;
  // An earlier error does not hide the fault: the read starts over, as a parse does.
  doc.SetError(KELP_ERROR_PARSING_COMMENT, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
  EXPECT_FALSE(reader.read(c.bytes, &doc, KELP_ENCODING_UNKNOWN));
  ASSERT_TRUE(doc.Error());
  EXPECT_EQ(doc.ErrorId(), c.id) << doc.ErrorDesc();
  // The rows holding a mark and nothing else fail as empty documents, so the fixed message applies
  // to the encoding faults alone.
  if (c.id == KELP_ERROR_ENCODING) {
    EXPECT_STREQ(doc.ErrorDesc(), "Error in character encoding.");
  }
  EXPECT_EQ(doc.ErrorRow(), c.row);
  EXPECT_EQ(doc.ErrorCol(), c.col);
  EXPECT_EQ(doc.FirstChild(), nullptr);  // nothing of a text that failed is kept
  // The form is recorded even though the read failed, also when the text was only a mark. Each row
  // uses a UTF-16 or UTF-32 form, so finding UTF-8 here would mean that detection was skipped or
  // undone.
  EXPECT_NE(doc.FileEncoding(), KELP_FILE_UTF8);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusesBadText,
                         ::testing::Combine(::testing::ValuesIn(kReaders),
                                            ::testing::ValuesIn(kBadTexts)),
                         [](const auto& row) {
                           return ReaderName(std::get<0>(row.param)) + "_" +
                                  std::get<1>(row.param).name;
                         });

TEST(WideTextPositions, CountAFileLineEndPairOnceAsTheLoadFoldsIt) {
  KelpDocument doc;
  // The two CR LF pairs end rows 1 and 2, so x and y are columns 1 and 2 of row 3 and the lone
  // surrogate is at 3:3. Counting CR and LF separately would give a higher row.
  TempFile file(Encode("<a>\r\n\r\nxy", LE16, true) + Unit(0xDC00, LE16));
  EXPECT_FALSE(doc.LoadFile(file.name()));
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_ENCODING);
  EXPECT_EQ(doc.ErrorRow(), 3);
  EXPECT_EQ(doc.ErrorCol(), 3);
}

TEST(WideTextPositions, FollowTheDocumentsTabSize) {
  KelpDocument doc;
  // Set before the load, because the column of the fault is worked out with it.
  doc.SetTabSize(8);
  TempFile file(Encode("\t<a>", BE16, true) + Unit(0xDC00, BE16));
  EXPECT_FALSE(doc.LoadFile(file.name()));
  EXPECT_EQ(doc.ErrorRow(), 1);
  // The tab fills columns 1 to 8, "<a>" takes 9 to 11, and the fault follows at 12.
  EXPECT_EQ(doc.ErrorCol(), 12);
}

TEST(WideTextNul, EndsTheTextAsANulByteDoes) {
  // What follows U+0000, a bad unit included, is not read.
  KelpDocument doc;
  // Each letter in UTF-16LE already has a zero byte, as in 3C 00 for '<', so only a whole zero
  // unit may end the text. If reading went on past it, the lone surrogate would make the load
  // fail.
  TempFile file(Encode("<a/>", LE16, true) + Unit(0, LE16) + Unit(0xD800, LE16));
  EXPECT_TRUE(doc.LoadFile(file.name())) << doc.ErrorDesc();
  EXPECT_EQ(Compact(doc), "<a />");
}

// ---- Parse, copies and later loads ---------------------------------------------------------

TEST(FileEncoding, IsUtf8ForANewDocumentAndParseNeverChangesIt) {
  KelpDocument doc;
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);
  EXPECT_FALSE(doc.FileEncodingMark());

  TempFile file(Encode("<a/>", KELP_FILE_UTF16BE, true));
  ASSERT_TRUE(doc.LoadFile(file.name()));
  ASSERT_EQ(doc.FileEncoding(), KELP_FILE_UTF16BE);
  // The document now holds a tree that came from memory, yet the form and the mark of the earlier
  // load must both remain.
  doc.Parse("<b/>");
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF16BE);
  EXPECT_TRUE(doc.FileEncodingMark());

  // Parse takes a mark of UTF-16 for the bytes it is, not as a form.
  KelpDocument parsed;
  std::string wide = "\xFF\xFE<\0a\0/\0>\0"s;
  // Parse gets a C string, which ends at the first zero byte, so it sees just FF FE 3C. No element
  // can come of that, and the form stays at its default.
  parsed.Parse(wide.c_str());
  EXPECT_EQ(parsed.RootElement(), nullptr);
  EXPECT_EQ(parsed.FileEncoding(), KELP_FILE_UTF8);
}

TEST(FileEncoding, EveryLoadReplacesIt) {
  KelpDocument doc;
  TempFile wide(Encode("<a/>", KELP_FILE_UTF32LE, false));
  TempFile plain("<a/>");
  TempFile empty("");
  ASSERT_TRUE(doc.LoadFile(wide.name()));
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF32LE);
  ASSERT_TRUE(doc.LoadFile(plain.name()));
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);

  // Loads the wide file again so that the form is not UTF-8 when the empty file is tried;
  // otherwise the check after it would pass without anything being reset. The file is not
  // compressed here: zlib hands through data that has no gzip header unchanged.
  ASSERT_TRUE(doc.LoadFileGZ(wide.name()));
  EXPECT_FALSE(doc.LoadFile(empty.name()));  // emptied, and its form goes with it
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);

  // The same rule for streams, in both directions: a wide text sets the form and a plain one after
  // it resets it.
  std::istringstream in(Encode("<a/>", KELP_FILE_UTF16LE, true));
  in >> doc;
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF16LE);
  std::istringstream utf8("<a/>");
  utf8 >> doc;
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);
}

TEST(FileEncoding, IsCarriedByEveryCopy) {
  KelpDocument doc;
  TempFile file(Encode("<a/>", KELP_FILE_UTF16BE, false));
  ASSERT_TRUE(doc.LoadFile(file.name()));

  KelpDocument copied(doc);
  KelpDocument assigned;
  assigned = doc;
  // Called through the base class, so the virtual call has to produce a whole document, form
  // included. The caller owns the result and deletes it at the end.
  KelpNode* cloned = static_cast<const KelpNode&>(doc).Clone();
  ASSERT_NE(cloned, nullptr);
  for (const KelpDocument* copy : {&copied, &assigned, cloned->ToDocument()}) {
    EXPECT_EQ(copy->FileEncoding(), KELP_FILE_UTF16BE);
    EXPECT_FALSE(copy->FileEncodingMark());
  }
  delete cloned;
}

TEST(FileEncoding, CanBeSetForLaterSaves) {
  KelpDocument doc;
  EXPECT_TRUE(doc.SetFileEncoding(KELP_FILE_CODE_PAGE, false, "Shift_JIS"));
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_CODE_PAGE);
  EXPECT_STREQ(doc.FileCodePage(), "Shift_JIS");
  // Changing to a form that is not a code page must drop the stored name. Null is accepted for the
  // name here, and FileCodePage then gives an empty string.
  EXPECT_TRUE(doc.SetFileEncoding(KELP_FILE_UTF32BE, true, nullptr));
  EXPECT_STREQ(doc.FileCodePage(), "");
  EXPECT_TRUE(doc.FileEncodingMark());
}

TEST(WideStreamInput, LeavesTheNextDocumentInTheStream) {
  // Has no mark, so the second read must find the form from its own first bytes, 3C 00, and cannot
  // lean on what the first document had.
  const std::string second = Encode("<b>\xC3\xA9</b>", KELP_FILE_UTF16LE, false);
  std::istringstream in(Encode("<a>x</a>", KELP_FILE_UTF16LE, true) + second);
  KelpDocument first;
  in >> first;
  ASSERT_FALSE(first.Error()) << first.ErrorDesc();
  // The first read has to stop right after the last unit of "</a>". One byte too many would shift
  // every later unit by half and spoil the second document.
  EXPECT_EQ(Compact(first), "<a>x</a>");
  KelpDocument next;
  in >> next;
  ASSERT_FALSE(next.Error()) << next.ErrorDesc();
  EXPECT_EQ(Compact(next), "<b>\xC3\xA9</b>");
  EXPECT_EQ(next.FileEncoding(), KELP_FILE_UTF16LE);
  EXPECT_FALSE(next.FileEncodingMark());
}

TEST(WideStreamInput, GivesBackTheBytesOfAUtf8StartItLookedAt) {
  // A NUL first may begin UTF-16; followed by a letter it does not, and stays unread.
  std::istringstream in("\0x<a/>"s);
  KelpDocument doc;
  in >> doc;
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);
  // The read may have left the stream in a failed state, in which get() would return end of file
  // instead of the bytes that are still there.
  in.clear();
  // 00 3C would have been '<' in UTF-16BE, but 00 78 is not, so both bytes looked at must be back
  // in their order.
  EXPECT_EQ(in.get(), 0);
  EXPECT_EQ(in.get(), 'x');
}

// ---- code pages of several bytes a character ----------------------------------------------

// `utf8` in the code page iconv calls `codec`.
std::string InCodePage(const std::string& utf8, const char* codec) {
  iconv_t cd = iconv_open(codec, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << codec;
  // Four output bytes for every input byte, plus some to spare, so that the one call does not run
  // out of room.
  std::string out(utf8.size() * 4 + 16, '\0');
  // iconv takes a non-const pointer to its input but only reads through it.
  char* in = const_cast<char*>(utf8.data());
  size_t left = utf8.size();
  char* to = &out[0];
  size_t room = out.size();
  EXPECT_NE(iconv(cd, &in, &left, &to, &room), static_cast<size_t>(-1)) << codec;
  // iconv lowers `room` by what it wrote, so size minus room is the length of the result; the
  // unused zero bytes are cut off.
  out.resize(out.size() - room);
  iconv_close(cd);
  return out;
}

struct CodePageCase {
  const char* name;
  // The spelling put in the declaration, which FileCodePage must give back; `codec` is the name
  // iconv knows the same table by, as with windows-31j and CP932.
  const char* declared;
  const char* codec;
  const char* body;  // UTF-8; its characters' trail bytes are ASCII markup bytes
};

// The characters stand in names, attribute values, text and CDATA, so a scan by single bytes could
// meet a false bracket or backslash in any of these places. The last row adds a character that
// takes four bytes in GB18030.
const CodePageCase kCodePages[] = {
    // ー is 81 5B ('['), ‐ is 81 5D (']'), ソ is 83 5C ('\'), 表 is 95 5C.
    {"ShiftJis", "Shift_JIS", "SHIFT_JIS",
     "<\xE6\xA5\xAD\xE5\x8B\x99\xE3\x82\xB3\xE3\x83\xBC\xE3\x83\x89 a=\"\xE3\x82\xBD\">"
     "\xE8\xA1\xA8<![CDATA[\xE2\x80\x90]]></\xE6\xA5\xAD\xE5\x8B\x99\xE3\x82\xB3\xE3\x83\xBC"
     "\xE3\x83\x89>"},
    {"Windows31J", "windows-31j", "CP932",
     "<\xE3\x82\xBD\xE3\x83\xBC>\xE2\x80\x90]]&gt;</\xE3\x82\xBD\xE3\x83\xBC>"},
    // 許 is B3 5C, 功 is A5 5C.
    {"Big5", "Big5", "BIG5",
     "<\xE8\xA8\xB1\xE5\x8A\x9F a=\"\xE5\x8A\x9F\">\xE8\xA8\xB1</\xE8\xA8\xB1\xE5\x8A\x9F>"},
    // ‐ is A9 5C, ー is A9 60 ('`').
    {"Gbk", "GBK", "GBK", "<\xE3\x83\xBC\xE2\x80\x90>\xE2\x80\x90</\xE3\x83\xBC\xE2\x80\x90>"},
    {"Gb18030", "GB18030", "GB18030",
     "<r\xE2\x82\xAC>\xF0\x9F\x98\x80\xE2\x80\x90</r\xE2\x82\xAC>"},
};

class ReadsCodePage : public ::testing::TestWithParam<CodePageCase> {};

// Serves both as the UTF-8 reference and as the source of the encoded bytes, so the two trees
// carry the same declaration and can be compared whole.
std::string Declared(const CodePageCase& c) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>\n" + c.body;
}

TEST_P(ReadsCodePage, NamedByItsDeclarationThroughEveryReader) {
  const CodePageCase& c = GetParam();
  KelpDocument expected;
  // Imposing UTF-8 makes Parse read the bytes as what they are, although the declaration names a
  // code page.
  ASSERT_NE(expected.Parse(Declared(c).c_str(), nullptr, KELP_ENCODING_UTF8), nullptr);
  const std::string bytes = InCodePage(Declared(c), c.codec);
  // The readers are looped over here instead of being a parameter, so every message carries the
  // reader's name.
  for (const Reader& reader : kReaders) {
    KelpDocument doc;
    ASSERT_TRUE(reader.read(bytes, &doc, KELP_ENCODING_UNKNOWN))
        << reader.name << ": " << doc.ErrorDesc();
    EXPECT_EQ(Compact(doc), Compact(expected)) << reader.name;
    EXPECT_EQ(doc.FileEncoding(), KELP_FILE_CODE_PAGE);
    EXPECT_STREQ(doc.FileCodePage(), c.declared);
  }
}

TEST_P(ReadsCodePage, ByteForByteWhenTheLoadImposesAnEncoding) {
  const CodePageCase& c = GetParam();
  const std::string bytes = InCodePage(Declared(c), c.codec);
  // Unlike the wide forms, which are found whatever the load is given, a declared code page counts
  // only when the load leaves the encoding unknown.
  for (KelpEncoding given : {KELP_ENCODING_UTF8, KELP_ENCODING_LEGACY}) {
    KelpDocument doc;
    TempFile file(bytes);
    // The result is deliberately left unchecked: code page bytes read as another encoding may or
    // may not make a tree. Only the recorded form matters.
    doc.LoadFile(file.name(), given);
    EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadsCodePage, ::testing::ValuesIn(kCodePages),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CodePage, BytesThatFormNoCharacterFailWhereTheyStand) {
  struct Row {
    const char* declared;
    std::string bytes;
    // Counted as if the text began right after the declaration; the check below adds the
    // declaration's width for row 1.
    int row, col;
  };
  // In the first row 83 5C is one whole character at column 1 of row 2. The byte 81 then needs a
  // trail byte, and a space cannot be one, so the fault is at 2:2.
  const Row rows[] = {
      {"Shift_JIS", "<a>\n\x83\x5C\x81 </a>", 2, 2},  // a lead byte before a space
      {"Shift_JIS", "<a>\x83", 1, 4},                 // cut inside a character
      {"GBK", "<a>\xFF\xFF</a>", 1, 4},
  };
  for (const Row& r : rows) {
    KelpDocument doc;
    TempFile file(std::string("<?xml version=\"1.0\" encoding=\"") + r.declared + "\"?>" + r.bytes);
    EXPECT_FALSE(doc.LoadFile(file.name()));
    EXPECT_EQ(doc.ErrorId(), KELP_ERROR_ENCODING) << doc.ErrorDesc();
    EXPECT_EQ(doc.ErrorRow(), r.row) << r.declared;
    // The declaration has no line end, so it shifts faults in row 1 but not in row 2. Its fixed
    // parts are 30 characters before the name and 3 after it: for GBK that makes 36, and column 4
    // becomes 40.
    EXPECT_EQ(doc.ErrorCol(), r.col + (r.row == 1 ? 33 + static_cast<int>(strlen(r.declared)) : 0))
        << r.declared;
  }
}

TEST(CodePageStream, LeavesTheNextDocumentInTheStream) {
  // ー is 81 5B; the second document is plain UTF-8 and read as such.
  std::istringstream in(
      "<?xml version='1.0' encoding='Shift_JIS'?><\x81\x5B>x</\x81\x5B><?xml version='1.0'?><b/>");
  KelpDocument first;
  in >> first;
  ASSERT_FALSE(first.Error()) << first.ErrorDesc();
  EXPECT_EQ(first.FileEncoding(), KELP_FILE_CODE_PAGE);
  // Only the element is compared, which leaves the declaration out. The name decoded from 81 5B
  // shows that the 5B was not taken for a '['.
  EXPECT_EQ(Compact(*first.RootElement()), "<\xE3\x83\xBC>x</\xE3\x83\xBC>");
  KelpDocument next;
  in >> next;
  ASSERT_FALSE(next.Error()) << next.ErrorDesc();
  // Its declaration names no encoding, so it must be read as UTF-8; the code page of the first
  // document must not linger in the stream.
  EXPECT_EQ(next.FileEncoding(), KELP_FILE_UTF8);
  EXPECT_EQ(Compact(next), "<?xml version=\"1.0\" ?><b />");
}

TEST(CodePageStream, GivesBackADeclarationThatNamesNone) {
  // Four starts that must lead to no code page: a declaration naming UTF-8, a target that only
  // resembles xml, a declaration with nothing in it, and no declaration at all.
  for (const char* text : {"<?xml version='1.0' encoding='UTF-8'?><a/>rest", "<?xm ?><a/>rest",
                           "<?xml?><a/>rest", "<a/>rest"}) {
    std::istringstream in(text);
    KelpDocument doc;
    in >> doc;
    EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8) << text;
    // Looking for a declaration uses up bytes of the stream, and a child node shows that they
    // still reached the parser.
    EXPECT_NE(doc.FirstChild(), nullptr) << text;
    // Clears any end or failure state left by the read; without this the extraction below could
    // fail and leave `rest` empty.
    in.clear();
    std::string rest;
    in >> rest;
    // Nothing beyond "<a/>" may be consumed, so the word after it is still whole.
    EXPECT_EQ(rest, "rest") << text;
  }
}

TEST(CodePageStream, BytesThatFormNoCharacterFailWhereTheyStand) {
  std::istringstream in("<?xml version='1.0' encoding='Shift_JIS'?>\n<a>\x83\x5C\x81 </a>");
  KelpDocument doc;
  in >> doc;
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_ENCODING) << doc.ErrorDesc();
  EXPECT_EQ(doc.ErrorRow(), 2);
  // "<a>" takes columns 1 to 3 and the character 83 5C column 4, so the 81 without a trail byte
  // stands at 5. The line end after the declaration keeps its width out of the count.
  EXPECT_EQ(doc.ErrorCol(), 5);
}

TEST(CodePage, OfOneByteACharacterKeepsItsBytes) {
  KelpDocument doc;
  TempFile file("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>\xB1</a>");
  ASSERT_TRUE(doc.LoadFile(file.name()));
  // UTF-8 here means that nothing was decoded, not that the text is valid UTF-8: the single byte
  // B1 reaches the tree unchanged, where a conversion would have made two bytes of it.
  EXPECT_EQ(doc.FileEncoding(), KELP_FILE_UTF8);
  EXPECT_EQ(std::string(doc.RootElement()->GetText()), "\xB1");
}

}  // namespace
