// The location tracker skips plain bytes several at a time. These tests hold it to the
// byte-by-byte counting rules wherever a special byte falls inside or across such a
// stretch, and wherever a stamp stops.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/location.h"
#include "parser/chars.h"

namespace {

const KelpEncoding U8 = KELP_ENCODING_UTF8;
const KelpEncoding SB = KELP_ENCODING_LEGACY;

// The counting rules applied one byte (or one UTF-8 character) at a time.
struct ReferenceCursor {
  int row = 0;
  int col = 0;
  const char* stamp;

  void Stamp(const char* now, int tabsize, KelpEncoding encoding) {
    if (tabsize < 1) return;
    int r = row;
    int c = col;
    const char* p = stamp;
    while (p < now) {
      const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
      if (*u == 0) return;
      if (*u == '\t') {
        ++p;
        c = (c / tabsize + 1) * tabsize;
      } else if (*u == '\n' || *u == '\r') {
        const char other = (*u == '\n') ? '\r' : '\n';
        ++r;
        c = 0;
        ++p;
        if (*p == other) ++p;
      } else if (encoding == U8 && *u == 0xEF &&
                 ((u[1] == 0xBB && u[2] == 0xBF) ||
                  (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
        p += 3;  // the mark and the two non-characters take no column
      } else if (encoding == U8) {
        // A lead byte and the continuation bytes that follow it, up to its length.
        int n = kelp::utf8ByteTable[*u];
        ++p;
        while (--n > 0 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
        ++c;
      } else {
        ++p;
        ++c;
      }
    }
    row = r;
    col = c;
    stamp = p;
  }
};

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

}  // namespace
