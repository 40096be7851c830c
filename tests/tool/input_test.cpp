// How kelp reads its input, end to end: gzip on standard input as in files, the
// --encoding and --max-size options, and a clear refusal of UTF-16 and UTF-32 text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_io.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"
#include "tool/run_tool.h"

namespace {

// The second line opens <b> but closes it with </c>, so a load fails at a known place: two spaces,
// <b> in columns 3 to 5, text in 6 to 9, and the wrong end tag at column 10.
const char kBroken[] = "<a>\n  <b>text</c>\n</a>\n";
// Starts at the colon because each row puts its own name in front, <stdin> or broken.xml.gz. Line,
// column, quoted source and caret all depend on the exact spacing of kBroken, so the two strings
// must change together.
const char kBrokenReport[] =
    ":2:10: error: Error reading end tag. The end tag </c> does not match <b>, opened at 2:3.\n"
    "  <b>text</c>\n"
    "         ^\n";

// One run of the tool and all it must produce. The tables fill it by position, so a new or moved
// field means editing every row.
struct InputCase {
  const char* name;
  std::vector<std::string> args;
  // Must be "" and not null when unused, since the test looks at its first character.
  const char* input;  // a fixture fed to standard input; empty: none
  // In these tables 1 goes with an input that was refused or failed to load, and 2 with a bad
  // option value.
  int status;
  // Compared whole, as is err, so a stray warning or a missing final newline fails the row.
  std::string out;
  std::string err;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure, in
// place of a dump of the struct's bytes.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

// Builds the same set of input files in a new directory for every row, so a row can name any of
// them and no run sees what another left behind.
class InputCases : public ::testing::TestWithParam<InputCase> {
 protected:
  void SetUp() override {
    using kelp_test::WriteGz;
    using kelp_test::WritePlain;
    // 23 bytes: 9 for the start tag, 2 for the line break, 8 for <b>t</b> and 4 for the end tag.
    // The size limit rows rely on this count, so a change here moves their limits.
    WritePlain(tmp_.Path("doc.xml"), "<a x='1'>\r\n<b>t</b></a>");
    WriteGz(tmp_.Path("doc.xml.gz"), "<a x='1'>\r\n<b>t</b></a>");
    WriteGz(tmp_.Path("broken.xml.gz"), kBroken);
    std::string gz = kelp_test::ReadPlain(tmp_.Path("broken.xml.gz"));
    // A gzip file ends in an 8-byte checksum and length, so dropping 12 bytes also takes the last
    // 4 of the compressed data. The text inside is kBroken, yet the row for this file expects only
    // the compression error, not the tag mismatch.
    WritePlain(tmp_.Path("cut.xml.gz"), gz.substr(0, gz.size() - 12));
    using kelp_test::Encode;
    const std::string doc = "<a>\xC3\xA9</a>";
    WritePlain(tmp_.Path("utf16le.xml"), Encode(doc, KELP_FILE_UTF16LE, true));
    // Written without a byte order mark, so the encoding has to be recognised from the text's own
    // bytes.
    WritePlain(tmp_.Path("utf16be.xml"), Encode(doc, KELP_FILE_UTF16BE, false));
    WritePlain(tmp_.Path("utf32le.xml"), Encode(doc, KELP_FILE_UTF32LE, true));
    WritePlain(tmp_.Path("utf32be.xml"), Encode(doc, KELP_FILE_UTF32BE, true));
    WriteGz(tmp_.Path("utf16.xml.gz"), Encode(doc, KELP_FILE_UTF16LE, true));
    // The file itself is ASCII; only its declaration says UTF-16. The strict check points at
    // column 30, the quote that opens the declared name.
    WritePlain(tmp_.Path("declared16.xml"), "<?xml version='1.0' encoding='UTF-16'?><a/>");
    // ー and ソ in Shift_JIS: their second bytes are '[' and '\'.
    WritePlain(tmp_.Path("sjis.xml"),
               "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><\x81\x5B>\x83\x5C</\x81\x5B>");
    // 0xDC00 is a low surrogate with no high one before it. It follows a space and an x on the
    // second line, hence the expected position 2:3, counted in characters and not in bytes.
    WritePlain(tmp_.Path("utf16bad.xml"), Encode("<a>\n x", KELP_FILE_UTF16LE, true) +
                                              kelp_test::Unit(0xDC00, KELP_FILE_UTF16LE));
    // A character reference beyond ASCII and a raw byte that is not UTF-8.
    WritePlain(tmp_.Path("latin.xml"), "<a>&#233;\xE9</a>");
  }

  kelp_test::TempDir tmp_;
};

TEST_P(InputCases, OutputAndStatus) {
  const InputCase& c = GetParam();
  // The arguments hold bare file names, to be found in the temporary directory, while the standard
  // input fixture is passed as a full path.
  ToolRun run = RunTool(c.args, tmp_.path(), *c.input ? tmp_.Path(c.input) : "");
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// Every row passes "-" as the operand, so messages name the input <stdin>. The gzip and plain rows
// for compact expect identical output.
const InputCase kStdinCases[] = {
    {"GzipLoads", {"check", "-"}, "doc.xml.gz", 0, "", ""},
    {"GzipFormats", {"compact", "-"}, "doc.xml.gz", 0, "<a x=\"1\"><b>t</b></a>\n", ""},
    {"PlainStillLoads", {"compact", "-"}, "doc.xml", 0, "<a x=\"1\"><b>t</b></a>\n", ""},
    {"GzipErrorAtItsPosition",
     {"check", "-"},
     "broken.xml.gz",
     1,
     "",
     std::string("<stdin>") + kBrokenReport},
    // A fault of the file, not of reading it: reported with the library's message.
    {"CutGzipIsBroken",
     {"check", "-"},
     "cut.xml.gz",
     1,
     "",
     "<stdin>: error: Error in compressed data.\n"},
    {"GzipUtf16", {"get", "-", "a"}, "utf16.xml.gz", 0, "\xC3\xA9\n", ""},
};

// format and compact keep the input's encoding, while get prints UTF-8: the Shift_JIS text 83 5C
// stays as it is under compact but comes out of get as E3 82 BD.
const InputCase kFileCases[] = {
    {"GzipErrorAtItsPosition",
     {"check", "broken.xml.gz"},
     "",
     1,
     "",
     std::string("broken.xml.gz") + kBrokenReport},
    {"Utf16LittleEndian", {"check", "utf16le.xml"}, "", 0, "", ""},
    {"Utf16BigEndianWithoutMark", {"get", "utf16be.xml", "a"}, "", 0, "\xC3\xA9\n", ""},
    {"Utf32LittleEndian", {"get", "utf32le.xml", "a"}, "", 0, "\xC3\xA9\n", ""},
    {"Utf32BigEndian", {"check", "--strict", "utf32be.xml"}, "", 0, "", ""},
    {"Utf16Compressed", {"check", "utf16.xml.gz", "doc.xml"}, "", 0, "", ""},
    // The outputs are written in the form the input was read in; UTF-16 after its mark.
    {"FormatUtf16",
     {"format", "utf16le.xml"},
     "",
     0,
     kelp_test::Encode("<a>\xC3\xA9</a>\n", KELP_FILE_UTF16LE, true),
     ""},
    {"CompactUtf16WithoutMark",
     {"compact", "utf16be.xml"},
     "",
     0,
     kelp_test::Encode("<a>\xC3\xA9</a>\n", KELP_FILE_UTF16BE, true),
     ""},
    {"CompactUtf32",
     {"compact", "utf32le.xml"},
     "",
     0,
     kelp_test::Encode("<a>\xC3\xA9</a>\n", KELP_FILE_UTF32LE, true),
     ""},
    {"CompactShiftJis",
     {"compact", "sjis.xml"},
     "",
     0,
     "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?><\x81\x5B>\x83\x5C</\x81\x5B>\n",
     ""},
    {"GetPrintsUtf8", {"get", "sjis.xml", "*"}, "", 0, "\xE3\x82\xBD\n", ""},
    {"StrictReportsADeclaredUtf16ThatIsNot",
     {"check", "--strict", "declared16.xml"},
     "",
     1,
     "",
     "declared16.xml:1:30: error: the text is declared 'UTF-16' but is not encoded in UTF-16\n"
     "<?xml version='1.0' encoding='UTF-16'?><a/>\n"
     "                             ^\n"},
    {"Utf16UnpairedSurrogate",
     {"check", "utf16bad.xml"},
     "",
     1,
     "",
     "utf16bad.xml:2:3: error: Error in character encoding.\n x\n  ^\n"},
};

// latin.xml holds the same character twice, as the reference &#233; and as the raw byte E9. Read
// as UTF-8, the reference becomes C3 A9; under legacy it is written back in hexadecimal as &#xE9;.
// The raw byte passes through unchanged either way.
const InputCase kEncodingCases[] = {
    {"AutoIsTheDefault", {"get", "latin.xml", "a"}, "", 0, "\xC3\xA9\xE9\n", ""},
    {"Auto", {"get", "--encoding", "auto", "latin.xml", "a"}, "", 0, "\xC3\xA9\xE9\n", ""},
    {"Utf8", {"get", "--encoding=utf8", "latin.xml", "a"}, "", 0, "\xC3\xA9\xE9\n", ""},
    // A single-byte encoding cannot hold every character, so the reference is kept.
    {"Legacy", {"get", "--encoding", "legacy", "latin.xml", "a"}, "", 0, "&#xE9;\xE9\n", ""},
    {"LegacyOnStdin",
     {"compact", "--encoding", "legacy", "-"},
     "latin.xml",
     0,
     "<a>&#xE9;\xE9</a>\n",
     ""},
    {"UnknownName",
     {"check", "--encoding", "latin1", "latin.xml"},
     "",
     2,
     "",
     "kelp check: unknown encoding 'latin1' (utf8, legacy or auto)\nTry 'kelp check --help'.\n"},
    {"MissingName",
     {"format", "latin.xml", "--encoding"},
     "",
     2,
     "",
     "kelp format: option '--encoding' needs utf8, legacy or auto\nTry 'kelp format --help'.\n"},
};

// doc.xml holds 23 bytes of text, plain and compressed alike.
const char kTooLarge[] = ": error: Error document exceeds the load limit.\n";
// The limit is inclusive and counts text after decompression: 23 passes and 22 fails for both
// files, although gzip's header and trailer alone take 18 bytes. Zero is a usage error, not a way
// to ask for no limit.
const InputCase kMaxSizeCases[] = {
    {"AtTheLimit", {"check", "--max-size", "23", "doc.xml", "doc.xml.gz"}, "", 0, "", ""},
    {"WithAUnit", {"compact", "--max-size=1K", "doc.xml"}, "", 0, "<a x=\"1\"><b>t</b></a>\n", ""},
    {"OverTheLimit",
     {"check", "--max-size", "22", "doc.xml"},
     "",
     1,
     "",
     std::string("doc.xml") + kTooLarge},
    {"CompressedOverTheLimit",
     {"check", "--max-size=22", "doc.xml.gz"},
     "",
     1,
     "",
     std::string("doc.xml.gz") + kTooLarge},
    {"CompressedOnStdin",
     {"compact", "--max-size", "10", "-"},
     "doc.xml.gz",
     1,
     "",
     std::string("<stdin>") + kTooLarge},
    {"Zero",
     {"check", "--max-size", "0", "doc.xml"},
     "",
     2,
     "",
     "kelp check: invalid size '0' (bytes, or a number with K, M or G)\nTry 'kelp check "
     "--help'.\n"},
    {"UnknownUnit",
     {"check", "--max-size=2T", "doc.xml"},
     "",
     2,
     "",
     "kelp check: invalid size '2T' (bytes, or a number with K, M or G)\nTry 'kelp check "
     "--help'.\n"},
    {"Missing",
     {"get", "doc.xml", "a", "--max-size"},
     "",
     2,
     "",
     "kelp get: option '--max-size' needs a size in bytes\nTry 'kelp get --help'.\n"},
};

// The row name becomes the test's suffix, so it must be unique within its table and use only
// letters, digits and underscores. The prefix keeps tables apart, which lets
// GzipErrorAtItsPosition appear in both this one and the next.
INSTANTIATE_TEST_SUITE_P(Stdin, InputCases, ::testing::ValuesIn(kStdinCases),
                         [](const auto& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(Files, InputCases, ::testing::ValuesIn(kFileCases),
                         [](const auto& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(Encoding, InputCases, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(MaxSize, InputCases, ::testing::ValuesIn(kMaxSizeCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The searched strings include the column spacing but stop early in the description, so realigning
// the help breaks this test while rewording the end of a line does not.
TEST(InputHelp, EveryCommandListsTheInputOptions) {
  for (const char* command : {"check", "format", "compact", "get", "stats"}) {
    SCOPED_TRACE(command);
    ToolRun run = RunTool({command, "--help"}, ".");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  --encoding ENC    read FILE as utf8"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  --max-size SIZE   refuse a FILE"), std::string::npos) << run.out;
  }
}

}  // namespace
