// Condensed text keeps its words apart at inline markup, through every reader: white
// space at an edge of a text becomes one space where the text meets a sibling (an
// element, a comment, a CDATA section, other markup) and is dropped only at its
// element's own start and end tags; text that is all white space is still dropped.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "parser/readers.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;
using kelp_test::kReaderNames;
using kelp_test::kReaders;
using kelp_test::Read;
using kelp_test::Reader;

struct MixedCase {
  const char* name;
  const char* xml;
  const char* tree;
};

class MixedContent : public ::testing::TestWithParam<MixedCase> {};

TEST_P(MixedContent, KeepsTheSpacesAtSiblings) {
  const MixedCase& c = GetParam();
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    EXPECT_TRUE(Read(reader, c.xml, &doc)) << doc.ErrorDesc();
    EXPECT_EQ(DumpNode(&doc), c.tree);
  }
}

const MixedCase kMixed[] = {
    {"HelpParagraph", "<p>Open the <gui>Activities</gui> overview and <em>start</em> typing.</p>",
     "E(p){T'Open the ',E(gui){T'Activities'},T' overview and ',E(em){T'start'},T' typing.'}"},
    {"LineBreaksAtTheEdges", "<p>\n  Open the\n  <gui>A</gui>\n  overview\n</p>",
     "E(p){T'Open the ',E(gui){T'A'},T' overview'}"},
    {"NestedInlineElements", "<p>a <b>bold <i>and</i>\titalic </b> z</p>",
     "E(p){T'a ',E(b){T'bold ',E(i){T'and'},T' italic'},T' z'}"},
    {"NoSpaceWhereThereWasNone", "<p>x<b>y</b>z</p>", "E(p){T'x',E(b){T'y'},T'z'}"},
    {"AtAComment", "<p>x <!--c-->\n y</p>", "E(p){T'x ',C'c',T' y'}"},
    {"AtACdataSection", "<p>x <![CDATA[ c ]]> y</p>", "E(p){T'x ',D' c ',T' y'}"},
    {"AtOtherMarkup", "<p>x <?pi d?> y <!DOCTYPE z> w</p>",
     "E(p){T'x ',U'?pi d?',T' y ',U'!DOCTYPE z',T' w'}"},
    {"AfterAChildsEndTag", "<a><b>x</b>  y</a>", "E(a){E(b){T'x'},T' y'}"},
    {"BeforeAnEndTagDropped", "<a><b> x </b> </a>", "E(a){E(b){T'x'}}"},
    {"BlankBetweenSiblingsDropped", "<a>\n  <b/>\n  <c/> <!--d-->\n</a>", "E(a){E(b),E(c),C'd'}"},
    {"InnerRunsStillOneSpace", "<a><b/> x \n\t y <c/></a>", "E(a){E(b),T' x y ',E(c)}"},
    {"ReferencesKeepTheirCharacters", "<a><b/>&#32;x&lt; <c/></a>", "E(a){E(b),T' x< ',E(c)}"},
    {"KeyboardSequence", "<p>Press <keyseq><key>Ctrl</key><key>N</key></keyseq>.</p>",
     "E(p){T'Press ',E(keyseq){E(key){T'Ctrl'},E(key){T'N'}},T'.'}"},
};

INSTANTIATE_TEST_SUITE_P(Content, MixedContent, ::testing::ValuesIn(kMixed),
                         [](const auto& row) { return std::string(row.param.name); });

// A text that keeps the space it begins with is located where that white space begins.
TEST(MixedContent, TextIsLocatedAtTheWhiteSpaceItKeeps) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<p>a\n<b/>\n  c <i/></p>"), nullptr) << doc.ErrorDesc();
  const KelpNode* text = doc.RootElement()->FirstChildElement("b")->NextSibling();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->Value(), " c ");
  EXPECT_EQ(text->Row(), 2);
  EXPECT_EQ(text->Column(), 5);  // the line break right after <b/>
  const KelpNode* first = doc.RootElement()->FirstChild();
  EXPECT_EQ(first->Row(), 1);
  EXPECT_EQ(first->Column(), 4);  // its own first byte, after the start tag
}

TEST(MixedContent, GetTextGivesTheEdgeSpace) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<p>Hello <b>world</b></p>"), nullptr);
  EXPECT_STREQ(doc.RootElement()->GetText(), "Hello ");
}

// A text parsed on its own knows no siblings: both edges are trimmed.
TEST(MixedContent, TextParsedDirectlyIsTrimmed) {
  KelpDocument doc;
  KelpElement* e = static_cast<KelpElement*>(doc.LinkEndChild(new KelpElement("e")));
  KelpText* text = static_cast<KelpText*>(e->LinkEndChild(new KelpText("")));
  const char* in = "  two  words <b/>";
  EXPECT_EQ(text->Parse(in), in + 13);
  EXPECT_STREQ(text->Value(), "two words");
}

}  // namespace
