// Runs the kelp binary end to end on small fixtures, as a user would from a shell, and
// compares standard output, standard error and the exit status byte for byte.
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/temp_dir.h"
#include "tool/run_tool.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using kelp_test::ReadGz;
using kelp_test::ReadPlain;
using kelp_test::WriteGz;
using kelp_test::WritePlain;

const char kSmallIndented[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<!DOCTYPE shelf>\n"
    "<!-- two items -->\n"
    "<shelf owner=\"Ana &amp; Jo\">\n"
    "    <item n=\"1\" note='say &quot;hi&quot;'>first</item>\n"
    "    <item n=\"2\"><![CDATA[a < b]]></item>\n"
    "    <box>\n"
    "        <item n=\"3\" />\n"
    "    </box>\n"
    "</shelf>\n";

// The same document in the compact layout: no white space between nodes and a single line break at
// the very end.
const char kSmallCompact[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE shelf><!-- two items -->"
    "<shelf owner=\"Ana &amp; Jo\"><item n=\"1\" note='say &quot;hi&quot;'>first</item>"
    "<item n=\"2\"><![CDATA[a < b]]></item><box><item n=\"3\" /></box></shelf>\n";

// The bad line holds a tab: its column counts tab stops of 4, and the caret line copies
// the tab. The library's message comes first, then what the text shows about it.
#define BROKEN_REPORT(file)                                                                 \
  file ":4:18: error: Error reading end tag. The end tag </titel> does not match <title>, " \
       "opened at 4:7.\n"                                                                   \
       "\t  <title>Kelp</titel>\n"                                                          \
       "\t             ^\n"

// One element with text leaves nothing to indent, so format and compact share this expectation. A
// hex escape in a literal runs on through further hex digits; here it ends because '<' follows.
// Putting a digit or a letter from a to f straight after an escape would change the byte.
const char kBomFile[] = "\xEF\xBB\xBF<a>\xC3\xA9</a>\n";

// Puts a CR before each LF without looking at what precedes it, so the text passed in must use
// bare LF; a CR LF pair would become CR CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A scratch directory holding the fixtures, the bundled sample, gzip copies of both and
// a CR LF copy of the broken file; every run happens inside it.
class ToolDir : public ::testing::Test {
 protected:
  // Runs before each test, so every test and every table row starts from a fresh set of files and
  // may overwrite or add to them.
  void SetUp() override {
    dir_ = tmp_.path();
    for (const auto& entry : fs::directory_iterator(KELP_TOOL_DATA_DIR))
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
    fs::copy_file(fs::path(KELP_EXAMPLES_DIR) / "catalog.xml", dir_ / "catalog.xml");
    fs::copy_file(fs::path(KELP_EXAMPLES_DIR) / "catalog.xml.gz", dir_ / "catalog.xml.gz");
    // Made from the copies in dir_, so this has to come after the fixtures are copied. A
    // compressed file is therefore never out of step with its plain source.
    for (const char* name : {"small.xml", "broken.xml"})
      WriteGz(Path(std::string(name) + ".gz"), ReadPlain(Path(name)));
    WritePlain(Path("broken-crlf.xml"), WithCrLf(ReadPlain(Path("broken.xml"))));
    // Taken last: a file created in SetUp after this point would look like a leftover to
    // ExpectOnlyAdded.
    fixtures_ = Listing();
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Names in `args` are relative to the scratch directory, where the tool runs. `input` goes
  // through Path because RunTool opens it before changing directory; an empty one must stay empty
  // to select /dev/null, since Path("") would name the directory itself. `output` is passed on
  // unchanged and suits absolute paths such as /dev/full.
  ToolRun Run(const std::vector<std::string>& args, const std::string& input = "",
              const std::string& output = "") const {
    return RunTool(args, dir_.string(), input.empty() ? "" : Path(input), output);
  }
  // Lists names of the top level only, without descending. directory_iterator gives no fixed
  // order, so the names are sorted to make two listings comparable.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The directory holds the fixtures plus exactly `added`: no temporary file is left.
  void ExpectOnlyAdded(std::vector<std::string> added) const {
    // The whole listing is compared, so a fixture that vanished fails the check as surely as an
    // extra file. An overwritten fixture is already in the baseline and must not be passed in
    // `added`, or its name would be expected twice.
    added.insert(added.end(), fixtures_.begin(), fixtures_.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(Listing(), added);
  }

  kelp_test::TempDir tmp_;
  fs::path dir_;
  // Sorted names present at the end of SetUp, the baseline for ExpectOnlyAdded.
  std::vector<std::string> fixtures_;
};

// One run of the tool and its complete expected result. `name` becomes part of the test name, so
// it must be unique within its table and made of characters googletest accepts there. The tables
// use status 0 for success, 1 for a document that is broken or has no match, and 2 for usage and
// I/O errors.
struct ToolCase {
  const char* name;
  std::vector<std::string> args;
  // Must not be null: it is converted to std::string when the row is run.
  const char* input;  // fixture fed to standard input; empty: none
  int status;
  std::string out;
  std::string err;
};

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

// Joins the scratch directory with a table row as parameter. ToolDir already derives from
// ::testing::Test, so the plain parameter interface is added rather than TestWithParam, which
// would bring in a second Test base.
class ToolCases : public ToolDir, public ::testing::WithParamInterface<ToolCase> {};

// All three checks are EXPECT, so a failing row shows its output, message and status together
// instead of stopping at the first difference.
TEST_P(ToolCases, OutputAndStatus) {
  const ToolCase& c = GetParam();
  ToolRun run = Run(c.args, c.input);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// The broken report's column 18 comes from its quoted line: the tab fills columns 1 to 4, two
// spaces take 5 and 6, <title> starts at 7 and spans seven columns, Kelp takes 14 to 17, and the
// wrong end tag starts at 18. Gzip, CR LF and standard input must give the same report apart from
// the name. With several files, each is still checked after a failure, and the highest status
// wins: 2 for the missing file over 1 for the broken one.
const ToolCase kCheckCases[] = {
    {"GoodFile", {"check", "small.xml"}, "", 0, "", ""},
    {"GoodGzip", {"check", "small.xml.gz", "catalog.xml.gz"}, "", 0, "", ""},
    {"BrokenFile", {"check", "broken.xml"}, "", 1, "", BROKEN_REPORT("broken.xml")},
    {"BrokenGzipShowsDecompressedLine",
     {"check", "broken.xml.gz"},
     "",
     1,
     "",
     BROKEN_REPORT("broken.xml.gz")},
    {"BrokenCrLfFile", {"check", "broken-crlf.xml"}, "", 1, "", BROKEN_REPORT("broken-crlf.xml")},
    {"BrokenStdin", {"check", "-"}, "broken.xml", 1, "", BROKEN_REPORT("<stdin>")},
    {"BrokenCrLfStdin", {"check", "-"}, "broken-crlf.xml", 1, "", BROKEN_REPORT("<stdin>")},
    {"ByteOrderMarkTakesNoColumn",
     {"check", "bom-broken.xml"},
     "",
     1,
     "",
     "bom-broken.xml:1:7: error: Error reading end tag. The end tag </a> does not match <b>, "
     "opened at 1:4.\n<a><b></a>\n      ^\n"},
    {"EmptyFileHasNoPosition",
     {"check", "empty.xml"},
     "",
     1,
     "",
     "empty.xml: error: Error document empty.\n"},
    {"EmptyStdin", {"check", "-"}, "", 1, "", "<stdin>: error: Error document empty.\n"},
    {"MissingFile",
     {"check", "missing.xml"},
     "",
     2,
     "",
     "kelp: missing.xml: No such file or directory\n"},
    {"Directory", {"check", "."}, "", 2, "", "kelp: .: Is a directory\n"},
    {"ReportsEveryFile",
     {"check", "broken.xml", "small.xml", "empty.xml"},
     "",
     1,
     "",
     BROKEN_REPORT("broken.xml") "empty.xml: error: Error document empty.\n"},
    {"IoErrorOutranksBrokenFile",
     {"check", "missing.xml", "broken.xml"},
     "",
     2,
     "",
     "kelp: missing.xml: No such file or directory\n" BROKEN_REPORT("broken.xml")},
    {"NoFile", {"check"}, "", 2, "", "kelp check: missing FILE\nTry 'kelp check --help'.\n"},
};

const ToolCase kLayoutCases[] = {
    {"FormatIndented", {"format", "small.xml"}, "", 0, kSmallIndented, ""},
    {"FormatGzipInput", {"format", "small.xml.gz"}, "", 0, kSmallIndented, ""},
    {"FormatStdin", {"format", "-"}, "small.xml", 0, kSmallIndented, ""},
    {"FormatDashOutputIsStdout", {"format", "small.xml", "-o", "-"}, "", 0, kSmallIndented, ""},
    {"FormatKeepsByteOrderMark", {"format", "bom.xml"}, "", 0, kBomFile, ""},
    {"FormatBrokenFile", {"format", "broken.xml"}, "", 1, "", BROKEN_REPORT("broken.xml")},
    {"FormatMissingFile",
     {"format", "missing.xml"},
     "",
     2,
     "",
     "kelp: missing.xml: No such file or directory\n"},
    {"FormatTwoFiles",
     {"format", "small.xml", "bom.xml"},
     "",
     2,
     "",
     "kelp format: unexpected argument 'bom.xml'\nTry 'kelp format --help'.\n"},
    {"FormatUnknownOption",
     {"format", "-x", "small.xml"},
     "",
     2,
     "",
     "kelp format: unknown option '-x'\nTry 'kelp format --help'.\n"},
    {"FormatOutputWithoutName",
     {"format", "small.xml", "-o"},
     "",
     2,
     "",
     "kelp format: option '-o' needs a file name\nTry 'kelp format --help'.\n"},
    {"CompactLayout", {"compact", "small.xml"}, "", 0, kSmallCompact, ""},
    {"CompactStdin", {"compact", "-"}, "small.xml", 0, kSmallCompact, ""},
    {"CompactKeepsByteOrderMark", {"compact", "bom.xml"}, "", 0, kBomFile, ""},
    // White space kept on request: blank text between elements too; line breaks and tabs
    // in text are written as references, as every text is.
    {"CompactCondensesByDefault", {"compact", "spaced.xml"}, "", 0, "<a><b>x y</b><c /></a>\n", ""},
    {"CompactKeepSpace",
     {"compact", "--keep-space", "spaced.xml"},
     "",
     0,
     "<a>&#x0A;  <b>x  y</b>&#x0A;&#x09;<c> </c>&#x0A;</a>\n",
     ""},
    {"CompactKeepSpaceStdin",
     {"compact", "-", "--keep-space"},
     "spaced.xml",
     0,
     "<a>&#x0A;  <b>x  y</b>&#x0A;&#x09;<c> </c>&#x0A;</a>\n",
     ""},
    {"FormatRefusesKeepSpace",
     {"format", "--keep-space", "spaced.xml"},
     "",
     2,
     "",
     "kelp format: --keep-space works with compact only: the indented layout adds white space "
     "of its own\nTry 'kelp format --help'.\n"},
    {"CompactNoFile",
     {"compact"},
     "",
     2,
     "",
     "kelp compact: missing FILE\nTry 'kelp compact --help'.\n"},
};

#define BAD_PATH(path, at, reason) \
  "kelp get: bad path '" path "' at character " #at ": " reason "\nTry 'kelp get --help'.\n"

const ToolCase kGetCases[] = {
    {"ElementText",
     {"get", "catalog.xml", "catalog/book[2]/title"},
     "",
     0,
     "Tides & Currents\n",
     ""},
    {"Attribute", {"get", "catalog.xml", "catalog/book[1]/@id"}, "", 0, "bk101\n", ""},
    {"SlashBeforeAttributeAndLeadingSlash",
     {"get", "catalog.xml", "/catalog/book[3]/@lang"},
     "",
     0,
     "fr\n",
     ""},
    {"IndexDefaultsToFirst",
     {"get", "catalog.xml", "catalog/magazine/title"},
     "",
     0,
     "Coastal Review\n",
     ""},
    {"IndexCountsSameNamedOnly", {"get", "small.xml", "shelf/box/item/@n"}, "", 0, "3\n", ""},
    {"FromGzip",
     {"get", "catalog.xml.gz", "catalog/book[3]/author"},
     "",
     0,
     "C\xC3\xA9line Durand\n",
     ""},
    {"FromStdin", {"get", "-", "shelf/@owner"}, "small.xml", 0, "Ana & Jo\n", ""},
    {"CdataText", {"get", "small.xml", "shelf/item[2]"}, "", 0, "a < b\n", ""},
    {"ElementWithElementsPrintsCompactXml",
     {"get", "small.xml", "shelf/box"},
     "",
     0,
     "<box><item n=\"3\" /></box>\n",
     ""},
    {"MissingElement",
     {"get", "catalog.xml", "catalog/book[4]/title"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at 'catalog/book[4]/title'\n"},
    {"MissingAttribute",
     {"get", "catalog.xml", "catalog/book[1]/@isbn"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at 'catalog/book[1]/@isbn'\n"},
    {"WrongRoot",
     {"get", "catalog.xml", "book"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at 'book'\n"},
    {"BrokenFile", {"get", "broken.xml", "catalog"}, "", 1, "", BROKEN_REPORT("broken.xml")},
    {"MissingPath",
     {"get", "catalog.xml"},
     "",
     2,
     "",
     "kelp get: missing PATH\nTry 'kelp get --help'.\n"},
    {"IndexZero",
     {"get", "catalog.xml", "catalog/book[0]"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at 'catalog/book[0]'\n"},
    {"IndexNotNumber",
     {"get", "catalog.xml", "catalog/book[x]"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at 'catalog/book[x]'\n"},
    {"IndexUnclosed",
     {"get", "catalog.xml", "catalog/book[2"},
     "",
     2,
     "",
     BAD_PATH("catalog/book[2", 15, "missing ']' to close the predicate")},
    {"IndexTooLarge",
     {"get", "catalog.xml", "catalog/book[99999999999]"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at 'catalog/book[99999999999]'\n"},
    {"TrailingSlash",
     {"get", "catalog.xml", "catalog/"},
     "",
     2,
     "",
     BAD_PATH("catalog/", 9, "missing step at the end of the path")},
    {"AttributeOnly",
     {"get", "catalog.xml", "@id"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at '@id'\n"},
    {"EmptyAttributeName",
     {"get", "catalog.xml", "catalog/@"},
     "",
     2,
     "",
     BAD_PATH("catalog/@", 10, "missing attribute name after '@'")},
    {"AttributeWithoutSlash",
     {"get", "catalog.xml", "catalog@id"},
     "",
     2,
     "",
     BAD_PATH("catalog@id", 8, "unexpected '@' after the path")},
    {"StrayBracket",
     {"get", "catalog.xml", "catalog]"},
     "",
     2,
     "",
     BAD_PATH("catalog]", 8, "unexpected ']' after the path")},
    {"EmptyPath", {"get", "catalog.xml", ""}, "", 2, "", BAD_PATH("", 1, "the path is empty")},
};

// Path queries: any depth, wildcards, predicates, attributes and text nodes, with every
// match, their number or their positions.
const ToolCase kQueryCases[] = {
    {"FirstMatchOnly", {"get", "small.xml", "//item/@n"}, "", 0, "1\n", ""},
    {"AnyDepth", {"get", "--all", "small.xml", "//item/@n"}, "", 0, "1\n2\n3\n", ""},
    {"DoubleSlashBetweenSteps",
     {"get", "--all", "small.xml", "shelf//item/@n"},
     "",
     0,
     "1\n2\n3\n",
     ""},
    {"PositionCountsPerParent", {"get", "--all", "small.xml", "//item[2]/@n"}, "", 0, "2\n", ""},
    {"AnyName", {"get", "--count", "catalog.xml", "catalog/*"}, "", 0, "4\n", ""},
    {"AnyNameAtPosition",
     {"get", "catalog.xml", "catalog/*[4]/title"},
     "",
     0,
     "Coastal Review\n",
     ""},
    {"HasAttribute", {"get", "--count", "catalog.xml", "//*[@currency]"}, "", 0, "4\n", ""},
    {"AttributeEquals",
     {"get", "--all", "catalog.xml", "//book[@lang='en']/@id"},
     "",
     0,
     "bk101\nbk102\n",
     ""},
    {"DoubleQuotedValue",
     {"get", "catalog.xml", "//book[@lang=\"fr\"]/title"},
     "",
     0,
     "Les Algues et la Mer\n",
     ""},
    {"PredicatesApplyInTurn",
     {"get", "catalog.xml", "//book[@lang='en'][2]/@id"},
     "",
     0,
     "bk102\n",
     ""},
    {"PositionThenFilter",
     {"get", "catalog.xml", "//book[2][@lang='fr']"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at '//book[2][@lang='fr']'\n"},
    {"TextNodesIncludeCData",
     {"get", "--all", "small.xml", "//item/text()"},
     "",
     0,
     "first\na < b\n",
     ""},
    {"EveryAttributeOfAName",
     {"get", "--all", "catalog.xml", "//@id"},
     "",
     0,
     "bk101\nbk102\nbk103\nmg201\n",
     ""},
    {"Positions",
     {"get", "-n", "--all", "small.xml", "//item/@n"},
     "",
     0,
     "small.xml:5:9:1\nsmall.xml:6:9:2\nsmall.xml:7:14:3\n",
     ""},
    {"PositionsOfElementsFromStdin",
     {"get", "-n", "-", "//box"},
     "small.xml",
     0,
     "<stdin>:7:3:<box><item n=\"3\" /></box>\n",
     ""},
    // Elements inside same-named elements: matches stay in document order, each once.
    {"NestedContextsInDocumentOrder",
     {"get", "--all", "nested.xml", "//a/b/@id"},
     "",
     0,
     "b1\nb2\nb3\n",
     ""},
    {"NestedAnyDepthOnce", {"get", "--all", "nested.xml", "//a//b/@id"}, "", 0, "b1\nb2\nb3\n", ""},
    {"FirstOfEachParent", {"get", "--all", "nested.xml", "//a[1]/@id"}, "", 0, "1\n2\n", ""},
    {"CountOfNothing", {"get", "--count", "catalog.xml", "//nothing"}, "", 1, "0\n", ""},
    {"AllAndCount",
     {"get", "--all", "--count", "catalog.xml", "//title"},
     "",
     2,
     "",
     "kelp get: --all and --count exclude each other\nTry 'kelp get --help'.\n"},
    {"UnquotedValueIsAChildPath",
     {"get", "catalog.xml", "//book[@lang=fr]"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at '//book[@lang=fr]'\n"},
    {"PredicateWithoutAttributeName",
     {"get", "catalog.xml", "//book[@]"},
     "",
     2,
     "",
     BAD_PATH("//book[@]", 9, "unexpected ']' after '@'")},
    {"UnclosedAttributePredicate",
     {"get", "catalog.xml", "//book[@lang"},
     "",
     2,
     "",
     BAD_PATH("//book[@lang", 13, "missing ']' to close the predicate")},
    {"StepAfterTextSelectsNothing",
     {"get", "catalog.xml", "//title/text()/x"},
     "",
     1,
     "",
     "kelp: catalog.xml: nothing at '//title/text()/x'\n"},
    {"TripleSlash",
     {"get", "catalog.xml", "catalog///title"},
     "",
     2,
     "",
     BAD_PATH("catalog///title", 10, "unexpected '/' where a step should start")},
};

// Errors raised before a command does its work. The hint names 'kelp --help' while no valid
// command is known, and the command's own help once it is, as in the last row.
const ToolCase kToolCases[] = {
    {"NoCommand", {}, "", 2, "", "kelp: no command given\nTry 'kelp --help'.\n"},
    {"UnknownCommand", {"frob"}, "", 2, "", "kelp: unknown command 'frob'\nTry 'kelp --help'.\n"},
    {"UnknownOption", {"--frob"}, "", 2, "", "kelp: unknown option '--frob'\nTry 'kelp --help'.\n"},
    {"HelpForUnknownCommand",
     {"help", "frob"},
     "",
     2,
     "",
     "kelp: unknown command 'frob'\nTry 'kelp --help'.\n"},
    {"GetTakesNoOutputOption",
     {"get", "catalog.xml", "catalog", "-o", "x"},
     "",
     2,
     "",
     "kelp get: unknown option '-o'\nTry 'kelp get --help'.\n"},
};

// Replaces googletest's default numbering of parameters by the row's name. As a generic lambda it
// needs no mention of the parameter info type.
auto CaseName = [](const auto& row) { return std::string(row.param.name); };
// The prefix opens the full test name, as in Check/ToolCases.OutputAndStatus/GoodFile. It keeps
// apart rows that share a name across tables, such as BrokenFile under Check and Get, so each
// prefix must differ.
INSTANTIATE_TEST_SUITE_P(Check, ToolCases, ::testing::ValuesIn(kCheckCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Layout, ToolCases, ::testing::ValuesIn(kLayoutCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Get, ToolCases, ::testing::ValuesIn(kGetCases), CaseName);
// These rows fix the order in which predicates apply. //item[2] counts within each parent: shelf
// has two items and box one, so the single match is n="2". [@lang='en'][2] filters first and then
// counts, giving bk102, whereas [2][@lang='fr'] takes the second book first and then finds that it
// is not French.
INSTANTIATE_TEST_SUITE_P(Query, ToolCases, ::testing::ValuesIn(kQueryCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Tool, ToolCases, ::testing::ValuesIn(kToolCases), CaseName);

// ---- writing files ---------------------------------------------------------------------

using Output = ToolDir;

// Both commands write to the same name, so the second pass also shows that an existing file is
// replaced whole. This test covers the --output= spelling; the others use -o.
TEST_F(Output, PlainFileGetsTheLayoutAndStdoutNothing) {
  for (const char* command : {"format", "compact"}) {
    SCOPED_TRACE(command);
    ToolRun run = Run({command, "small.xml", "--output=out.xml"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Both arrays decay to const char* in the conditional, and the comparison is then made by
    // std::string, not by address.
    EXPECT_EQ(ReadPlain(Path("out.xml")),
              std::string(command) == "format" ? kSmallIndented : kSmallCompact);
    ExpectOnlyAdded({"out.xml"});
  }
}

TEST_F(Output, GzSuffixCompresses) {
  for (const char* command : {"format", "compact"}) {
    SCOPED_TRACE(command);
    ToolRun run = Run({command, "bom.xml", "-o", "out.xml.gz"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Looks at the raw bytes for the gzip signature, which proves that the file on disk is really
    // compressed.
    EXPECT_EQ(ReadPlain(Path("out.xml.gz")).substr(0, 2), "\x1f\x8b");
    EXPECT_EQ(ReadGz(Path("out.xml.gz")), kBomFile);  // the mark survives compression
    ExpectOnlyAdded({"out.xml.gz"});
  }
  // Repeats the check with the larger indented document; ASSERT stops here on failure because
  // there would be no valid file to read.
  ASSERT_EQ(Run({"format", "small.xml", "-o", "small-out.xml.gz"}).status, 0);
  EXPECT_EQ(ReadGz(Path("small-out.xml.gz")), kSmallIndented);
}

// The target holds known text beforehand. It must survive unchanged, so the tool may not truncate
// or replace it until the input has loaded.
TEST_F(Output, FailedLoadLeavesTheTargetAlone) {
  WritePlain(Path("out.xml"), "precious");
  ToolRun run = Run({"format", "broken.xml", "-o", "out.xml"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, BROKEN_REPORT("broken.xml"));
  EXPECT_EQ(ReadPlain(Path("out.xml")), "precious");
  ExpectOnlyAdded({"out.xml"});
}

// A directory at the target path cannot be replaced by a file, so the save fails at its end.
// "out.xml" is listed as added because the directory itself remains; anything more would be a
// leftover.
TEST_F(Output, FailedRenameRemovesTheTemporaryFile) {
  fs::create_directory(Path("out.xml"));
  ToolRun run = Run({"format", "small.xml", "-o", "out.xml"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelp: out.xml: Is a directory\n");
  ExpectOnlyAdded({"out.xml"});
}

// The tool does not create missing parent directories, and the message carries the target's name
// as given, not that of a temporary file.
TEST_F(Output, MissingDirectoryIsAnIoError) {
  ToolRun run = Run({"compact", "small.xml", "-o", "nowhere/out.xml"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelp: nowhere/out.xml: No such file or directory\n");
  ExpectOnlyAdded({});
}

// The old file's 0640 must outlast its replacement. A new file gets 0666 less the umask: with a
// umask of 022 that is 0644.
TEST_F(Output, ReplacedFileKeepsItsModeAndNewFileFollowsUmask) {
  WritePlain(Path("old.xml"), "x");
  ASSERT_EQ(chmod(Path("old.xml").c_str(), 0640), 0);
  ASSERT_EQ(Run({"format", "small.xml", "-o", "old.xml"}).status, 0);
  ASSERT_EQ(Run({"format", "small.xml", "-o", "new.xml"}).status, 0);
  // The umask can be read only by setting it, so it is set to 0 and restored at once. The tool
  // inherits the same mask through fork.
  mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(Path("old.xml").c_str(), &st), 0);
  // Masking with 07777 drops the file type bits and keeps the permission bits, including setuid,
  // setgid and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(stat(Path("new.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST_F(Output, InPlaceRewrite) {
  ToolRun run = Run({"format", "small.xml", "-o", "small.xml"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadPlain(Path("small.xml")), kSmallIndented);
  ExpectOnlyAdded({});
}

TEST_F(Output, FullStandardOutputIsAnIoError) {
  for (std::vector<std::string> args : {std::vector<std::string>{"format", "catalog.xml"},
                                        {"compact", "catalog.xml"},
                                        {"get", "catalog.xml", "catalog/@shop"},
                                        {"stats", "catalog.xml"},
                                        {"--help"}}) {
    SCOPED_TRACE(args[0]);
    ToolRun run = Run(args, "", "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kelp: <stdout>: No space left on device\n");
  }
}

// The library writes the reference in this process and the tool's output must equal it byte for
// byte. A change of the library's layout moves both sides together; the fixed bytes of
// kSmallIndented are what catches that.
TEST_F(Output, FormatIsTheLibrarysSave) {
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFile(Path("catalog.xml").c_str()));
  ASSERT_TRUE(doc.SaveFile(Path("saved.xml").c_str()));
  ToolRun run = Run({"format", "catalog.xml"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ReadPlain(Path("saved.xml")));
}

// ---- the bundled sample ----------------------------------------------------------------

TEST_F(Output, BundledSampleMatchesItsCompressedCopy) {
  // Checked on the raw bytes, so that a plain copy under the .gz name cannot pass.
  EXPECT_EQ(ReadPlain(Path("catalog.xml.gz")).substr(0, 2), "\x1f\x8b");
  // Ties the two bundled files together: whoever edits catalog.xml must compress it again.
  EXPECT_EQ(ReadGz(Path("catalog.xml.gz")), ReadPlain(Path("catalog.xml")));
  ToolRun plain = Run({"format", "catalog.xml"});
  ToolRun gz = Run({"format", "catalog.xml.gz"});
  EXPECT_EQ(gz.status, 0);
  EXPECT_EQ(gz.err, "");
  EXPECT_EQ(gz.out, plain.out);
  // rfind with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(gz.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!--", 0), 0u) << gz.out;
}

// ---- stats -----------------------------------------------------------------------------

using Stats = ToolDir;

// Everything but the timing lines, which vary; those are checked for their form.
void ExpectStats(const ToolRun& run, const std::string& counts) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  size_t timing = run.out.find("load time:");
  // Has to be ASSERT, since the position is used as a pointer offset below. It leaves this helper
  // only; the calling test goes on.
  ASSERT_NE(timing, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(0, timing), counts);
  // Negative start values make the range checks below fail if a number was never filled in.
  double ms = -1, rate = -1;
  char tail[32] = "";
  // Expects all three conversions. %31[^\n] leaves room in tail[32] for the terminator and stops
  // before the line break.
  ASSERT_EQ(sscanf(run.out.c_str() + timing, "load time: %lf ms\nthroughput: %lf %31[^\n]", &ms,
                   &rate, tail),
            3)
      << run.out;
  // A tiny file on a busy machine can round to 0.0 MB/s; only the form is stable.
  EXPECT_GE(ms, 0);
  EXPECT_GE(rate, 0);
  EXPECT_STREQ(tail, "MB/s");
  // The scan above stops short of the final line break, so it is checked separately.
  EXPECT_EQ(run.out.back(), '\n');
}

// Counts for small.xml: shelf, two items, box and its item make 5 elements, and owner, note and
// three n make 5 attributes. CDATA is counted apart from text, the DOCTYPE counts as unknown, and
// shelf/box/item gives depth 3.
const char kSmallCounts[] =
    "elements:      5\n"
    "attributes:    5\n"
    "text:          1\n"
    "cdata:         1\n"
    "comments:      1\n"
    "declarations:  1\n"
    "unknown:       1\n"
    "max depth:     3\n";

TEST_F(Stats, CountsEveryKind) {
  // 222 is the byte size of the small.xml fixture, so editing that file means updating the three
  // stats tests too.
  ExpectStats(Run({"stats", "small.xml"}),
              "file:          small.xml\ninput size:    222 bytes\n" + std::string(kSmallCounts));
}

TEST_F(Stats, GzipReportsBothSizes) {
  // The compressed size is read from the file because it depends on the compressor, while the
  // uncompressed size stays fixed at 222.
  std::string size = std::to_string(fs::file_size(Path("small.xml.gz")));
  ExpectStats(Run({"stats", "small.xml.gz"}),
              "file:          small.xml.gz\ninput size:    " + size +
                  " bytes (222 uncompressed)\n" + kSmallCounts);
}

// No file size can be looked up by name here, yet the report must still give the 222 bytes.
TEST_F(Stats, Stdin) {
  ExpectStats(Run({"stats", "-"}, "small.xml"),
              "file:          <stdin>\ninput size:    222 bytes\n" + std::string(kSmallCounts));
}

// Standard output must stay empty: no heading or partial counts may appear before the load has
// succeeded.
TEST_F(Stats, BrokenFile) {
  ToolRun run = Run({"stats", "broken.xml"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, BROKEN_REPORT("broken.xml"));
}

// ---- help and version ------------------------------------------------------------------

using Help = ToolDir;

// The expected text is built from the version macros, so a new version needs no edit here.
TEST_F(Help, Version) {
  ToolRun run = Run({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "kelp " + std::to_string(KELP_VERSION_MAJOR) + "." +
                         std::to_string(KELP_VERSION_MINOR) + "." +
                         std::to_string(KELP_VERSION_PATCH) + "\n");
}

TEST_F(Help, ToolHelpListsEveryCommand) {
  for (const char* flag : {"--help", "-h", "help"}) {
    ToolRun run = Run({flag});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.compare(0, 30, "Usage: kelp COMMAND [ARGUMENTS"), 0) << run.out;
    for (const char* command :
         {"check [--strict] FILE...", "format FILE [-o OUT]",
          "compact [--keep-space] FILE [-o OUT]",
          "get [--all | --count] [-n] [-N P=URI]... FILE PATH", "stats FILE",
          "edit [-N P=URI]... [--compact | --keep-space] [--inplace | -o OUT] FILE OPERATION..."})
      EXPECT_NE(run.out.find(std::string("\n  ") + command), std::string::npos) << command;
  }
}

TEST_F(Help, EachCommandHasItsOwnHelp) {
  const std::vector<std::string> usages = {
      "check [--strict] FILE...",
      "format FILE [-o OUT]",
      "compact [--keep-space] FILE [-o OUT]",
      "get [--all | --count] [-n] [-N P=URI]... FILE PATH",
      "stats FILE",
      "edit [-N P=URI]... [--compact | --keep-space] [--inplace | -o OUT] FILE OPERATION..."};
  for (const std::string& usage : usages) {
    std::string command = usage.substr(0, usage.find(' '));
    // Help wins over everything else on the line, even a missing file.
    for (const std::vector<std::string>& args : {std::vector<std::string>{command, "--help"},
                                                 {command, "missing.xml", "-h"},
                                                 {"help", command}}) {
      ToolRun run = Run(args);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out.compare(0, 13 + usage.size(), "Usage: kelp " + usage + "\n"), 0) << run.out;
      EXPECT_EQ(run.out.find("-o, --output") != std::string::npos,
                usage.find("-o OUT") != std::string::npos)
          << run.out;
    }
  }
}

}  // namespace
