// Rows and columns of texts longer than an int can count: a parse that starts near the
// limit (its start cursor handed in through the parsing-data argument, as a caller
// continuing a larger text would) stores at most INT_MAX - 1, so the 1-based accessors
// never overflow.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/location.h"
#include "support/errors.h"

namespace {

const int kLast = INT_MAX - 1;  // the largest stored row or column

struct LimitCase {
  const char* name;
  int startRow, startCol;
  std::string xml;  // its root holds one element b
  int bRow, bCol;   // Row() and Column() of b
};

class NearTheLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(NearTheLimit, PositionsStopAtTheLastOne) {
  const LimitCase& c = GetParam();
  KelpParsingData start(c.xml.c_str(), 4, c.startRow, c.startCol);
  KelpDocument doc;
  ASSERT_NE(doc.Parse(c.xml.c_str(), &start), nullptr) << doc.ErrorDesc();
  const KelpElement* b = doc.RootElement()->FirstChildElement("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Row(), c.bRow);
  EXPECT_EQ(b->Column(), c.bCol);
  EXPECT_GT(doc.RootElement()->Row(), 0);
  EXPECT_GT(doc.RootElement()->Column(), 0);
}

const LimitCase kLimits[] = {
    {"RowsBelowTheLimitCount", kLast - 3, 0, "<a>\n\n<b/></a>", INT_MAX - 1, 1},
    {"RowsStopAtTheLimit", kLast - 2, 0, "<a>\n\n\n\n\n<b/></a>", INT_MAX, 1},
    {"ColumnsStopAtTheLimit", 0, kLast - 5, "<a>" + std::string(20, ' ') + "<b/></a>", 1, INT_MAX},
    {"TabsStopAtTheLimit", 0, kLast - 5, "<a>\t\t\t\t<b/></a>", 1, INT_MAX},
    {"ColumnsAfterALineBreakCountAgain", 0, kLast - 1, "<a>\n  <b/></a>", 2, 3},
    {"StartBeyondTheLimit", INT_MAX, INT_MAX, "<a><b/></a>", INT_MAX, INT_MAX},
    // Short spans, counted without the full walk, stop at the same place.
    {"OneBreakAtTheLimit", kLast, 0, "<a>\n<b/></a>", INT_MAX, 1},
    {"ShortRunAtTheColumnLimit", 0, kLast - 1, "<a><b/></a>", 1, INT_MAX},
    {"IndentAfterABreakAtTheLimit", kLast, 5, "<a>\n\t<b/></a>", INT_MAX, 5},
};

INSTANTIATE_TEST_SUITE_P(Positions, NearTheLimit, ::testing::ValuesIn(kLimits),
                         [](const auto& row) { return std::string(row.param.name); });

// Tab stops far apart: an indent of two tabs is past what an int holds.
TEST(NearTheLimit, WideTabStopsStopThereToo) {
  const char* const kIndented[] = {"<a>\n\t\t<b/></a>",
                                   "<a>\n\t\t"
                                   "0123456789abcdef<b/></a>",
                                   "<a>\t\t<b/></a>"};
  for (const char* xml : kIndented) {
    KelpDocument doc;
    doc.SetTabSize(INT_MAX);
    ASSERT_NE(doc.Parse(xml), nullptr) << doc.ErrorDesc();
    EXPECT_EQ(doc.RootElement()->FirstChildElement("b")->Column(), INT_MAX) << xml;
  }
}

TEST(NearTheLimit, ErrorPositionsStopThereToo) {
  const std::string xml = "<a>\n\n\n\n</b>";
  KelpParsingData start(xml.c_str(), 4, kLast - 1, kLast - 1);
  KelpDocument doc;
  EXPECT_EQ(doc.Parse(xml.c_str(), &start), nullptr);
  EXPECT_TRUE(kelp_test::HasError(doc, KELP_ERROR_READING_END_TAG, INT_MAX, 1));
}

}  // namespace
