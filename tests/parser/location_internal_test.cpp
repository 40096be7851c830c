// Row and column counting of the location tracker.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "model/location.h"

namespace {

// A position as "row:col", both from 0, so one expectation states it whole.
std::string At(int row, int col) { return std::to_string(row) + ":" + std::to_string(col); }
std::string At(const KelpParsingData& data) { return At(data.Cursor().row, data.Cursor().col); }

struct StampCase {
  const char* name;
  const char* text;  // stamped up to its '|' (which is not part of the text walked)
  int tabsize;
  KelpEncoding encoding;
  int row, col;  // from 0
};

class StampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampTest, CountsRowsAndColumns) {
  const StampCase& c = GetParam();
  std::string text = c.text;
  size_t bar = text.find('|');
  // Checked before the erase, because std::string::erase throws when its start lies past the end,
  // as npos would.
  ASSERT_NE(bar, std::string::npos);
  text.erase(bar, 1);
  KelpParsingData data(text.c_str(), c.tabsize, 0, 0);
  // Both pointers are taken after the erase, which moves the bytes behind the bar down by one, so
  // offset bar is now the byte that followed it. "abc|" gives bar 3, the terminator, and so column
  // 3.
  data.Stamp(text.c_str() + bar, c.encoding);
  EXPECT_EQ(At(data), At(c.row, c.col));
}

const KelpEncoding U8 = KELP_ENCODING_UTF8;
const KelpEncoding SB = KELP_ENCODING_LEGACY;

// A tab moves to the next multiple of the tab size instead of adding it: two spaces and a tab
// reach 4, not 6, and a tab at 4 reaches 8. A line feed and a carriage return in either order make
// one row, two equal ones make two.
const StampCase kStamps[] = {
    {"Start", "|abc", 4, SB, 0, 0},
    {"Plain", "abc|", 4, SB, 0, 3},
    {"LineFeed", "<a>\n|<b/>", 4, SB, 1, 0},
    {"CrLf", "<a>\r\n|<b/>", 4, SB, 1, 0},
    {"LfCr", "<a>\n\r|<b/>", 4, SB, 1, 0},
    {"Cr", "<a>\r|<b/>", 4, SB, 1, 0},
    {"TwoCr", "<a>\r\r|<b/>", 4, SB, 2, 0},
    {"TwoLf", "\n\n|x", 4, SB, 2, 0},
    {"Tab", "\t|", 4, SB, 0, 4},
    {"SpacesThenTab", "  \t|", 4, SB, 0, 4},
    {"TabAtStop", "abcd\t|", 4, SB, 0, 8},
    {"TwoTabs", "\t\t|", 4, SB, 0, 8},
    {"TabSizeEight", "\t|", 8, SB, 0, 8},
    {"VerticalTabIsOneColumn", "\v\f|", 4, SB, 0, 2},
    {"TabSizeZeroCountsNothing", "ab\ncd|", 0, SB, 0, 0},
    {"NegativeTabSize", "ab\ncd|", -3, SB, 0, 0},
    {"Utf8TwoBytesOneColumn", "<a>\xC3\xA9|<b/>", 4, U8, 0, 4},
    {"SingleByteTwoColumns", "<a>\xC3\xA9|<b/>", 4, SB, 0, 5},
    {"Utf8FourBytes", "\xF0\x9F\x98\x80|", 4, U8, 0, 1},
    {"MarkTakesNoColumn", "\xEF\xBB\xBF|<a/>", 4, U8, 0, 0},
    {"NonCharactersTakeNoColumn", "\xEF\xBF\xBE\xEF\xBF\xBF|", 4, U8, 0, 0},
    {"OtherEFCharacterIsOneColumn", "\xEF\xBC\xA1|", 4, U8, 0, 1},
    {"MarkInSingleByteMode", "\xEF\xBB\xBF|", 4, SB, 0, 3},
    {"LoneContinuationByte", "\xA9\xA9|", 4, U8, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Stamp, StampTest, ::testing::ValuesIn(kStamps),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Stamp, OnlyMovesForwardAndContinuesFromTheLastStamp) {
  const char* text = "ab\ncd\nef";
  KelpParsingData data(text, 4, 0, 0);
  data.Stamp(text + 4, SB);
  EXPECT_EQ(At(data), "1:1");
  data.Stamp(text + 1, SB);  // behind: unchanged
  EXPECT_EQ(At(data), "1:1");
  data.Stamp(text + 7, SB);
  EXPECT_EQ(At(data), "2:1");
}

// Offset 2 adds two columns to the given 7. Offset 4 is one character into the next row, whose
// columns count from 0 and not from the starting 7.
TEST(Stamp, StartsFromTheGivenLocation) {
  const char* text = "ab\ncd";
  KelpParsingData data(text, 4, 5, 7);
  data.Stamp(text + 2, SB);
  EXPECT_EQ(At(data), "5:9");
  data.Stamp(text + 4, SB);
  EXPECT_EQ(At(data), "6:1");
}

TEST(Stamp, AWalkThatMeetsTheTerminatorIsDropped) {
  // Two texts in one buffer: stamping into the second must not count the first's end.
  const char buffer[] = "ab\0cd";
  KelpParsingData data(buffer, 4, 0, 0);
  data.Stamp(buffer + 1, SB);
  // The walk from offset 1 passes 'b' and meets the terminator at 2, short of its target at 4. The
  // column for 'b' is not kept either: the cursor stays at 0:1 and does not become 0:2.
  data.Stamp(buffer + 4, SB);
  EXPECT_EQ(At(data), "0:1");
}

// Each lead byte announces more bytes than the text holds. The cut character still takes one
// column however many of its bytes are present, so with the 'a' the column is 2, and a second
// stamp at the same place adds nothing.
TEST(Stamp, Utf8CharacterCutByTheTerminatorEndsTheWalk) {
  const char* cut[] = {"a\xC3", "a\xEF", "a\xEF\xBB", "a\xF0\x9F"};
  for (const char* text : cut) {
    KelpParsingData data(text, 4, 0, 0);
    data.Stamp(text + strlen(text), U8);  // up to the terminator itself
    EXPECT_EQ(At(data), "0:2") << text;
    data.Stamp(text + strlen(text), U8);
    EXPECT_EQ(data.Cursor().col, 2) << text;
  }
}

}  // namespace
