// Reading from standard input streams: what streaming collects for the parse, and where
// it leaves the stream for the next reader.
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/print.h"

namespace {

using kelp_test::Compact;
using namespace std::string_literals;

// Drains the stream, so a second call on the same stream returns an empty string. The
// istreambuf_iterator pair takes raw characters, which keeps leading white space, line feeds and 0
// bytes in the result.
std::string Rest(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The three texts are std::string, not const char*, because some rows hold a 0 byte that would end
// a C string early. Such rows need the s suffix on their literals.
struct StreamCase {
  const char* name;
  std::string input;
  std::string collected;  // what streaming hands to the parse
  std::string rest;       // what stays in the stream
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would show as a dump of the struct's bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class DocumentStream : public ::testing::TestWithParam<StreamCase> {};

// Streaming a document equals parsing what it collected, and stops where it should.
TEST_P(DocumentStream, CollectsOneDocumentAndLeavesTheRest) {
  const StreamCase& c = GetParam();
  // Stops a mistyped row before it can look like a parser failure. For EmptyRootThenMore, "  <a/>
  // more" must be exactly "  <a/>" followed by "  more".
  ASSERT_EQ(c.input, c.collected + c.rest) << "the table row is inconsistent";
  std::istringstream in(c.input);
  KelpDocument streamed;
  in >> streamed;

  KelpDocument parsed;
  // Parse takes a C string and would end at a 0 byte, so collected must not hold one; in the rows
  // with a 0 byte it belongs to rest.
  parsed.Parse(c.collected.c_str());
  EXPECT_EQ(Compact(streamed), Compact(parsed));
  EXPECT_EQ(streamed.ErrorId(), parsed.ErrorId()) << streamed.ErrorDesc();
  EXPECT_STREQ(streamed.ErrorDesc(), parsed.ErrorDesc());
  EXPECT_EQ(streamed.ErrorRow(), parsed.ErrorRow());
  EXPECT_EQ(streamed.ErrorCol(), parsed.ErrorCol());
  EXPECT_EQ(Rest(in), c.rest);
}

// The root's closing '>' is the last byte collected, and white space after it stays in the stream.
// Without a root element, reading goes on to the end of input or to a 0 byte. Any end tag closes
// the open element while streaming: "<a></b>x" leaves "x", and the wrong name is for the parse to
// judge.
const StreamCase kDocumentStreams[] = {
    {"Empty", "", "", ""},
    {"OnlyWhiteSpace", " \n\t ", " \n\t ", ""},
    {"EmptyRootThenMore", "  <a/>  more", "  <a/>", "  more"},
    {"RootWithContent", "<r> <a k='v'>x</a>\n<b/> </r>\n<next/>", "<r> <a k='v'>x</a>\n<b/> </r>",
     "\n<next/>"},
    {"PrologNodes", "<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE r>\n<r/>tail",
     "<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE r>\n<r/>", "tail"},
    {"CommentHoldingGreaterThan", "<!-- a > b -> c --><r/>", "<!-- a > b -> c --><r/>", ""},
    {"CommentInContent", "<r><!-- <x> --></r>x", "<r><!-- <x> --></r>", "x"},
    {"CdataInContent", "<r><![CDATA[<x> ]] > & ]]></r>x", "<r><![CDATA[<x> ]] > & ]]></r>", "x"},
    {"NestedElements", "<a><b><c/><c>t</c></b><b/></a><a/>", "<a><b><c/><c>t</c></b><b/></a>",
     "<a/>"},
    {"AttributeHoldingGreaterThan", "<r a='x>y'>t</r>z", "<r a='x>y'>t</r>", "z"},
    {"EndTagNameLeftToTheParse", "<a></b>x", "<a></b>", "x"},
    {"UnfinishedRoot", "<r><a>text", "<r><a>text", ""},
    {"UnfinishedTag", "<r><a", "<r><a", ""},
    {"NoRootElement", "<!-- only -->", "<!-- only -->", ""},
    {"TextBeforeRootAfterComment", "<!-- c --> junk <r/>", "<!-- c --> junk <r/>", ""},
    {"TextBetweenPrologNodes", "x<!-- c -->y > z<r/>w", "x<!-- c -->y > z<r/>", "w"},
    {"TextOnly", "words > more", "words > more", ""},
    {"NulBeforeAnyTag", "\0x<r/>"s, "", "\0x<r/>"s},
    {"NulInContentStaysInStream", "<r><a>x\0y</a></r>"s, "<r><a>x", "\0y</a></r>"s},
    {"NulBetweenTags", "<r><a/>\0<b/></r>"s, "<r><a/>", "\0<b/></r>"s},
    {"NulInTagStaysInStream", "<r><a\0 b='1'/></r>"s, "<r><a", "\0 b='1'/></r>"s},
    // A document type declaration streams whole, subset and all: its first '>' would
    // otherwise end it, and what follows would look like stray text before the root.
    {"DoctypeWithSubset", "<!DOCTYPE a [ <!ENTITY b 'c>'> <!-- ] > --> ]>\n<a/>tail",
     "<!DOCTYPE a [ <!ENTITY b 'c>'> <!-- ] > --> ]>\n<a/>", "tail"},
    {"DoctypeWithLiteral", "<!DOCTYPE a SYSTEM \"a>b.dtd\"><a/>x",
     "<!DOCTYPE a SYSTEM \"a>b.dtd\"><a/>", "x"},
    // Inside content, markup in the subset must not count as a child element.
    {"DoctypeInContent", "<r><!DOCTYPE x [ <!ENTITY e 'a>b<c>'> ]></r>tail",
     "<r><!DOCTYPE x [ <!ENTITY e 'a>b<c>'> ]></r>", "tail"},
};

// The name field becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, DocumentStream, ::testing::ValuesIn(kDocumentStreams),
                         [](const auto& row) { return std::string(row.param.name); });

// The Empty row above only compares two documents with each other; this pins the actual error id,
// text and row.
TEST(DocumentStreamTest, EmptyStreamEndsAsAnEmptyDocument) {
  std::istringstream in("");
  KelpDocument doc;
  in >> doc;
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_DOCUMENT_EMPTY);
  EXPECT_STREQ(doc.ErrorDesc(), "Error document empty.");
  EXPECT_EQ(doc.ErrorRow(), 0);
}

// The first read stops right after "</a>", so the second one starts at the line feed and passes
// over it to the comment.
TEST(DocumentStreamTest, TwoDocumentsReadOneEach) {
  std::istringstream in("<a>1</a>\n<!-- second --><b>2</b>");
  KelpDocument first;
  KelpDocument second;
  in >> first >> second;
  EXPECT_EQ(Compact(first), "<a>1</a>");
  EXPECT_EQ(Compact(second), "<!-- second --><b>2</b>");
  EXPECT_FALSE(first.Error());
  EXPECT_FALSE(second.Error());
}

// Streaming appends to the document instead of replacing its content, so the old child comes
// first.
TEST(DocumentStreamTest, KeepsChildrenTheDocumentHad) {
  KelpDocument doc;
  doc.LinkEndChild(new KelpElement("old"));
  std::istringstream in("<new/>");
  in >> doc;
  EXPECT_EQ(Compact(doc), "<old /><new />");
}

TEST(DocumentStreamTest, DoctypeSubsetIsOneNodeBeforeTheRoot) {
  std::istringstream in("<!DOCTYPE a [ <!ENTITY b 'c'> ]><a/>");
  KelpDocument doc;
  in >> doc;
  EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
  ASSERT_NE(doc.FirstChild(), nullptr);
  ASSERT_NE(doc.FirstChild()->ToUnknown(), nullptr);
  // The value is all the text between the outer '<' and '>'; the entity declaration stays inside
  // it and does not become a node of its own.
  EXPECT_STREQ(doc.FirstChild()->Value(), "!DOCTYPE a [ <!ENTITY b 'c'> ]");
  ASSERT_NE(doc.RootElement(), nullptr);
  EXPECT_STREQ(doc.RootElement()->Value(), "a");
}

// Nesting is bounded as the parse bounds it; a hostile stream stops at the first
// element too deep, with the rest left unread.
TEST(DocumentStreamTest, NestingUpToTheLimitStreamsWhole) {
  // Exactly KELP_MAX_DEPTH elements are open at the innermost point, the deepest nesting still
  // accepted.
  std::string xml;
  for (int i = 0; i < KELP_MAX_DEPTH; ++i) xml += "<a>";
  for (int i = 0; i < KELP_MAX_DEPTH; ++i) xml += "</a>";
  std::istringstream in(xml + "tail");
  KelpDocument doc;
  in >> doc;
  EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
  EXPECT_EQ(Rest(in), "tail");
}

TEST(DocumentStreamTest, NestingAMillionDeepFailsCleanly) {
  // There are no end tags, so without the depth limit reading would run through all 3,000,000
  // bytes and leave nothing in the stream.
  const int levels = 1000000;
  std::string xml;
  xml.reserve(levels * 3);
  for (int i = 0; i < levels; ++i) xml += "<a>";
  std::istringstream in(xml);
  KelpDocument doc;
  in >> doc;
  // Each "<a>" is 3 bytes: KELP_MAX_DEPTH whole tags are taken, then the 2 bytes "<a" of the next,
  // so the rest begins with that tag's '>'.
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_PARSING_ELEMENT);
  // Reading stopped inside the first element too deep, before its '>'.
  EXPECT_EQ(Rest(in), xml.substr(3 * KELP_MAX_DEPTH + 2));
}

TEST(ElementStreamTest, LoneElementReadsItsWholeTag) {
  std::istringstream in("<e k='1'>t<i/></e>rest");
  // The empty name is only a placeholder; streaming replaces it with the name read from the tag.
  KelpElement e("");
  in >> e;
  EXPECT_STREQ(e.Value(), "e");
  EXPECT_STREQ(e.Attribute("k"), "1");
  EXPECT_EQ(Compact(e), "<e k=\"1\">t<i /></e>");
  EXPECT_EQ(Rest(in), "rest");
}

TEST(ElementStreamTest, EmptyElementStopsAfterItsTag) {
  std::istringstream in("<e/><f/>");
  KelpElement e("");
  in >> e;
  EXPECT_STREQ(e.Value(), "e");
  EXPECT_EQ(Rest(in), "<f/>");
}

// Outside a document the streaming errors of an element are recorded where it lives.
TEST(ElementStreamTest, ErrorsWhileStreamingStayOnTheDocument) {
  // The input goes into the element, not into doc, which serves only as the place where the error
  // is recorded. Row and column 0 mean that the error has no position.
  KelpDocument doc;
  KelpElement* e = new KelpElement("");
  doc.LinkEndChild(e);
  std::istringstream in("<e><!-- never closed");
  in >> *e;
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_NULL_OR_EOF);
  EXPECT_STREQ(doc.ErrorDesc(), "Error null (0) or unexpected EOF found in input stream.");
  EXPECT_EQ(doc.ErrorRow(), 0);
  EXPECT_EQ(doc.ErrorCol(), 0);
}

TEST(ElementStreamTest, DepthCountsTheAncestorsInTheTree) {
  KelpDocument doc;
  KelpNode* parent = &doc;
  // LinkEndChild returns the node it linked, so each pass goes one level down. KELP_MAX_DEPTH - 1
  // elements plus the one linked next reach the limit exactly, so <b> still fits and its child
  // <c/> is one too deep. Reading stops before that child's '>', which leaves "></b>".
  for (int i = 0; i < KELP_MAX_DEPTH - 1; ++i) parent = parent->LinkEndChild(new KelpElement("a"));
  KelpElement* deepest = static_cast<KelpElement*>(parent->LinkEndChild(new KelpElement("")));
  std::istringstream in("<b><c/></b>");
  in >> *deepest;
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_PARSING_ELEMENT);
  EXPECT_EQ(Rest(in), "></b>");
}

// The '<' that ends the text is not consumed. Only the start of the value is checked, so the test
// does not settle whether the trailing space is kept.
TEST(TextStreamTest, TextRunsToTheNextTag) {
  std::istringstream in("hello <b/>");
  KelpText text("");
  in >> text;
  EXPECT_EQ(std::string(text.Value()).find("hello"), 0u);
  EXPECT_EQ(Rest(in), "<b/>");
}

}  // namespace
