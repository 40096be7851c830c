// kelp check end to end on small documents written for each row: what a failed load
// reports after the library's message, and what --strict adds for documents the library
// loads. Reports and exit statuses are compared exactly.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_io.h"
#include "support/temp_dir.h"
#include "tool/run_tool.h"

using kelp_test::WriteGz;
using kelp_test::WritePlain;

namespace {

// The common fixture: gtest builds a new one for each test, so a test starts in an empty directory
// of its own and its files go away with tmp_. The tests write through Path and then give the tool
// bare names such as in.xml, which is how the names appear at the start of the expected reports.
class ScratchDir : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return tmp_.Path(name); }
  // `input` is the name of a file in the directory and not the text itself. When it is empty, an
  // empty string goes on to RunTool; Path("") would instead give the directory's path with a slash
  // after it.
  ToolRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return RunTool(args, tmp_.path(), input.empty() ? "" : Path(input));
  }

  kelp_test::TempDir tmp_;
};

// ---- what a failed load reports -------------------------------------------------------

struct BrokenCase {
  // Becomes the last part of the gtest name, so it must be unique within its table and made of
  // letters, digits and underscores.
  const char* name;
  std::string xml;
  std::string report;  // after "in.xml:" (or "<stdin>:" when read from standard input)
};

// gtest finds this overload through the argument's namespace and uses it to show a row in failure
// messages. Without it a row would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class Broken : public ScratchDir, public ::testing::WithParamInterface<BrokenCase> {};

// The whole of standard error is compared, so an additional line or a missing caret fails the row
// as a wrong message does. Standard output must stay empty even when the load fails.
TEST_P(Broken, SaysWhatTheTextShows) {
  const BrokenCase& c = GetParam();
  WritePlain(Path("in.xml"), c.xml);
  ToolRun run = Run({"check", "in.xml"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "in.xml:" + c.report);
  EXPECT_EQ(run.status, 1);
}

// A report is the position, the library's message, sometimes a sentence on what the text shows,
// then the line and a caret. In the first row the tab fills columns 1 to 4, so <b> opens at 5, x
// stands at 8 and </c> is reported at 9. The caret line repeats the tab as a tab, so the caret
// lines up at whatever width a terminal gives it. The last row expects the library's message
// alone, with no added sentence.
const BrokenCase kBroken[] = {
    {"EndTagOfAnotherElement", "<a>\n\t<b>x</c>\n</a>",
     "2:9: error: Error reading end tag. The end tag </c> does not match <b>, opened at 2:5.\n"
     "\t<b>x</c>\n\t    ^\n"},
    {"EndTagAfterClosedSibling", "<a><b></b><c></b></a>",
     "1:14: error: Error reading end tag. The end tag </b> does not match <c>, opened at "
     "1:11.\n<a><b></b><c></b></a>\n             ^\n"},
    {"TagsInCommentsCDataAndValuesDoNotCount", "<a t='<b>'><!-- <b> --><![CDATA[<b>]]></c>",
     "1:39: error: Error reading end tag. The end tag </c> does not match <a>, opened at "
     "1:1.\n<a t='<b>'><!-- <b> --><![CDATA[<b>]]></c>\n"
     "                                      ^\n"},
    {"EndsInText", "<a>\n  <b>text",
     "2:10: error: Error reading Element value. The input ends inside <b>, opened at 2:3.\n"
     "  <b>text\n         ^\n"},
    {"EndsAfterChild", "<a><b/>",
     "1:8: error: Error reading Element value. The input ends inside <a>, opened at 1:1.\n"
     "<a><b/>\n       ^\n"},
    {"EndsInWhiteSpace", "<a>\n\t",
     "2:5: error: Error reading Element value. The input ends inside <a>, opened at 1:1.\n"
     "\t\n\t^\n"},
    {"EndsInComment", "<a>\n<!-- x",
     "2:1: error: Error parsing Comment. The input ends inside this comment, in <a>.\n"
     "<!-- x\n^\n"},
    {"EndsInCdataAtTheTop", "<a/>\n<![CDATA[x",
     "2:1: error: Error parsing CDATA. The input ends inside this CDATA section.\n"
     "<![CDATA[x\n^\n"},
    {"EndsInProcessingInstruction", "<a><b/><?pi x",
     "1:8: error: Error parsing Unknown. The input ends inside this processing instruction, "
     "in <a>.\n<a><b/><?pi x\n       ^\n"},
    {"EndsInDeclaration", "<?xml version='1.0'",
     "1:1: error: Error parsing Declaration. The input ends inside this XML declaration.\n"
     "<?xml version='1.0'\n^\n"},
    {"RepeatedAttribute", "<a x='1' y='2' x='3'/>",
     "1:16: error: Error reading Attributes. The attribute x is repeated in <a>.\n"
     "<a x='1' y='2' x='3'/>\n               ^\n"},
    {"RepeatedAttributeNested", "<r>\n  <a x='1' x='3'/></r>",
     "2:12: error: Error reading Attributes. The attribute x is repeated in <a>.\n"
     "  <a x='1' x='3'/></r>\n           ^\n"},
    {"TopLevelTextIsNoFault", "<?xml version=\"1.0\"?>\nx<a>data</a>\n<b><!-- c",
     "3:4: error: Error parsing Comment. The input ends inside this comment, in <b>.\n"
     "<b><!-- c\n   ^\n"},
    {"BrokenAttributeIsNoRepeat", "<a x='1' y='2/>",
     "1:10: error: Error parsing Element.\n<a x='1' y='2/>\n         ^\n"},
};

// The lambda names a case after its row, so a failure reads
// Check/Broken.SaysWhatTheTextShows/EndsInText and not a bare index. Reordering the table then
// leaves the names as they were.
INSTANTIATE_TEST_SUITE_P(Check, Broken, ::testing::ValuesIn(kBroken),
                         [](const auto& row) { return std::string(row.param.name); });

using CheckRuns = ScratchDir;

// A lone hyphen stands for standard input, and the report then begins with <stdin> in place of a
// file name. The text ends after a tab on row 2, which fills columns 1 to 4, so the end of the
// input is reported at column 5.
TEST_F(CheckRuns, StandardInputThatEndsInsideAnElement) {
  WritePlain(Path("cut.xml"), "<a>\n\t");
  ToolRun run = Run({"check", "-"}, "cut.xml");
  EXPECT_EQ(run.err,
            "<stdin>:2:5: error: Error reading Element value. The input ends inside <a>, "
            "opened at 1:1.\n\t\n\t^\n");
  EXPECT_EQ(run.status, 1);
}

// ---- long lines: a short excerpt around the column --------------------------------------

std::string Repeat(const std::string& piece, size_t n) {
  // std::string's own fill constructor repeats a single char. This repeats a whole piece, so the
  // two bytes of a UTF-8 character stay together; n of 0 gives an empty string.
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

struct LongLineCase {
  const char* name;
  std::string xml;    // one line
  std::string where;  // "ROW:COL: error: MESSAGE" as the report begins
  std::string shown;  // the excerpt of the line
  std::string caret;  // the line under it
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

class LongLine : public ScratchDir, public ::testing::WithParamInterface<LongLineCase> {};

// 200 bytes of the line at most, cut where it goes on with "...", and the caret still
// under the character at fault.
const LongLineCase kLongLines[] = {
    {"FaultNearTheEnd", "<a>" + std::string(300, 'x') + "</b></a>",
     "1:304: error: Error reading end tag.", "..." + std::string(192, 'x') + "</b></a>",
     std::string(3 + 192, ' ') + "^"},
    {"FaultInTheMiddle", "<a>" + std::string(100, 'x') + "</b>" + std::string(400, 'y') + "</a>",
     "1:104: error: Error reading end tag.",
     "..." + std::string(66, 'x') + "</b>" + std::string(130, 'y') + "...",
     std::string(3 + 66, ' ') + "^"},
    {"FaultNearTheStart", "<a></b>" + std::string(400, 'y') + "</a>",
     "1:4: error: Error reading end tag.", "<a></b>" + std::string(193, 'y') + "...", "   ^"},
    {"CutBetweenCharacters", "<a>x" + Repeat("\xC3\xA9", 150) + "</b></a>z",
     "1:155: error: Error reading end tag.", "..." + Repeat("\xC3\xA9", 95) + "</b></a>z",
     std::string(3 + 95, ' ') + "^"},
    {"TabsKept", "<a>\t" + std::string(300, 'x') + "\t</b></a>",
     "1:309: error: Error reading end tag.", "..." + std::string(191, 'x') + "\t</b></a>",
     std::string(3 + 191, ' ') + "\t^"},
    {"InputEndsOnTheLine", "<a>" + std::string(1000, 'x'),
     "1:1004: error: Error reading Element value.", "..." + std::string(200, 'x'),
     std::string(3 + 200, ' ') + "^"},
};

// How the excerpts add up: in FaultInTheMiddle 66 + 4 + 130 bytes make 200, with 66 before the
// fault. In FaultNearTheEnd the line's last 200 bytes are shown, 192 of x and the 8 of the two end
// tags. In CutBetweenCharacters a window of 200 would begin on the second byte of a character, so
// it starts one byte later and holds 190 + 9 = 199. The caret's indent counts characters there, 95
// for those 190 bytes, plus 3 for the leading dots.
TEST_P(LongLine, ShowsAShortExcerptAroundTheColumn) {
  const LongLineCase& c = GetParam();
  WritePlain(Path("in.xml"), c.xml);
  // Read as UTF-8, so that a column counts characters.
  ToolRun run = Run({"check", "--encoding", "utf8", "in.xml"});
  EXPECT_EQ(run.status, 1);
  // 7 is the length of "in.xml:". The comparison covers that prefix, the position and the message;
  // what follows on the first line is left open, so these rows do not depend on the added
  // sentence.
  ASSERT_EQ(run.err.compare(0, 7 + c.where.size(), "in.xml:" + c.where), 0) << run.err;
  size_t line = run.err.find('\n');
  // Has to stop the test: with npos, line + 1 wraps round to 0 and the next check would compare
  // the whole report with the excerpt.
  ASSERT_NE(line, std::string::npos);
  // Everything after the first line must be the excerpt and the caret line, so dots or bytes
  // beyond the expected ones fail here.
  EXPECT_EQ(run.err.substr(line + 1), c.shown + "\n" + c.caret + "\n");
}

INSTANTIATE_TEST_SUITE_P(Check, LongLine, ::testing::ValuesIn(kLongLines),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CheckRuns, AOneLineFileOfManyMegabytesWritesAShortReport) {
  // 32u << 20 is 33,554,432, so the fault lies behind 32 MiB of text on a single row.
  std::string xml = "<a>" + std::string(32u << 20, 'x') + "</b></a>";
  WritePlain(Path("wide.xml"), xml);
  ToolRun run = Run({"check", "wide.xml"});
  EXPECT_EQ(run.status, 1);
  // A bound and not an exact text: the row checks that the report does not grow with the line,
  // while the LongLine cases check what it says.
  EXPECT_LT(run.err.size(), 1000u);
}

// ---- check --strict --------------------------------------------------------------------

struct StrictCase {
  const char* name;
  std::string xml;
  std::string report;  // what --strict adds on standard error, after "in.xml:"; empty: none
};

void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class Strict : public ScratchDir, public ::testing::WithParamInterface<StrictCase> {};

// Each document is checked twice. The first run must pass in silence, which shows that the library
// loads the text, so that whatever the second run reports comes from --strict. A row whose
// document the library itself refuses belongs in kBroken, as it would fail at the first run.
TEST_P(Strict, ReportsWhatTheLibraryLetsPass) {
  const StrictCase& c = GetParam();
  WritePlain(Path("in.xml"), c.xml);
  ToolRun lenient = Run({"check", "in.xml"});
  EXPECT_EQ(lenient.err, "");
  EXPECT_EQ(lenient.status, 0);
  ToolRun strict = Run({"check", "--strict", "in.xml"});
  EXPECT_EQ(strict.out, "");
  // An empty report means a document without faults: nothing at all is expected, not even the file
  // name, and the status is 0. That lets one test body serve both kFaults and kWellFormed.
  EXPECT_EQ(strict.err, c.report.empty() ? "" : "in.xml:" + c.report);
  EXPECT_EQ(strict.status, c.report.empty() ? 0 : 1);
}

// Some literals are split after \x97 because a hex escape takes in every hex digit that follows,
// and the b of the name is one. A fault inside an entity is placed at the reference in the
// document: in EntityRecursion that is &x; at column 53, after 49 characters of DOCTYPE and the 3
// of <a>, and the message names the entities passed on the way. In BomWithOtherEncoding the
// byte-order mark is neither shown nor counted, so the opening quote of the encoding is at column
// 30.
const StrictCase kFaults[] = {
    // The faults users meet first.
    {"SecondRoot", "<a/><b/>", "1:5: error: a second root element\n<a/><b/>\n    ^\n"},
    {"TextAfterRoot", "<a/>\nx\n", "2:1: error: text after the root element\nx\n^\n"},
    {"UnquotedValue", "<a b=1/>",
     "1:6: error: the value of attribute 'b' is not quoted\n<a b=1/>\n     ^\n"},
    {"NameStartsWithDigit", "<1a/>", "1:2: error: '1a' is not an XML name\n<1a/>\n ^\n"},
    {"NameWithBadCharacter",
     "<a\xC3\x97"
     "b/>",
     "1:2: error: 'a\xC3\x97"
     "b' is not an XML name\n<a\xC3\x97"
     "b/>\n ^\n"},
    {"BareAmpersand", "<a>x & y</a>",
     "1:6: error: '&' begins no reference (write a literal '&' as &amp;)\n<a>x & y</a>\n"
     "     ^\n"},
    {"AmpersandInAttribute", "<a x='1&2'/>",
     "1:8: error: '&' begins no reference (write a literal '&' as &amp;)\n<a x='1&2'/>\n"
     "       ^\n"},
    {"BadUtf8", "<a>\xC3\x28</a>",
     "1:4: error: invalid UTF-8: unexpected byte 0xC3\n<a>\xC3(</a>\n   ^\n"},
    {"OverlongUtf8", "<a>\xC0\xBC</a>",
     "1:4: error: invalid UTF-8: unexpected byte 0xC0\n<a>\xC0\xBC</a>\n   ^\n"},
    {"ControlCharacter", "<a>\x01</a>",
     "1:4: error: character U+0001 is not allowed in XML\n<a>\x01</a>\n   ^\n"},
    {"ReferenceToForbiddenCharacter", "<a>&#1;</a>",
     "1:4: error: '&#1;' refers to a character XML does not allow\n<a>&#1;</a>\n   ^\n"},
    {"LoneDeclaration", "<?xml version='1.0'?>\n", "2:1: error: no root element\n\n^\n"},
    {"DoubleHyphenInComment", "<a><!-- a -- b --></a>",
     "1:11: error: '--' inside a comment\n<a><!-- a -- b --></a>\n          ^\n"},
    {"DeclarationNotAtStart", "\n<?xml version='1.0'?><a/>",
     "2:1: error: an XML declaration is allowed only at the very start\n"
     "<?xml version='1.0'?><a/>\n^\n"},
    {"UndeclaredEntity", "<a>&nbsp;</a>",
     "1:4: error: entity 'nbsp' is not declared\n<a>&nbsp;</a>\n   ^\n"},
    {"EndOfCDataInText", "<a>]]></a>",
     "1:4: error: ']]>' in text (write it as ]]&gt;)\n<a>]]></a>\n   ^\n"},
    {"LessThanInAttribute", "<a x='<'/>",
     "1:7: error: '<' inside an attribute value (write it as &lt;)\n<a x='<'/>\n      ^\n"},
    {"BadVersion", "<?xml version='2.0'?><a/>",
     "1:15: error: version '2.0' is not of the form 1.x\n<?xml version='2.0'?><a/>\n"
     "              ^\n"},
    {"ReservedTarget", "<a><?XML x?></a>",
     "1:4: error: processing instruction target 'XML' is reserved\n<a><?XML x?></a>\n   ^\n"},
    {"MissingSpaceBetweenAttributes", "<a x='1'y='2'/>",
     "1:9: error: white space expected before an attribute, found 'y'\n<a x='1'y='2'/>\n"
     "        ^\n"},
    {"DoctypeAfterRoot", "<a/><!DOCTYPE a>",
     "1:5: error: a DOCTYPE after the root element\n<a/><!DOCTYPE a>\n    ^\n"},
    // Positions: a tab moves to the next stop of 4 and a UTF-8 character is one column.
    {"ColumnsAfterTabAndUtf8", "<a>\t\xC3\xA9&</a>",
     "1:6: error: '&' begins no reference (write a literal '&' as &amp;)\n"
     "<a>\t\xC3\xA9&</a>\n   \t ^\n"},
    {"RowsAfterCrLf", "<a>\r\n\r\n&</a>",
     "3:1: error: '&' begins no reference (write a literal '&' as &amp;)\n&</a>\n^\n"},
    // The internal subset and the entities it declares.
    {"EntityRecursion", "<!DOCTYPE a [<!ENTITY x '&y;'><!ENTITY y '&x;'>]><a>&x;</a>",
     "1:53: error: in entity 'x': in entity 'y': entity 'x' refers to itself\n"
     "<!DOCTYPE a [<!ENTITY x '&y;'><!ENTITY y '&x;'>]><a>&x;</a>\n"
     "                                                    ^\n"},
    {"LessThanThroughEntityInAttribute", "<!DOCTYPE a [<!ENTITY x '&#60;'>]><a v='&x;'/>",
     "1:41: error: in entity 'x': '<' inside an attribute value\n"
     "<!DOCTYPE a [<!ENTITY x '&#60;'>]><a v='&x;'/>\n"
     "                                        ^\n"},
    {"UnbalancedEntity", "<!DOCTYPE a [<!ENTITY x '<b>'>]><a>&x;</a>",
     "1:36: error: in entity 'x': element 'b' is not closed inside the entity\n"
     "<!DOCTYPE a [<!ENTITY x '<b>'>]><a>&x;</a>\n"
     "                                   ^\n"},
    {"UnparsedEntityInContent",
     "<!DOCTYPE a [<!NOTATION n SYSTEM 'n'><!ENTITY x SYSTEM 'x' NDATA n>]><a>&x;</a>",
     "1:73: error: '&x;' refers to an unparsed entity\n"
     "<!DOCTYPE a [<!NOTATION n SYSTEM 'n'><!ENTITY x SYSTEM 'x' NDATA n>]><a>&x;</a>\n"
     "                                                                        ^\n"},
    {"ExternalEntityInAttribute", "<!DOCTYPE a [<!ENTITY x SYSTEM 'x.xml'>]><a v='&x;'/>",
     "1:48: error: '&x;' in an attribute value refers to an external entity\n"
     "<!DOCTYPE a [<!ENTITY x SYSTEM 'x.xml'>]><a v='&x;'/>\n"
     "                                               ^\n"},
    {"ParameterReferenceInsideDeclaration",
     "<!DOCTYPE a [<!ENTITY % p 'EMPTY'><!ELEMENT a %p;>]><a/>",
     "1:47: error: EMPTY, ANY or '(' expected, found '%'\n"
     "<!DOCTYPE a [<!ENTITY % p 'EMPTY'><!ELEMENT a %p;>]><a/>\n"
     "                                              ^\n"},
    {"ConditionalSectionInInternalSubset", "<!DOCTYPE a [<![INCLUDE[]]>]><a/>",
     "1:14: error: a conditional section is allowed only in an external subset\n"
     "<!DOCTYPE a [<![INCLUDE[]]>]><a/>\n"
     "             ^\n"},
    {"BadContentModel", "<!DOCTYPE a [<!ELEMENT a (b,c|d)>]><a/>",
     "1:30: error: ',' and '|' mixed in one group of the content model\n"
     "<!DOCTYPE a [<!ELEMENT a (b,c|d)>]><a/>\n"
     "                             ^\n"},
    {"EntityInDefaultDeclaredLater", "<!DOCTYPE a [<!ATTLIST a v CDATA '&x;'><!ENTITY x 'y'>]><a/>",
     "1:35: error: entity 'x' is not declared\n"
     "<!DOCTYPE a [<!ATTLIST a v CDATA '&x;'><!ENTITY x 'y'>]><a/>\n"
     "                                  ^\n"},
    {"StandaloneMakesUndeclaredAnError",
     "<?xml version='1.0' standalone='yes'?><!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>",
     "1:69: error: entity 'e' is not declared\n"
     "<?xml version='1.0' standalone='yes'?><!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>\n"
     "                                                                    ^\n"},
    {"BomWithOtherEncoding", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
     "1:30: error: the text begins with a UTF-8 byte-order mark but is declared 'ISO-8859-1'\n"
     "<?xml version='1.0' encoding='ISO-8859-1'?><a/>\n"
     "                             ^\n"},
};

// These guard against reporting too much. In DeclaredEntityWithMarkup, &#38;#60; becomes &#60;
// when the entity is declared, so the attribute later holds a reference to '<' and not the
// character itself; a plain &#60; in the declaration gives the fault
// LessThanThroughEntityInAttribute in kFaults. An undeclared &e; passes where an external subset
// or an external parameter entity might declare it, whereas standalone='yes' in kFaults takes that
// excuse away.
const StrictCase kWellFormed[] = {
    {"Plain", "<?xml version='1.0' encoding='UTF-8'?>\n<a x='1'>t<b/><!--c--><?p d?></a>\n", ""},
    {"ByteOrderMark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", ""},
    {"PredefinedAndCharacterReferences", "<a x='&lt;&#x41;'>&amp;&#65;&quot;</a>", ""},
    {"DeclaredEntityWithMarkup",
     "<!DOCTYPE a [<!ENTITY x '<b c=\"&#38;#60;\">t</b>'>]><a>&x;&x;</a>", ""},
    {"CharacterReferenceMakesTheMarkup", "<!DOCTYPE a [<!ENTITY x '&#60;b/>'>]><a>&x;</a>", ""},
    {"ExternalSubsetMayDeclareEntities", "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>", ""},
    {"ParameterEntityMayDeclareEntities",
     "<!DOCTYPE a [<!ENTITY % p SYSTEM 'p.ent'>%p;]><a>&e;</a>", ""},
    {"InternalParameterEntity", "<!DOCTYPE a [<!ENTITY % p '<!ENTITY e \"v\">'>%p;]><a>&e;</a>",
     ""},
    {"FullInternalSubset",
     "<!DOCTYPE a PUBLIC '-//K//DTD a//EN' 'a.dtd' [\n"
     "  <!ELEMENT a (b|c)*>\n  <!ELEMENT b (#PCDATA|c)*>\n  <!ELEMENT c ((b,c?)+|EMPTY2)>\n"
     "  <!ATTLIST a id ID #REQUIRED k (x|y) 'x' n NOTATION (g) #IMPLIED f CDATA #FIXED 'v'>\n"
     "  <!NOTATION g PUBLIC 'gif'>\n  <!-- c --><?p x?>\n]>\n<a id='i'/>",
     ""},
    {"Latin1BytesAreCharacters", "<?xml version='1.0' encoding='ISO-8859-1'?><a\xE9>\xE9</a\xE9>",
     ""},
    {"CDataHoldsMarkup", "<a><![CDATA[<&]]]></a>", ""},
};

// A generic lambda, because it serves rows of both StrictCase and StrictEncodingCase; it needs
// nothing from them but a name.
auto CaseName = [](const auto& row) { return std::string(row.param.name); };
// The same tests run over two tables. The prefixes Faults and WellFormed keep their names apart,
// so a row's name has to be unique only within its own table.
INSTANTIATE_TEST_SUITE_P(Faults, Strict, ::testing::ValuesIn(kFaults), CaseName);
INSTANTIATE_TEST_SUITE_P(WellFormed, Strict, ::testing::ValuesIn(kWellFormed), CaseName);

// --encoding tells the strict scan how to read the bytes from 0x80 up, as it tells the
// library: utf8 and legacy hold whatever the declaration names.
struct StrictEncodingCase {
  const char* name;
  // Passed unchanged as the value of --encoding, in both runs of the test.
  const char* encoding;
  std::string xml;
  std::string report;  // as in StrictCase
};

void PrintTo(const StrictEncodingCase& c, std::ostream* os) { *os << c.name; }

// The byte 0xE9 is a letter in ISO-8859-1. In UTF-8 it opens a three-byte sequence, which the '<'
// after it cannot continue, so the same text is good or bad depending on how it is read.
const char kLatin1Text[] = "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>caf\xE9</a>\n";
// With no declaration to go by, auto treats this as UTF-8 and the byte is a fault at column 7,
// after <a> and three letters. Under legacy it passes.
const char kBadUtf8Text[] = "<a>caf\xE9</a>\n";

// The rows cross what a document declares with what the option says. kLatin1Text fails under utf8
// although its declaration fits its bytes, and passes under auto and legacy. The last row turns
// that round: 0xFF occurs nowhere in UTF-8, yet legacy accepts it in a document declared UTF-8.
const StrictEncodingCase kStrictEncodings[] = {
    {"DeclaredSingleByteReadAsUtf8", "utf8", kLatin1Text,
     "2:7: error: invalid UTF-8: unexpected byte 0xE9\n<a>caf\xE9</a>\n      ^\n"},
    {"DeclaredSingleByteNameReadAsUtf8", "utf8",
     "<?xml version='1.0' encoding='ISO-8859-1'?><a\xE9/>",
     "1:46: error: invalid UTF-8: unexpected byte 0xE9\n"
     "<?xml version='1.0' encoding='ISO-8859-1'?><a\xE9/>\n"
     "                                             ^\n"},
    {"DeclaredSingleByteByDeclaration", "auto", kLatin1Text, ""},
    {"DeclaredSingleByteAsSingleBytes", "legacy", kLatin1Text, ""},
    {"UndeclaredIsUtf8ByDefault", "auto", kBadUtf8Text,
     "1:7: error: invalid UTF-8: unexpected byte 0xE9\n<a>caf\xE9</a>\n      ^\n"},
    {"UndeclaredAsSingleBytes", "legacy", kBadUtf8Text, ""},
    {"DeclaredUtf8AsSingleBytes", "legacy", "<?xml version='1.0' encoding='UTF-8'?><a>\xFF</a>",
     ""},
};

class StrictEncoding : public ScratchDir,
                       public ::testing::WithParamInterface<StrictEncodingCase> {};

TEST_P(StrictEncoding, ReadsTheBytesAsTheLibraryIsTold) {
  const StrictEncodingCase& c = GetParam();
  WritePlain(Path("in.xml"), c.xml);
  // The plain run gets the same --encoding as the strict one, so the two differ in --strict alone.
  // It must succeed even for the rows with invalid UTF-8, which shows that the library loads those
  // bytes.
  ToolRun lenient = Run({"check", "--encoding", c.encoding, "in.xml"});
  EXPECT_EQ(lenient.err, "");
  EXPECT_EQ(lenient.status, 0);
  ToolRun strict = Run({"check", "--strict", "--encoding", c.encoding, "in.xml"});
  EXPECT_EQ(strict.out, "");
  EXPECT_EQ(strict.err, c.report.empty() ? "" : "in.xml:" + c.report);
  EXPECT_EQ(strict.status, c.report.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Check, StrictEncoding, ::testing::ValuesIn(kStrictEncodings), CaseName);

using StrictRuns = ScratchDir;

// One document read from standard input and from a gzip file. The strict report must give
// positions and an excerpt of the decompressed text, so a single expected string serves both runs
// and only the name before it differs.
TEST_F(StrictRuns, ReadsStandardInputAndGzip) {
  WritePlain(Path("two.xml"), "<a/><b/>");
  WriteGz(Path("two.xml.gz"), "<a/><b/>");
  // Column 5 is the first after the four characters of <a/>.
  const std::string report = ":1:5: error: a second root element\n<a/><b/>\n    ^\n";
  ToolRun in = Run({"check", "--strict", "-"}, "two.xml");
  EXPECT_EQ(in.err, "<stdin>" + report);
  EXPECT_EQ(in.status, 1);
  ToolRun gz = Run({"check", "--strict", "two.xml.gz"});
  EXPECT_EQ(gz.err, "two.xml.gz" + report);
  EXPECT_EQ(gz.status, 1);
}

TEST_F(StrictRuns, TheLibrarysOwnErrorComesFirstAndEveryFileIsChecked) {
  WritePlain(Path("good.xml"), "<a/>");
  WritePlain(Path("two.xml"), "<a/><b/>");
  WritePlain(Path("broken.xml"), "<a></b>");
  // The file that fails to load comes first, so the run must go on past it to reach the others.
  // The reports follow the order of the arguments, good.xml adds nothing between them, and one
  // faulty file is enough for a status of 1.
  ToolRun run = Run({"check", "--strict", "broken.xml", "good.xml", "two.xml"});
  // broken.xml is expected to give the library's error and no strict report after it.
  EXPECT_EQ(run.err,
            "broken.xml:1:4: error: Error reading end tag. The end tag </b> does not match <a>, "
            "opened at 1:1.\n<a></b>\n   ^\n"
            "two.xml:1:5: error: a second root element\n<a/><b/>\n    ^\n");
  EXPECT_EQ(run.status, 1);
}

// Hostile shapes stay linear and off the C stack: each entity of a chain in which every
// one uses the one before twice is checked once (2^60 expansions otherwise), and a
// content model nested 100,000 deep is read with a stack on the heap.
TEST_F(StrictRuns, EntityChainsAndDeepContentModelsAreCheap) {
  std::string xml = "<!DOCTYPE a [<!ENTITY e0 'x'>";
  for (int i = 1; i <= 60; ++i) {
    // For i = 1 the value is &e0;&e0;, two copies of x once expanded; e2 gives four, and the count
    // doubles at each step up to e60.
    std::string previous = "&e" + std::to_string(i - 1) + ";";
    xml += "<!ENTITY e" + std::to_string(i) + " '" + previous + previous + "'>";
  }
  // Redundant parentheses are allowed in a content model, as in ((b)), so this declaration is
  // correct however deep it goes. A reader that called itself for each level would need 100,000
  // frames here.
  xml += "<!ELEMENT a " + std::string(100000, '(') + "b" + std::string(100000, ')') + ">";
  // The content refers to e60 alone, so the rest of the chain is reached through it.
  xml += "]><a>&e60;</a>";
  WritePlain(Path("deep.xml"), xml);
  ToolRun run = Run({"check", "--strict", "deep.xml"});
  // The document is well-formed, so silence is the right result. No time is measured: a scan that
  // expanded the chain in full would never get this far.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
