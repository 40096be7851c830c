// xml:space="preserve" through every reader: in its scope (the element and what it
// holds, until an xml:space="default") every text keeps every byte, blank text
// included, while text outside it is condensed as always.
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

struct SpaceCase {
  const char* name;
  const char* xml;
  const char* tree;
};

class XmlSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(XmlSpace, PreserveKeepsEveryByteInItsScope) {
  const SpaceCase& c = GetParam();
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    EXPECT_TRUE(Read(reader, c.xml, &doc)) << doc.ErrorDesc();
    EXPECT_EQ(DumpNode(&doc), c.tree);
  }
}

const SpaceCase kSpaces[] = {
    {"TextKeptWhole", "<a xml:space='preserve'>  x \t y  </a>",
     "E(a)[xml:space=preserve]{T'  x \t y  '}"},
    {"BlankTextKept", "<a xml:space=\"preserve\">\n\t<b/>\n</a>",
     "E(a)[xml:space=preserve]{T'\n\t',E(b),T'\n'}"},
    {"OnlyBlank", "<a xml:space='preserve'> </a>", "E(a)[xml:space=preserve]{T' '}"},
    {"InheritedByDescendants", "<a xml:space='preserve'><b> <c> x </c> </b></a>",
     "E(a)[xml:space=preserve]{E(b){T' ',E(c){T' x '},T' '}}"},
    {"DefaultEndsTheScope",
     "<a xml:space='preserve'> <b xml:space='default'> y  <c> z </c> </b> </a>",
     "E(a)[xml:space=preserve]{T' ',E(b)[xml:space=default]{T'y ',E(c){T'z'}},T' '}"},
    {"PreserveAgainInsideDefault",
     "<a xml:space='preserve'><b xml:space='default'> <c xml:space='preserve'> z </c> </b></a>",
     "E(a)[xml:space=preserve]{E(b)[xml:space=default]{E(c)[xml:space=preserve]{T' z '}}}"},
    {"ScopeEndsWithItsElement", "<r> <a xml:space='preserve'> x </a> <b> y </b> </r>",
     "E(r){E(a)[xml:space=preserve]{T' x '},E(b){T'y'}}"},
    {"EmptyElementOpensNoScope", "<r><a xml:space='preserve'/>  x  </r>",
     "E(r){E(a)[xml:space=preserve],T' x'}"},
    {"OtherValuesIgnored", "<r xml:space='preserve'><a xml:space='keep'> x </a></r>",
     "E(r)[xml:space=preserve]{E(a)[xml:space=keep]{T' x '}}"},
    {"OtherValueOutsideAnyScope", "<a xml:space='Preserve'> x </a>",
     "E(a)[xml:space=Preserve]{T'x'}"},
    {"CdataBeside", "<a xml:space='preserve'> <![CDATA[ c ]]> <!--d--> </a>",
     "E(a)[xml:space=preserve]{T' ',D' c ',T' ',C'd',T' '}"},
    {"ReferencesDecoded", "<a xml:space='preserve'> &lt; &#32; </a>",
     "E(a)[xml:space=preserve]{T' <   '}"},
    {"AmongOtherAttributes", "<svg id='i' xml:space='preserve' x='1'><text>  1    2 </text></svg>",
     "E(svg)[id=i,xml:space=preserve,x=1]{E(text){T'  1    2 '}}"},
    {"TopLevelTextStillTrimmed", "  lead  <a xml:space='preserve'> x </a>",
     "T'lead' E(a)[xml:space=preserve]{T' x '}"},
};

INSTANTIATE_TEST_SUITE_P(Content, XmlSpace, ::testing::ValuesIn(kSpaces),
                         [](const auto& row) { return std::string(row.param.name); });

// Scopes nested far deeper than any real document nests them, each rule the opposite of
// the one around it: every text, before and after each inner element, follows the
// element it stands in.
TEST(XmlSpace, DeeplyNestedScopesEachHoldInTheirElement) {
  const int depth = 40;
  std::string xml = "<r>";
  for (int i = 0; i < depth; ++i)
    xml += std::string("<e xml:space='") + (i % 2 ? "default" : "preserve") + "'> a ";
  for (int i = 0; i < depth; ++i) xml += " b </e>";
  xml += "</r>";
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    ASSERT_TRUE(Read(reader, xml, &doc)) << doc.ErrorDesc();
    int level = 0;
    for (const KelpElement* e = doc.RootElement()->FirstChildElement(); e;
         e = e->FirstChildElement(), ++level) {
      SCOPED_TRACE(level);
      const bool preserved = level % 2 == 0;
      const KelpNode* before = e->FirstChild();
      const KelpNode* after = e->LastChild();
      ASSERT_NE(before->ToText(), nullptr);
      ASSERT_NE(after->ToText(), nullptr);
      if (level == depth - 1) {  // a default, with no element inside
        EXPECT_STREQ(before->Value(), "a b");
        continue;
      }
      EXPECT_STREQ(before->Value(), preserved ? " a " : "a ");
      EXPECT_STREQ(after->Value(), preserved ? " b " : " b");
    }
    EXPECT_EQ(level, depth);
  }
}

// Nodes parsed directly below an element in the scope keep their white space too.
TEST(XmlSpace, DirectParsesInTheScopeKeepWhiteSpace) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<a xml:space='preserve'><b xml:space='default'/></a>"), nullptr);
  KelpElement* a = doc.RootElement();
  KelpElement* e = static_cast<KelpElement*>(a->LinkEndChild(new KelpElement("")));
  ASSERT_NE(e->Parse("<e> x <f/> </e>"), nullptr);
  EXPECT_EQ(DumpNode(e), "E(e){T' x ',E(f),T' '}");
  KelpText* text = static_cast<KelpText*>(a->LinkEndChild(new KelpText("")));
  ASSERT_NE(text->Parse("  two  words<"), nullptr);
  EXPECT_STREQ(text->Value(), "  two  words");
  // Below an xml:space="default" the white space is condensed again.
  KelpElement* b = a->FirstChildElement("b");
  KelpElement* g = static_cast<KelpElement*>(b->LinkEndChild(new KelpElement("")));
  ASSERT_NE(g->Parse("<g> x </g>"), nullptr);
  EXPECT_EQ(DumpNode(g), "E(g){T'x'}");
}

// A preserved text is located at its first byte, white space included.
TEST(XmlSpace, PreservedTextIsLocatedAtItsFirstByte) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<a xml:space='preserve'>\n  x</a>"), nullptr);
  const KelpNode* text = doc.RootElement()->FirstChild();
  EXPECT_EQ(text->Row(), 1);
  EXPECT_EQ(text->Column(), 25);
}

}  // namespace
