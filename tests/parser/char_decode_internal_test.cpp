// Byte classes, references and UTF-8 encoding.
#include <string>

#include <gtest/gtest.h>

#include "parser/char_decode.h"

namespace {

// Checks kelp::GetChar against a table of inputs, then the lower-level helpers directly. A
// CharCase row carries the input, the encoding, the bytes expected and how far the read position
// should move, and the parameterized test below runs once per row. GetEntity is held to GetChar's
// answer for the same text, ConvertUTF32ToUTF8 to fixed byte strings, and the byte classes to
// ranges written out in the loop over the 256 byte values.
struct CharCase {
  const char* name;
  const char* in;
  KelpEncoding encoding;
  const char* bytes;  // what the character decodes to
  int length;
  int advance;  // bytes consumed; -1 for an absent result
};

class GetCharTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(GetCharTest, DecodesOneCharacter) {
  const CharCase& c = GetParam();
  char buf[kelp::kCharBytes] = {};
  // No row expects -7, so a GetChar that returned a position without setting the length would fail
  // the comparison below.
  int length = -7;
  const char* next = kelp::GetChar(c.in, buf, &length, c.encoding);
  // A failing row checks the null result alone; its bytes and length columns are not compared.
  if (c.advance < 0) {
    EXPECT_EQ(next, nullptr);
    return;
  }
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next - c.in, c.advance);
  // Must stop the test on a mismatch, because the next line uses this length to read from both
  // buffers.
  ASSERT_EQ(length, c.length);
  // Both strings are built with a length so that a zero byte counts: "&#0;" must give one '\0',
  // which a C string comparison would take for empty text.
  EXPECT_EQ(std::string(buf, length), std::string(c.bytes, c.length));
}

const KelpEncoding U8 = KELP_ENCODING_UTF8;
const KelpEncoding SB = KELP_ENCODING_LEGACY;
const KelpEncoding UN = KELP_ENCODING_UNKNOWN;
const KelpEncoding L1 = kelp::kEncodingLatin1;

// Output length and bytes consumed are separate columns because they can differ. In single-byte
// mode "&#8230;" consumes 7 bytes but gives the 8 of "&#x2026;", since a reference that does not
// fit is rewritten in hex without leading zeros. "&#4294967361;" is 2^32 + 65, which wraps to 65
// and gives 'A'. An unknown name such as "&nbsp;" yields the bare '&' and moves one byte, leaving
// the rest to be read as plain characters.
const CharCase kChars[] = {
    {"Plain", "ab", SB, "a", 1, 1},
    {"DecimalUtf8", "&#65;x", U8, "A", 1, 5},
    {"DecimalSingle", "&#65;x", SB, "A", 1, 5},
    {"Hex", "&#x41;", U8, "A", 1, 6},
    {"HexLeadingZeros", "&#x0041;", SB, "A", 1, 8},
    {"HexUpperDigits", "&#x2aF;", U8, "\xCA\xAF", 2, 7},
    {"UpperXIsDecimalAndFails", "&#X41;", U8, "", 0, -1},
    {"EuroUtf8", "&#x20AC;", U8, "\xE2\x82\xAC", 3, 8},
    {"EuroSingleByteKeepsReference", "&#x20AC;", SB, "&#x20AC;", 8, 8},
    {"EuroUnknownIsUtf8", "&#x20AC;", UN, "\xE2\x82\xAC", 3, 8},
    {"EllipsisSingleByteKeepsReference", "&#8230;", SB, "&#x2026;", 8, 7},
    {"HighAsciiSingleByteKeepsReference", "&#xE9;", SB, "&#xE9;", 6, 6},
    {"LowAsciiSingleByteIsAByte", "&#x7F;", SB, "\x7F", 1, 6},
    {"Latin1KeepsItsBytes", "&#xE9;", L1, "\xE9", 1, 6},
    {"Latin1KeepsReferenceAbove255", "&#x100;", L1, "&#x100;", 7, 7},
    {"ReferenceTextHasNoLeadingZeros", "&#x00E9;", SB, "&#xE9;", 6, 8},
    {"ZeroDecimal", "&#0;", U8, "\0", 1, 4},
    {"EmptyHex", "&#x;", SB, "\0", 1, 4},
    {"EmptyDecimal", "&#;", U8, "\0", 1, 3},
    {"AboveUnicodeStillEncoded", "&#x110000;", U8, "\xF4\x90\x80\x80", 4, 10},
    {"TooLargeGivesNothing", "&#x200000;a", U8, "", 0, 10},
    {"NoSemicolon", "&#65 x", U8, "", 0, -1},
    {"NonDigitBeforeSemicolon", "&#65 x;", U8, "", 0, -1},
    {"HexAfterXAtEnd", "&#x", U8, "", 0, -1},
    {"BackwardScanStopsAtNearestX", "&#x1x2;", U8, "\x02", 1, 7},
    {"DecimalWraps", "&#4294967361;", SB, "A", 1, 13},
    {"LargestReferenceText", "&#4294967295;", SB, "&#xFFFFFFFF;", 12, 13},
    {"Lt", "&lt;b", SB, "<", 1, 4},
    {"Amp", "&amp;", U8, "&", 1, 5},
    {"Gt", "&gt;", U8, ">", 1, 4},
    {"Quot", "&quot;", SB, "\"", 1, 6},
    {"Apos", "&apos;", SB, "'", 1, 6},
    {"UpperCaseNameKeepsAmpersand", "&LT;", U8, "&", 1, 1},
    {"UnknownNameKeepsAmpersand", "&nbsp;", SB, "&", 1, 1},
    {"HashAtEndKeepsAmpersand", "&#", U8, "&", 1, 1},
    {"TwoByteUtf8", "\xC3\xA9x", U8, "\xC3\xA9", 2, 2},
    {"TwoByteSingleByteMode", "\xC3\xA9x", SB, "\xC3", 1, 1},
    {"LoneContinuationByte", "\xA9x", U8, "\xA9", 1, 1},
    {"FourByte", "\xF0\x9F\x98\x80", U8, "\xF0\x9F\x98\x80", 4, 4},
    {"SequenceCutByTerminator", "\xE2\x82", U8, "\xE2\x82", 2, 2},
    {"LeadByteLeavesMarkup", "\xC3<", U8, "\xC3", 1, 1},
    {"LeadByteLeavesQuote", "\xE2\x82'", U8, "\xE2\x82", 2, 2},
    {"LeadByteBeforeAscii", "\xF0\x9F\x61", U8, "\xF0\x9F", 2, 2},  // \x61 is a
};

INSTANTIATE_TEST_SUITE_P(Chars, GetCharTest, ::testing::ValuesIn(kChars),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GetEntity, IsWhatGetCharGivesAtAnAmpersand) {
  char a[kelp::kCharBytes] = {};
  char b[kelp::kCharBytes] = {};
  int la = 0;
  int lb = 0;
  const char* text = "&#x263A;";
  // Both calls get the same pointer, so equal results mean that they consumed the same number of
  // bytes.
  EXPECT_EQ(kelp::GetEntity(text, a, &la, U8), kelp::GetChar(text, b, &lb, U8));
  EXPECT_EQ(std::string(a, la), std::string(b, lb));
}

struct Utf8Case {
  unsigned long code;
  const char* bytes;
  int length;
};

TEST(ConvertUTF32ToUTF8, EncodesEveryLengthAndRejectsOnlyHugeValues) {
  // The codes sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
  // two and 0x800 three, 0xFFFF three and 0x10000 four. 0x1FFFFF fills the 21 bits a four-byte
  // form can hold, so 0x200000 gives length 0.
  const Utf8Case cases[] = {
      {0x0, "\0", 1},
      {0x7F, "\x7F", 1},
      {0x80, "\xC2\x80", 2},
      {0x7FF, "\xDF\xBF", 2},
      {0x800, "\xE0\xA0\x80", 3},
      {0xD800, "\xED\xA0\x80", 3},  // surrogates are not rejected
      {0xFFFF, "\xEF\xBF\xBF", 3},
      {0x10000, "\xF0\x90\x80\x80", 4},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF", 4},
      {0x200000, "", 0},
  };
  for (const Utf8Case& c : cases) {
    // No expected string contains '?', so a byte left unwritten shows up. There is no room for a
    // terminator; the result is read by its length.
    char out[4] = {'?', '?', '?', '?'};
    int length = -1;
    kelp::ConvertUTF32ToUTF8(c.code, out, &length);
    ASSERT_EQ(length, c.length) << std::hex << c.code;
    EXPECT_EQ(std::string(out, length), std::string(c.bytes, c.length)) << std::hex << c.code;
  }
}

TEST(ByteClasses, FollowFixedTablesNotTheLocale) {
  // The counter is an int because an unsigned char would wrap to 0 before reaching 256 and the
  // loop would not end.
  for (int b = 0; b < 256; ++b) {
    unsigned char u = static_cast<unsigned char>(b);
    // Bytes from 0x7F up count as letters in both encodings, so the bytes of a multi-byte UTF-8
    // character can stand in a name.
    bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b >= 0x7F;
    bool digit = b >= '0' && b <= '9';
    bool space = b == ' ' || (b >= 0x09 && b <= 0x0D);
    EXPECT_EQ(kelp::IsAlpha(u, U8) != 0, letter) << b;
    EXPECT_EQ(kelp::IsAlpha(u, SB) != 0, letter) << b;
    EXPECT_EQ(kelp::IsAlphaNum(u, U8) != 0, letter || digit) << b;
    EXPECT_EQ(kelp::IsWhiteSpace(static_cast<char>(b)), space) << b;
    EXPECT_EQ(kelp::IsWhiteSpace(b), space) << b;
    int lower = (b >= 'A' && b <= 'Z') ? b + 32 : b;
    EXPECT_EQ(kelp::ToLower(b, U8), lower) << b;
    // Where a caller holds a signed char, bytes from 0x80 up arrive as negative numbers, 0xE9 as
    // -23, and must come back unchanged.
    EXPECT_EQ(kelp::ToLower(static_cast<signed char>(b), SB), static_cast<signed char>(lower));
  }
  EXPECT_FALSE(kelp::IsWhiteSpace(-1));
  // 288 has the low byte 0x20, so a version that cut its argument down to a byte would wrongly
  // answer true.
  EXPECT_FALSE(kelp::IsWhiteSpace(256 + ' '));
}

}  // namespace
