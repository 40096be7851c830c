// Element content with white-space condensing switched off: text keeps the white space
// before it, blank runs between nodes are still dropped, and locations follow the
// first byte of the kept text.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "parser/scan.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;

// The flag is global to the process, so each test puts the old value back; otherwise later tests
// would parse with condensing off.
class CondensingOff : public ::testing::Test {
 protected:
  // The initializer reads the flag before the body clears it.
  CondensingOff() : saved_(kelp::condenseWhiteSpace) { kelp::condenseWhiteSpace = false; }
  ~CondensingOff() override { kelp::condenseWhiteSpace = saved_; }

 private:
  bool saved_;
};

struct ContentCase {
  const char* name;
  const char* xml;
  const char* tree;
};

class CondensingOffContent : public CondensingOff,
                             public ::testing::WithParamInterface<ContentCase> {};

TEST_P(CondensingOffContent, KeepsTheWhiteSpaceOfText) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse(GetParam().xml), nullptr) << doc.ErrorDesc();
  EXPECT_EQ(DumpNode(&doc), GetParam().tree);
}

// In the dumps E is an element, T a text and D a CDATA section, with attributes in square brackets
// and children in braces.
const ContentCase kContent[] = {
    {"AroundText", "<a>  x \n y  </a>", "E(a){T'  x \n y  '}"},
    {"BlankOnlyDropped", "<a> \n </a>", "E(a)"},
    {"BlankBetweenElementsDropped", "<a> <b/> \t <c/> </a>", "E(a){E(b),E(c)}"},
    {"TextAfterElement", "<a><b/>  t </a>", "E(a){E(b),T'  t '}"},
    {"BlankBeforeCdataNotKept", "<a>  <![CDATA[x]]></a>", "E(a){D'x'}"},
    {"AttributeValuesUnchanged", "<a x=' 1  2 '/>", "E(a)[x= 1  2 ]"},
};

INSTANTIATE_TEST_SUITE_P(Parse, CondensingOffContent, ::testing::ValuesIn(kContent),
                         [](const auto& row) { return std::string(row.param.name); });

// The text starts at the line break right after "<a>", the fourth character of row 1. Locating it
// at the "h" instead would give row 2, column 3.
TEST_F(CondensingOff, TextIsLocatedAtItsFirstWhiteSpace) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<a>\n  hi</a>"), nullptr);
  const KelpNode* text = doc.RootElement()->FirstChild();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Row(), 1);
  EXPECT_EQ(text->Column(), 4);
}

}  // namespace
