// Where nodes, attributes and errors are reported, counted from 1.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/errors.h"

namespace {

using kelp_test::HasError;

// Follows a path of child indexes ("0/2"), optionally ending in "@name" for an
// attribute of the element reached. Returns null when the path leads nowhere.
const KelpBase* Find(const KelpDocument& doc, const std::string& path) {
  // An empty path never enters the loop and yields the document itself, which the "Document" row
  // relies on.
  const KelpNode* node = &doc;
  size_t at = 0;
  while (at < path.size()) {
    if (path[at] == '@') {
      const KelpElement* e = node->ToElement();
      if (!e) return nullptr;
      // Everything after the '@' is taken as the name, so an attribute can only be the last step
      // of a path.
      for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next())
        if (a->NameString() == path.substr(at + 1)) return a;
      return nullptr;
    }
    size_t end = path.find_first_of("/@", at);
    if (end == std::string::npos) end = path.size();
    int index = std::atoi(path.substr(at, end - at).c_str());
    // The index counts children of every kind, not just elements: in the row
    // "SingleByteCountsBytes" the text before b is child 0, so b is "0/1".
    const KelpNode* child = node->FirstChild();
    while (child && index-- > 0) child = child->NextSibling();
    if (!child) return nullptr;
    node = child;
    // A '/' is stepped over, but an '@' is left for the next round to see: for "0@y" both end and
    // the new value of at are 1, the place of the '@'.
    at = end < path.size() && path[end] == '/' ? end + 1 : end;
  }
  return node;
}

struct WhereCase {
  const char* name;
  const char* xml;
  int tabsize;
  KelpEncoding encoding;
  const char* path;
  int row, col;  // from 1
};

class Locations : public ::testing::TestWithParam<WhereCase> {};

TEST_P(Locations, RowAndColumn) {
  const WhereCase& c = GetParam();
  KelpDocument doc;
  // The tab size has to be set before the parse, since rows and columns are recorded while the
  // text is read.
  doc.SetTabSize(c.tabsize);
  doc.Parse(c.xml, nullptr, c.encoding);
  const KelpBase* found = Find(doc, c.path);
  ASSERT_NE(found, nullptr) << c.path;
  EXPECT_EQ(found->Row(), c.row);
  EXPECT_EQ(found->Column(), c.col);
}

const KelpEncoding UN = KELP_ENCODING_UNKNOWN;
const KelpEncoding U8 = KELP_ENCODING_UTF8;
const KelpEncoding SB = KELP_ENCODING_LEGACY;

// A node's place is that of its first byte, and line breaks inside earlier markup count too. In
// "AfterMultiLineValue" the second row begins inside the value with 2, an apostrophe and '>', so b
// is at column 4. In "DeclarationAttributesDoNotMoveIt" the declaration takes 21 columns and the
// element starts at 22.
const WhereCase kWhere[] = {
    {"Document", "  <a/>", 4, UN, "", 1, 1},
    {"Root", "<a/>", 4, UN, "0", 1, 1},
    {"RootAfterBlanks", "\n\n   <a/>", 4, UN, "0", 3, 4},
    {"ChildAfterLineFeed", "<a>\n<b/></a>", 4, UN, "0/0", 2, 1},
    {"ChildAfterCrLf", "<a>\r\n<b/></a>", 4, UN, "0/0", 2, 1},
    {"ChildAfterLfCr", "<a>\n\r<b/></a>", 4, UN, "0/0", 2, 1},
    {"ChildAfterCr", "<a>\r<b/></a>", 4, UN, "0/0", 2, 1},
    {"ChildAfterTwoCr", "<a>\r\r<b/></a>", 4, UN, "0/0", 3, 1},
    {"Tab", "\t<a/>", 4, UN, "0", 1, 5},
    {"SpacesAndTab", "  \t<a/>", 4, UN, "0", 1, 5},
    {"TwoTabs", "\t\t<a/>", 4, UN, "0", 1, 9},
    {"TabSizeEight", "\t<a/>", 8, UN, "0", 1, 9},
    {"TabSizeZeroReportsTheStart", "<a>\n\t<b/></a>", 0, UN, "0/0", 1, 1},
    {"Utf8CharacterIsOneColumn", "<a>\xC3\xA9<b/></a>", 4, U8, "0/1", 1, 5},
    {"SingleByteCountsBytes", "<a>\xC3\xA9<b/></a>", 4, SB, "0/1", 1, 6},
    {"ByteOrderMarkTakesNoColumn", "\xEF\xBB\xBF<a/>", 4, UN, "0", 1, 1},
    {"ByteOrderMarkInContent", "\xEF\xBB\xBF<a>\xEF\xBB\xBF<b/></a>", 4, UN, "0/0", 1, 4},
    {"Attribute", "<a x='1'\n   y='2'/>", 4, UN, "0@y", 2, 4},
    {"FirstAttribute", "<a  x='1'/>", 4, UN, "0@x", 1, 5},
    {"TextAtItsFirstByte", "<a>  hi</a>", 4, UN, "0/0", 1, 6},
    {"Cdata", "<a> <![CDATA[x]]></a>", 4, UN, "0/0", 1, 5},
    {"Comment", "<a>\n\t<!-- c --></a>", 4, UN, "0/0", 2, 5},
    {"Unknown", "<a>\n <!x></a>", 4, UN, "0/0", 2, 2},
    {"Declaration", "  <?xml version='1.0'?>", 4, UN, "0", 1, 3},
    {"DeclarationAttributesDoNotMoveIt", "<?xml version='1.0'?><a/>", 4, UN, "1", 1, 22},
    {"AfterMultiLineComment", "<!-- a\nb\nc --><a/>", 4, UN, "1", 3, 6},
    {"AfterMultiLineValue", "<a x='1\n2'><b/></a>", 4, UN, "0/0", 2, 4},
    {"Deep", "<a>\n <b>\n  <c/>\n </b>\n</a>", 4, UN, "0/0/0", 3, 3},
};

INSTANTIATE_TEST_SUITE_P(Parse, Locations, ::testing::ValuesIn(kWhere),
                         [](const auto& row) { return std::string(row.param.name); });

// Real places count from 1, so 0 is free to mean that a node has no location.
TEST(Locations, UnparsedNodesHaveNone) {
  KelpElement e("a");
  EXPECT_EQ(e.Row(), 0);
  EXPECT_EQ(e.Column(), 0);
  // A direct parse without tracking data records no location either.
  EXPECT_NE(e.Parse("\n  <a x='1'/>"), nullptr);
  EXPECT_EQ(e.Row(), 0);
  EXPECT_EQ(e.FirstAttribute()->Row(), 0);
}

TEST(Locations, ErrorAfterTheLastStampReportsItsOwnPlace) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse("<a>\n\t<b x='1' / ></b></a>"), nullptr);
  // The tab fills columns 1 to 4 of row 2, '<' is at 5 and the slash at 14. The error is placed at
  // 15, the blank found where '>' had to follow, not at the start of b or of its attribute.
  EXPECT_TRUE(HasError(doc, KELP_ERROR_EMPTY_TAG, 2, 15));
}

TEST(Locations, TabSizeZeroGivesErrorsTheStart) {
  KelpDocument doc;
  doc.SetTabSize(0);
  EXPECT_EQ(doc.Parse("<a>\n  </b>"), nullptr);
  // With a tab size of 0 nothing is counted, yet the error still gets the start of the text as its
  // place, not the 0, 0 of an error without a position.
  EXPECT_TRUE(HasError(doc, KELP_ERROR_READING_END_TAG, 1, 1));
}

}  // namespace
