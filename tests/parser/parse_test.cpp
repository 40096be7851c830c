// Document parses: the tree each accepted text gives, the error and position each
// rejected text records, and the texts whose parse ends early without an error.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "parser/accepts.h"
#include "support/errors.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;
using kelp_test::HasError;

using kelp_test::Accepts;
using kelp_test::GoodInput;

// The error flag and the tree are checked with EXPECT, so a row that goes wrong shows both its
// message and its dumped tree in one run.
TEST_P(Accepts, WithTreeAndStopPosition) {
  const GoodInput& c = GetParam();
  KelpDocument doc;
  const char* stop = doc.Parse(c.xml);
  EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
  EXPECT_EQ(DumpNode(&doc), c.tree);
  // A rejected text makes Parse give null, an accepted one a pointer into c.xml. The row's rest is
  // compared with what follows that pointer, and an empty rest means the parse ran up to the
  // terminator.
  ASSERT_NE(stop, nullptr);
  EXPECT_STREQ(stop, c.rest);
}

// In the expected trees E is an element, T text, D CDATA, C a comment, U an unknown tag and X a
// declaration with its version, encoding and standalone values; square brackets hold attributes
// and braces hold children. Quoted values are decoded and unquoted ones are taken raw:
// x='a&lt;b&#65;' ends in a decoded A, while x=a&lt;b keeps its reference as written.
// UnquotedVersionTakesQuestionMark follows from the same kind of reading: the value runs on to the
// closing bracket, so the question mark becomes part of it and the version is 1.0?.
const GoodInput kGoodInputs[] = {
    {"EmptyElement", "<a/>", "E(a)", ""},
    {"EmptyElementWithSpace", "<a />", "E(a)", ""},
    {"EmptyElementWithLineBreak", "<a\n/>", "E(a)", ""},
    {"EndTag", "<a></a>", "E(a)", ""},
    {"BlankContent", "<a> \n </a>", "E(a)", ""},
    {"TrailingBlanks", "<a/>  \n", "E(a)", ""},
    {"TwoTopLevelElements", "<a/><b/>", "E(a) E(b)", ""},
    {"TrailingTextKept", "<a/> tail ", "E(a) T'tail'", ""},
    {"TextBeforeMarkupKept", "text<a/>", "T'text' E(a)", ""},
    {"StrayEndTagIsUnknown", "<a/></a>", "E(a) U'/a'", ""},
    {"NameCharacters", "<_a:b.c-d1/>", "E(_a:b.c-d1)", ""},
    {"Attributes", "<a x='1' y=\"2\"/>", "E(a)[x=1,y=2]", ""},
    {"AttributeNoSpaceBetween", "<a x='1'y='2'/>", "E(a)[x=1,y=2]", ""},
    {"SpacesAroundEquals", "<a x = '1'/>", "E(a)[x=1]", ""},
    {"QuoteInApostrophes", "<a x='say \"hi\"'/>", "E(a)[x=say \"hi\"]", ""},
    {"ApostropheInQuotes", "<a x=\"it's\"/>", "E(a)[x=it's]", ""},
    {"QuotedValueKeepsSpaces", "<a x=' a  b '/>", "E(a)[x= a  b ]", ""},
    {"QuotedValueDecodes", "<a x='a&lt;b&#65;'/>", "E(a)[x=a<bA]", ""},
    {"EmptyQuotedValue", "<a x=''/>", "E(a)[x=]", ""},
    {"UnquotedValue", "<a x=1/>", "E(a)[x=1]", ""},
    {"UnquotedValueIsRaw", "<a x=a&lt;b/>", "E(a)[x=a&lt;b]", ""},
    {"UnquotedValueStopsAtSpace", "<a x=1 y=2></a>", "E(a)[x=1,y=2]", ""},
    {"EmptyUnquotedValue", "<a x=></a>", "E(a)[x=]", ""},
    {"UnquotedValueStopsAtTab", "<a x=1\ty=2/>", "E(a)[x=1,y=2]", ""},
    {"CondensedText", "<a>  x \n y  </a>", "E(a){T'x y'}", ""},
    {"MixedContent", "<a>x<b/>y</a>", "E(a){T'x',E(b),T'y'}", ""},
    {"TextEntities", "<a>a &lt; b</a>", "E(a){T'a < b'}", ""},
    {"CharacterReferences", "<a>&#x41;&#66;C</a>", "E(a){T'ABC'}", ""},
    {"LoneAmpersand", "<a>a & b</a>", "E(a){T'a & b'}", ""},
    {"UnknownEntity", "<a>&nbsp;</a>", "E(a){T'&nbsp;'}", ""},
    {"Cdata", "<a><![CDATA[ <x> &amp; ]]></a>", "E(a){D' <x> &amp; '}", ""},
    {"EmptyCdataIsKept", "<a><![CDATA[]]></a>", "E(a){D''}", ""},
    {"BlankCdataIsKept", "<a> <![CDATA[  ]]> </a>", "E(a){D'  '}", ""},
    {"CdataWithBrackets", "<a><![CDATA[a]]b]>]]]></a>", "E(a){D'a]]b]>]'}", ""},
    {"TopLevelCdata", "<![CDATA[x]]>", "D'x'", ""},
    {"Comment", "<a><!-- a &lt; b --></a>", "E(a){C' a &lt; b '}", ""},
    {"EmptyComment", "<!---->", "C''", ""},
    {"DoubleDashInComment", "<!-- a -- b -->", "C' a -- b '", ""},
    {"Doctype", "<!DOCTYPE html><a/>", "U'!DOCTYPE html' E(a)", ""},
    {"ProcessingInstruction", "<?php echo 1; ?>", "U'?php echo 1; ?'", ""},
    {"UnknownInElement", "<a><?pi x?><!x></a>", "E(a){U'?pi x?',U'!x'}", ""},
    {"SpaceAfterLessThanIsUnknown", "< a>", "U' a'", ""},
    {"DigitAfterLessThanIsUnknown", "<1a>", "U'1a'", ""},
    {"Declaration", "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>", "X(1.0,UTF-8,yes)",
     ""},
    {"EmptyDeclaration", "<?xml?>", "X(,,)", ""},
    {"DeclarationClosedByBareGreaterThan", "<?xml version='1'><a/>", "X(1,,) E(a)", ""},
    {"UnquotedVersionTakesQuestionMark", "<?xml version=1.0?>", "X(1.0?,,)", ""},
    {"KeywordIsAPrefixTest", "<?xml versionx='2' ENCODING='e'?>", "X(2,e,)", ""},
    {"UnknownPseudoAttributeSkipped", "<?xml foo='a b' version='1'?>", "X(1,,)", ""},
    {"UpperCaseDeclaration", "<?XML version='1.0'?>", "X(1.0,,)", ""},
    {"StylesheetIsUnknown", "<?xml-stylesheet href='a'?>", "U'?xml-stylesheet href='a'?'", ""},
    {"Nested", "<a><b><c x='1'>t</c></b><d/></a>", "E(a){E(b){E(c)[x=1]{T't'}},E(d)}", ""},
    {"EverythingAtTopLevel", "<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE r>\n<r/>\n<!-- d -->",
     "X(1.0,,) C' c ' U'!DOCTYPE r' E(r) C' d '", ""},
};

// The lambda turns the row's name into the last part of the test name, so names must be unique
// within the table and consist of ASCII letters, digits and underscores, or the framework refuses
// them at startup.
INSTANTIATE_TEST_SUITE_P(Parse, Accepts, ::testing::ValuesIn(kGoodInputs),
                         [](const auto& row) { return std::string(row.param.name); });

// Rows and columns count from 1, and a tab moves to the next tab stop, four columns apart here. In
// UnclosedValueOnLaterLine the tab at the start of the second line leads to column 5, where the
// attribute name stands.
struct BadInput {
  const char* name;
  const char* xml;
  int id, row, col;  // expected ErrorId(), ErrorRow(), ErrorCol(); 0 = no position
};

// Adds nothing to its base; it fixes the type GetParam returns and gives the test body and its
// table a common suite name.
class Rejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(Rejects, WithIdAndPosition) {
  const BadInput& c = GetParam();
  KelpDocument doc;
  EXPECT_EQ(doc.Parse(c.xml), nullptr);
  // Ends the row when no error was recorded, since an id and a position mean nothing then.
  ASSERT_TRUE(doc.Error());
  EXPECT_TRUE(HasError(doc, c.id, c.row, c.col));
}

// The step that fails decides which point is named. A wrong end tag is placed at its '<', an
// unclosed or malformed quoted value at the attribute's name, a repeated attribute at its second
// name, which is column 13 in DuplicateAttributeInside. Content cut off right after a tag or in
// text has no position, but blanks between a tag and the end give it one: in EndAfterBlanksNested
// the two start tags fill six columns and the tab moves on to column 9.
const BadInput kBadInputs[] = {
    {"Empty", "", KELP_ERROR_DOCUMENT_EMPTY, 0, 0},
    {"OnlyBlanks", "   \n", KELP_ERROR_DOCUMENT_EMPTY, 0, 0},
    {"OnlyText", " some text ", KELP_ERROR_DOCUMENT_EMPTY, 0, 0},
    {"OnlyTextWithBadReference", "a &#zz; b", KELP_ERROR_DOCUMENT_EMPTY, 0, 0},
    {"BadReferenceInTopLevelText", "<a/> &#zz;", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0},
    {"UnclosedTopLevelCdata", "<![CDATA[x", KELP_ERROR_PARSING_CDATA, 1, 1},
    {"UnclosedComment", "<a/>\n <!-- x", KELP_ERROR_PARSING_COMMENT, 2, 2},
    {"UnknownToTheEnd", "<!x", KELP_ERROR_PARSING_UNKNOWN, 1, 1},
    {"LoneLessThan", "<a/><", KELP_ERROR_PARSING_UNKNOWN, 1, 5},
    {"ProcessingInstructionToTheEnd", "<a/><?pi x", KELP_ERROR_PARSING_UNKNOWN, 1, 5},
    {"DoctypeToTheEnd", "<!DOCTYPE a", KELP_ERROR_PARSING_UNKNOWN, 1, 1},
    {"SpaceInEmptyTag", "<a / >", KELP_ERROR_EMPTY_TAG, 1, 5},
    {"SlashAtEnd", "<a/", KELP_ERROR_EMPTY_TAG, 1, 4},
    {"SpaceAfterEndTagSlash", "<a>x</ a>", KELP_ERROR_READING_END_TAG, 1, 5},
    {"WrongEndTag", "<a>x</b>", KELP_ERROR_READING_END_TAG, 1, 5},
    {"EndTagCaseMatters", "<a></A>", KELP_ERROR_READING_END_TAG, 1, 4},
    {"EndTagOnNextLine", "<a>\n  </b>", KELP_ERROR_READING_END_TAG, 2, 3},
    {"InnerElementUnclosed", "<a><b></a>", KELP_ERROR_READING_END_TAG, 1, 7},
    {"QuoteInUnquotedValue", "<a x=it's>", KELP_ERROR_READING_ATTRIBUTES, 1, 8},
    {"QuotationMarkInUnquotedValue", "<a x=a\"b/>", KELP_ERROR_READING_ATTRIBUTES, 1, 7},
    {"UnquotedValueStopsAtSlash", "<a x=a/b>", KELP_ERROR_EMPTY_TAG, 1, 8},
    {"AttributeWithoutValue", "<a x>", KELP_ERROR_READING_ATTRIBUTES, 1, 5},
    {"AttributeNameStartsWithDigit", "<a 1x='1'/>", KELP_ERROR_READING_ATTRIBUTES, 1, 4},
    {"AttributeNameToTheEnd", "<a x", KELP_ERROR_READING_ATTRIBUTES, 1, 4},
    {"EndAfterEquals", "<a x=", KELP_ERROR_READING_ATTRIBUTES, 0, 0},
    {"EndAfterEqualsAndSpace", "<a x= ", KELP_ERROR_READING_ATTRIBUTES, 1, 7},
    {"EndInsideStartTag", "<a x='1' ", KELP_ERROR_READING_ATTRIBUTES, 1, 9},
    {"EndAfterName", "<a ", KELP_ERROR_READING_ATTRIBUTES, 1, 3},
    {"UnclosedValue", "<a x='1", KELP_ERROR_PARSING_ELEMENT, 1, 4},
    {"UnclosedValueOnLaterLine", "<a\n\ty='1", KELP_ERROR_PARSING_ELEMENT, 2, 5},
    {"NameToTheEnd", "<a", KELP_ERROR_READING_ELEMENT_NAME, 1, 2},
    {"EndAfterStartTag", "<a>", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0},
    {"EndAfterChild", "<a><b/>", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0},
    {"EndInText", "<a>x", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0},
    {"EndInTextWithBlanks", "<a>x  ", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0},
    {"EndInComment", "<a><!-- x", KELP_ERROR_PARSING_COMMENT, 1, 4},
    {"EndInCdata", "<a>\n<b><![CDATA[x]", KELP_ERROR_PARSING_CDATA, 2, 4},
    {"EndInUnknown", "<a>t<?pi", KELP_ERROR_PARSING_UNKNOWN, 1, 5},
    {"EndInDeclaration", "<a><?xml version='1.0'", KELP_ERROR_PARSING_DECLARATION, 1, 4},
    {"EndAfterBlankContent", "<a> ", KELP_ERROR_READING_ELEMENT_VALUE, 1, 5},
    {"EndAfterChildAndBlanks", "<a><b/>\n ", KELP_ERROR_READING_ELEMENT_VALUE, 2, 2},
    {"EndAfterBlanksNested", "<a><b>\t", KELP_ERROR_READING_ELEMENT_VALUE, 1, 9},
    {"MalformedReferenceInText", "<a>x&#zz;</a>", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0},
    {"MalformedReferenceInValue", "<a x='&#q;'/>", KELP_ERROR_PARSING_ELEMENT, 1, 4},
    {"DuplicateAttributeInside", "<r><a x='1' x='2'/></r>", KELP_ERROR_READING_ATTRIBUTES, 1, 13},
};

// The prefix opens the test names, so a filter on ParseErrors picks this table alone, while the
// prefix Parse is shared by Accepts and EndsInWhiteSpace.
INSTANTIATE_TEST_SUITE_P(ParseErrors, Rejects, ::testing::ValuesIn(kBadInputs),
                         [](const auto& row) { return std::string(row.param.name); });

// Content the end of the input cuts off after white space fails at the end, and the
// tree keeps what was read.
struct CutInput {
  const char* name;
  const char* xml;
  // Dump expected after the failed parse, in the notation of kGoodInputs.
  const char* tree;
};

// Kept apart from Rejects because its rows carry a tree in place of an id and a position.
class EndsInWhiteSpace : public ::testing::TestWithParam<CutInput> {};

// The id is the same for the whole table and is therefore written here. Where such errors are
// placed is checked by EndAfterBlankContent and its neighbours in kBadInputs.
TEST_P(EndsInWhiteSpace, FailsAndKeepsTheTree) {
  const CutInput& c = GetParam();
  KelpDocument doc;
  EXPECT_EQ(doc.Parse(c.xml), nullptr);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_READING_ELEMENT_VALUE) << doc.ErrorDesc();
  EXPECT_EQ(DumpNode(&doc), c.tree);
}

// The blanks before the end leave no text node in these trees. In the last row c is closed before
// the cut, so a is the one element still open, and its earlier text and children stay in their
// order.
const CutInput kCutInputs[] = {
    {"BlankAfterStartTag", "<a> ", "E(a)"},
    {"BlankAfterChild", "<a><b/> ", "E(a){E(b)}"},
    {"BlankAfterNestedContent", "<a>x<b/>y<c><d/></c>\n", "E(a){T'x',E(b),T'y',E(c){E(d)}}"},
};

INSTANTIATE_TEST_SUITE_P(Parse, EndsInWhiteSpace, ::testing::ValuesIn(kCutInputs),
                         [](const auto& row) { return std::string(row.param.name); });

// The end tag of a arrives while c is still open, so it is c that fails. Both elements are in the
// tree all the same, c with its attribute and its text, which means a node has to stay linked to
// its parent even when its own read fails.
TEST(ParseKeepsWhatItRead, FailedNodesStayLinked) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse("<a x='1'><b>t</b><c y='2'>u</a>"), nullptr);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_READING_END_TAG);
  EXPECT_EQ(DumpNode(&doc), "E(a)[x=1]{E(b){T't'},E(c)[y=2]{T'u'}}");
}

// A name cannot start with a digit, so 3z stops the reading before a third attribute exists. The
// two read before it stay on the element although its tag was never finished.
TEST(ParseKeepsWhatItRead, AttributesBeforeAFailure) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse("<a x='1' y=\"2\" 3z='3'/>"), nullptr);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_READING_ATTRIBUTES);
  EXPECT_EQ(DumpNode(&doc), "E(a)[x=1,y=2]");
}

// Parse adds to the document and does not empty it first, so a caller that wants to reuse a
// document for another text has to call Clear. The ASSERTs make sure the last step really meets a
// document with nodes.
TEST(ParseAppends, NewNodesFollowTheOldOnes) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<a/>"), nullptr);
  ASSERT_NE(doc.Parse("<b/>"), nullptr);
  EXPECT_EQ(DumpNode(&doc), "E(a) E(b)");

  // Text alone into a document that already has nodes is not "empty": it is appended.
  const char* junk = " junk ";
  // The text has six characters, so the expected stop is its terminator, while the node keeps just
  // the four between the blanks. The text is held in a variable because the comparison is by
  // address, and two equal literals need not share one. In a new document, text alone is an error,
  // as OnlyText in kBadInputs shows.
  EXPECT_EQ(doc.Parse(junk), junk + 6);
  EXPECT_FALSE(doc.Error());
  EXPECT_EQ(DumpNode(&doc), "E(a) E(b) T'junk'");
}

TEST(ParseClearsTheErrorState, EachParseStartsClean) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse("<a>"), nullptr);
  EXPECT_TRUE(doc.Error());
  // Empties the document, so that the second parse does not append to anything the first one left.
  doc.Clear();
  EXPECT_NE(doc.Parse("<a/>"), nullptr);
  EXPECT_FALSE(doc.Error());
  // Id 0 stands for no error, so code that looks at the id instead of Error() sees the same
  // recovery.
  EXPECT_EQ(doc.ErrorId(), 0);
}

// A null text ends like the row Empty in kBadInputs, with a null result and the same id. The
// message is compared in full, so a change to its wording fails here.
TEST(ParseNullText, IsAnEmptyDocument) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse(nullptr), nullptr);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_DOCUMENT_EMPTY);
  EXPECT_STREQ(doc.ErrorDesc(), "Error document empty.");
}

}  // namespace
