// A document that keeps white space: every text keeps every byte, blank text between
// elements included, through every reader and on every later parse; copies carry the
// setting; without it text is condensed as always.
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

// One input with the two trees it must give. In the dumps E is an element, T a text, C a comment
// and D a CDATA section, with an element's children in braces.
struct SpaceCase {
  const char* name;
  const char* xml;
  const char* kept;       // DumpNode with white space kept
  const char* condensed;  // DumpNode by default
};

class KeepWhiteSpace : public ::testing::TestWithParam<SpaceCase> {};

// Each reader gets a fresh document for each mode, so neither the setting nor a tree carries over
// from one check to the next. The trace names the reader when a check fails.
TEST_P(KeepWhiteSpace, OnlyWhenTheDocumentAsks) {
  const SpaceCase& c = GetParam();
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument keeping;
    keeping.SetKeepWhiteSpace(true);
    EXPECT_TRUE(Read(reader, c.xml, &keeping)) << keeping.ErrorDesc();
    EXPECT_EQ(DumpNode(&keeping), c.kept);
    KelpDocument condensing;
    EXPECT_TRUE(Read(reader, c.xml, &condensing)) << condensing.ErrorDesc();
    EXPECT_EQ(DumpNode(&condensing), c.condensed);
  }
}

// Condensing affects literal white space only. In AroundReferences the blanks at both ends go, but
// the space written as &#32; stays even though it follows another space, leaving '<' and two
// spaces. CDATA keeps its blanks in both modes, and blanks between top-level nodes make no text in
// either.
const SpaceCase kSpaces[] = {
    {"BlankTextBetweenElements", "<a>\n  <b/>\n  <c/>\n</a>",
     "E(a){T'\n  ',E(b),T'\n  ',E(c),T'\n'}", "E(a){E(b),E(c)}"},
    {"RunsInsideText", "<a>  x \t y  </a>", "E(a){T'  x \t y  '}", "E(a){T'x y'}"},
    {"OnlyBlank", "<a> </a>", "E(a){T' '}", "E(a)"},
    {"AroundReferences", "<a> &lt; &#32; </a>", "E(a){T' < \x20 '}", "E(a){T'< \x20'}"},
    {"NestedIndentation", "<a>\n\t<b>\n\t\tx\n\t</b>\n</a>",
     "E(a){T'\n\t',E(b){T'\n\t\tx\n\t'},T'\n'}", "E(a){E(b){T'x'}}"},
    {"BeforeCommentsAndCdata", "<a> <!--c--> <![CDATA[ d ]]> </a>",
     "E(a){T' ',C'c',T' ',D' d ',T' '}", "E(a){C'c',D' d '}"},
    {"BetweenTopLevelNodesStillSkipped", "<!--c-->\n<a/>\n", "C'c' E(a)", "C'c' E(a)"},
};

INSTANTIATE_TEST_SUITE_P(Documents, KeepWhiteSpace, ::testing::ValuesIn(kSpaces),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(KeepWhiteSpace, IsOffByDefault) {
  KelpDocument doc;
  EXPECT_FALSE(doc.KeepWhiteSpace());
}

// The setting belongs to the document, not to one parse: Clear removes the tree but leaves the
// setting, and only the setter turns it off. Each Clear also ensures that the next dump shows the
// new tree alone.
TEST(KeepWhiteSpace, LastsForLaterParsesUntilTurnedOff) {
  KelpDocument doc;
  doc.SetKeepWhiteSpace(true);
  ASSERT_NE(doc.Parse("<a> x </a>"), nullptr);
  doc.Clear();
  ASSERT_NE(doc.Parse("<b> y </b>"), nullptr);
  EXPECT_EQ(DumpNode(&doc), "E(b){T' y '}");
  doc.SetKeepWhiteSpace(false);
  doc.Clear();
  ASSERT_NE(doc.Parse("<b> y </b>"), nullptr);
  EXPECT_EQ(DumpNode(&doc), "E(b){T'y'}");
}

// The three ways to copy are the copy constructor, assignment and Clone. The original is still
// empty, so each copy's dump holds just what that copy parses itself.
TEST(KeepWhiteSpace, CopiesCarryTheSetting) {
  KelpDocument original;
  original.SetKeepWhiteSpace(true);
  KelpDocument copied(original);
  KelpDocument assigned;
  assigned = original;
  KelpNode* cloned = static_cast<const KelpNode&>(original).Clone();
  ASSERT_NE(cloned, nullptr);
  for (KelpDocument* doc : {&copied, &assigned, cloned->ToDocument()}) {
    EXPECT_TRUE(doc->KeepWhiteSpace());
    ASSERT_NE(doc->Parse("<a> x </a>"), nullptr);
    EXPECT_EQ(DumpNode(doc), "E(a){T' x '}");
  }
  delete cloned;
  KelpDocument plain;
  // Assignment carries the setting in both directions: a document that had it on loses it when a
  // default one is assigned.
  assigned = plain;
  EXPECT_FALSE(assigned.KeepWhiteSpace());
}

TEST(KeepWhiteSpace, NodesParsedDirectlyInTheDocumentKeepItToo) {
  KelpDocument doc;
  doc.SetKeepWhiteSpace(true);
  KelpElement* e = new KelpElement("");
  // The element is linked before it parses because the setting is held by the document, which a
  // node can reach only once it is in the tree.
  doc.LinkEndChild(e);
  ASSERT_NE(e->Parse("<e>\n <f/> </e>"), nullptr);
  EXPECT_EQ(DumpNode(&doc), "E(e){T'\n ',E(f),T' '}");
  KelpText* t = new KelpText("");
  e->LinkEndChild(t);
  // The text sits two levels below the document and still finds the setting. It ends before the
  // '<' and keeps its leading and inner double spaces, where condensing would give "two words".
  ASSERT_NE(t->Parse("  two  words<"), nullptr);
  EXPECT_STREQ(t->Value(), "  two  words");
}

}  // namespace
