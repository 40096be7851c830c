// The location tracker counts whole blocks of bytes at a time: plain runs, line breaks
// with their indents, well-formed UTF-8. These tests hold it to the byte-by-byte
// counting rules wherever a special byte falls inside or across such a block, wherever
// a stamp stops, and wherever the input ends in memory.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/location.h"
#include "parser/reference_cursor.h"

#include <sys/mman.h>

namespace {

using kelp_test::ReferenceCursor;

const KelpEncoding U8 = KELP_ENCODING_UTF8;
const KelpEncoding SB = KELP_ENCODING_LEGACY;

struct Special {
  const char* name;
  const char* bytes;
  KelpEncoding encoding;
};

class SpecialAtEveryOffset : public ::testing::TestWithParam<Special> {};

// One special byte (or sequence) at every offset of a long plain run: walked over in one
// stamp to the end, and in stamps that stop just before it, inside it and just after it.
TEST_P(SpecialAtEveryOffset, CountsAsOneByteAtATime) {
  const Special& s = GetParam();
  for (size_t offset = 0; offset < 24; ++offset) {
    const std::string text = std::string(offset, 'a') + s.bytes + std::string(19, 'b');
    const char* start = text.c_str();
    const size_t special = strlen(s.bytes);
    const std::vector<std::vector<size_t>> walks = {
        {text.size()}, {offset, offset + 1, offset + special, text.size()}};
    for (const std::vector<size_t>& stops : walks) {
      KelpParsingData data(start, 4, 0, 0);
      ReferenceCursor expected;
      expected.stamp = start;
      for (size_t stop : stops) {
        data.Stamp(start + stop, s.encoding);
        expected.Stamp(start + stop, 4, s.encoding);
        ASSERT_EQ(data.Cursor().row, expected.row) << "offset " << offset << " stop " << stop;
        ASSERT_EQ(data.Cursor().col, expected.col) << "offset " << offset << " stop " << stop;
      }
    }
  }
}

const Special kSpecials[] = {
    {"Tab", "\t", SB},
    {"LineFeed", "\n", SB},
    {"CarriageReturn", "\r", SB},
    {"CrLf", "\r\n", SB},
    {"LfCr", "\n\r", SB},
    {"VerticalTab", "\v", SB},
    {"FormFeed", "\f", SB},
    {"ControlByte", "\x01", SB},
    {"HighByteSingleByteMode", "\xC3\xA9", SB},
    {"MarkSingleByteMode", "\xEF\xBB\xBF", SB},
    {"TwoByteCharacter", "\xC3\xA9", U8},
    {"ThreeByteCharacter", "\xE2\x82\xAC", U8},
    {"FourByteCharacter", "\xF0\x9F\x98\x80", U8},
    {"ByteOrderMark", "\xEF\xBB\xBF", U8},
    {"NonCharacter", "\xEF\xBF\xBF", U8},
    {"OtherEFCharacter", "\xEF\xBC\xA1", U8},
    {"LoneContinuationByte", "\xA9", U8},
    {"LeadByteBeforeLineFeed", "\xC3\n", U8},
    {"CutThreeByteBeforeLineFeed", "\xE2\x82\n", U8},
    {"EFBeforeLineFeed", "\xEF\n\n", U8},
    {"DelByte", "\x7F", U8},
    {"TabInUtf8", "\t", U8},
    {"IndentAfterLineFeed", "\n\t\t", U8},
    {"IndentThenCr", "\n\t\r", SB},
    {"LineFeedThenCrLf", "\n\r\n", SB},
    {"TwoLineFeeds", "\n\n", U8},
    {"TabThenLineFeed", "\t\n", SB},
    {"OverlongLeadByte", "\xC0\x80", U8},
    {"LeadByteAboveF4", "\xF5\x80\x80\x80", U8},
    {"FourByteLeadCutShort", "\xF0\x9F\x98", U8},
    {"TwoLeadsInARow", "\xE2\xC3\xA9", U8},
    {"ContinuationAfterFullCharacter", "\xC3\xA9\xA9", U8},
};

INSTANTIATE_TEST_SUITE_P(Stamp, SpecialAtEveryOffset, ::testing::ValuesIn(kSpecials),
                         [](const auto& row) { return std::string(row.param.name); });

// Random texts, tab sizes and stamp points, several stamps per text, each continuing
// from where the last one stopped.
TEST(Stamp, AgreesWithByteByByteCountingOnRandomTexts) {
  const char* pieces[] = {"a",
                          "abcdefghij",
                          "        ",
                          "\t",
                          "\n",
                          "\r",
                          "\r\n",
                          "\n\r",
                          "\v",
                          "\x7F",
                          "\x80",
                          "\xC3\xA9",
                          "\xC3",
                          "\xE2\x82\xAC",
                          "\xF0\x9F\x98\x80",
                          "\xEF\xBB\xBF",
                          "\xEF\xBF\xBE",
                          "\xEF\x80\x80",
                          "\xEF"};
  const size_t kPieces = sizeof(pieces) / sizeof(*pieces);
  std::mt19937 rng(2026);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int n = rng() % 24;
    for (int i = 0; i < n; ++i) text += pieces[rng() % kPieces];
    const int tabsize = static_cast<int>(rng() % 6);
    const KelpEncoding encoding = (rng() % 2) ? U8 : SB;
    const char* start = text.c_str();

    KelpParsingData data(start, tabsize, 0, 0);
    ReferenceCursor expected;
    expected.stamp = start;
    for (int k = 0; k < 4; ++k) {
      const char* now = start + rng() % (text.size() + 1);
      data.Stamp(now, encoding);
      expected.Stamp(now, tabsize, encoding);
      ASSERT_EQ(data.Cursor().row, expected.row) << "round " << round;
      ASSERT_EQ(data.Cursor().col, expected.col) << "round " << round;
    }
  }
}

// Pieces of text with everything the counting rules tell apart, and the plain runs
// and indents between nodes that the block counting takes whole.
const char* const kPieces[] = {"a",
                               "abcdefghij",
                               "<element attribute=\"value\">",
                               "        ",
                               "\t",
                               "\t\t\t",
                               "\n",
                               "\n    ",
                               "\n\t\t",
                               "\r",
                               "\r\n",
                               "\n\r",
                               "\v",
                               "\x01",
                               "\x7F",
                               "\x80",
                               "\xBF",
                               "\xC0\x80",
                               "\xC1",
                               "\xC3\xA9",
                               "\xC3",
                               "\xD7\xA9\xD7\x9C",
                               "\xE2\x82\xAC",
                               "\xE4\xB8\xAD\xE6\x96\x87",
                               "\xE2\x82",
                               "\xF0\x9F\x98\x80",
                               "\xF0\x9F",
                               "\xF4\x8F\xBF\xBF",
                               "\xF5\x80",
                               "\xFF",
                               "\xEF\xBB\xBF",
                               "\xEF\xBF\xBE",
                               "\xEF\xBF\xBF",
                               "\xEF\xBC\x88",
                               "\xEF\x80\x80",
                               "\xEF",
                               "\xEF\xBF"};

std::string RandomText(std::mt19937& rng, int pieces) {
  std::string text;
  const int n = static_cast<int>(rng() % (pieces + 1));
  for (int i = 0; i < n; ++i) {
    // Long plain runs now and then, so that blocks of 16 are whole and cross.
    if (rng() % 8 == 0)
      text += std::string(1 + rng() % 40, "ax <\"="[rng() % 6]);
    else
      text += kPieces[rng() % (sizeof(kPieces) / sizeof(*kPieces))];
  }
  return text;
}

// Stamps at random points, mostly forward, sometimes behind the last one; the rows,
// columns and the position each walk stopped at must match.
void CheckRandomStamps(const char* start, size_t size, int tabsize, KelpEncoding encoding,
                       std::mt19937& rng, int startRow, int startCol) {
  KelpParsingData data(start, tabsize, startRow, startCol);
  ReferenceCursor expected;
  expected.row = startRow;
  expected.col = startCol;
  expected.stamp = start;
  size_t at = 0;
  for (int k = 0; k < 12; ++k) {
    if (rng() % 5 == 0)
      at = rng() % (size + 1);
    else
      at = std::min(size, at + rng() % 24);
    data.Stamp(start + at, encoding);
    expected.Stamp(start + at, tabsize, encoding);
    ASSERT_EQ(data.Cursor().row, expected.row) << "stamp " << k << " at " << at;
    ASSERT_EQ(data.Cursor().col, expected.col) << "stamp " << k << " at " << at;
  }
}

TEST(Stamp, AgreesWithByteByByteCountingOnRandomDocuments) {
  std::mt19937 rng(15);
  for (int round = 0; round < 30000; ++round) {
    std::string text = RandomText(rng, 40);
    if (rng() % 8 == 0 && !text.empty()) text[rng() % text.size()] = '\0';  // cut short
    const int tabsize = static_cast<int>(rng() % 10) - 1;
    const KelpEncoding encoding = (rng() % 3) ? U8 : SB;
    const int startRow = rng() % 4 ? 0 : static_cast<int>(rng() % 100);
    const int startCol = rng() % 4 ? 0 : static_cast<int>(rng() % 100) - 1;
    SCOPED_TRACE("round " + std::to_string(round));
    CheckRandomStamps(text.c_str(), text.size(), tabsize, encoding, rng, startRow, startCol);
    if (HasFatalFailure()) return;
  }
}

// The block walk against the walk one run and one special byte at a time, from every
// start: the same rows and columns, the same stopping place, and both drop a walk that
// meets the terminator.
TEST(WalkPositions, AgreesWithTheScalarWalk) {
  std::mt19937 rng(1517);
  for (int round = 0; round < 20000; ++round) {
    std::string text = RandomText(rng, 30);
    if (rng() % 4 == 0 && !text.empty()) text[rng() % text.size()] = '\0';  // cut short
    const char* start = text.c_str();
    const int tabsize = 1 + static_cast<int>(rng() % 8);
    const bool utf8 = rng() % 3 != 0;
    const size_t from = rng() % (text.size() + 1);
    const size_t to = from + rng() % (text.size() - from + 1);
    int64_t row = 3, col = 5, scalarRow = 3, scalarCol = 5;
    const char* end = kelp::WalkPositions(start + from, start + to, tabsize, utf8, &row, &col);
    const char* scalarEnd =
        kelp::WalkPositionsScalar(start + from, start + to, tabsize, utf8, &scalarRow, &scalarCol);
    ASSERT_EQ(end == nullptr, scalarEnd == nullptr) << "round " << round;
    if (!end) continue;
    ASSERT_EQ(end - start, scalarEnd - start) << "round " << round;
    ASSERT_EQ(row, scalarRow) << "round " << round;
    ASSERT_EQ(col, scalarCol) << "round " << round;
  }
}

// The walk reads 16 bytes at a time, past the target and the terminator. Input that
// ends at the last byte of a page, before one that cannot be read, must still be
// counted exactly and never read across.
TEST(Stamp, InputThatEndsAtAnUnreadablePage) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* memory =
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  char* pages = static_cast<char*>(memory);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  std::mt19937 rng(4096);
  for (int round = 0; round < 3000; ++round) {
    std::string text = RandomText(rng, 12);
    if (text.size() >= page) continue;
    char* start = pages + page - text.size() - 1;  // the terminator is the page's last byte
    memcpy(start, text.c_str(), text.size() + 1);
    const int tabsize = 1 + static_cast<int>(rng() % 8);
    const KelpEncoding encoding = (rng() % 2) ? U8 : SB;
    SCOPED_TRACE("round " + std::to_string(round));
    CheckRandomStamps(start, text.size(), tabsize, encoding, rng, 0, 0);
    if (HasFatalFailure()) break;
  }
  munmap(memory, 2 * page);
}

}  // namespace
