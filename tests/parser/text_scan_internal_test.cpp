// The block-at-a-time text run scanner against the byte-at-a-time one: both must end a
// run at the very same byte on every input, whatever the input's place relative to a
// 16-byte boundary, and neither may read a byte the sanitizer reports.
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "parser/scan.h"

namespace {

// Pieces the random inputs are made of: plain ASCII, each kind of white space and
// control byte, the stop bytes, end-tag bytes, valid and broken UTF-8, 0 bytes.
const char* const kPieces[] = {
    "a",
    "Z",
    "9",
    ".",
    " ",
    "  ",
    "\t",
    "\n",
    "\r",
    "\r\n",
    "\v",
    "\x01",
    "\x1F",
    "&",
    "&amp;",
    "<",
    "</p>",
    "]",
    "]]>",
    "-",
    "-->",
    "\xC3\xA9",
    "\xE2\x82\xAC",
    "\xF0\x9F\x98\x80",
    "\xC3",
    "\xE2\x82",
    "\x80",
    "\xBF",
    "\xFF",
    "\xEF\xBB\xBF",
    "\0",
    "abcdefghijklmnop",
    "word ",
    " x",
    "\xC3 ",
    " \xC3\xA9",
};
const char kFirsts[] = {'<', 0, ']', '-', 'a', ' ', '&', '\xC3', '\x80'};

std::string RandomText(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(0, 40);
  std::uniform_int_distribution<size_t> piece(0, sizeof kPieces / sizeof *kPieces - 1);
  std::uniform_int_distribution<int> plainBias(0, 3);
  std::string text;
  for (int n = count(rng); n > 0; --n) {
    // Long plain runs are the case the block scan is for; make them common.
    if (plainBias(rng) == 0) {
      text.append(std::uniform_int_distribution<int>(1, 40)(rng), 'q');
      continue;
    }
    const char* p = kPieces[piece(rng)];
    text.append(p, *p ? strlen(p) : 1);
  }
  return text;
}

// Every start position of `text` placed at every offset from a 16-byte boundary, in
// every mode and with every end-tag byte: the two scanners agree.
void ExpectSameRuns(const std::string& text) {
  alignas(16) char buffer[16 + 2048 + 16];
  ASSERT_LT(text.size(), 2048u);
  for (size_t offset = 0; offset < 16; ++offset) {
    char* in = buffer + offset;
    memcpy(in, text.data(), text.size());
    in[text.size()] = 0;
    // Bytes after the terminator that would extend a run if the scan went on.
    memset(in + text.size() + 1, 'q', sizeof buffer - offset - text.size() - 1);
    const size_t length = strlen(in);  // an embedded 0 byte ends the input
    for (size_t start = 0; start <= length; ++start) {
      for (char first : kFirsts) {
        for (int mode = 0; mode < 4; ++mode) {
          const bool condensing = mode & 1, utf8 = mode & 2;
          const char* expected = kelp::TextRunEndScalar(in + start, first, condensing, utf8);
          const char* got = kelp::TextRunEnd(in + start, first, condensing, utf8);
          ASSERT_EQ(got - in, expected - in)
              << "text \"" << testing::PrintToString(text) << "\" offset " << offset << " start "
              << start << " first " << int(first) << " condensing " << condensing << " utf8 "
              << utf8;
          ASSERT_LE(static_cast<size_t>(got - in), length);
        }
      }
    }
  }
}

TEST(TextRunScan, AgreesWithTheByteScanOnRandomInputs) {
  std::mt19937 rng(20261222);
  for (int i = 0; i < 400; ++i) ExpectSameRuns(RandomText(rng));
}

TEST(TextRunScan, AgreesOnHandPickedInputs) {
  const char* const cases[] = {
      "",
      "plain text longer than one block of sixteen bytes, then <tag>",
      "a b  c\td\ne&amp;f",
      "0123456789abcde \x41",  // a space as the last byte of a block
      "0123456789abcdef ",     // a space right before the terminator
      "caf\xC3\xA9 au lait \xE2\x82\xAC 12",
      "broken \xC3<b> and \xE2\x82</b>",
      " \xC3\xA9 \xC3 x",
      "ctl\x01\x02\x7F bytes",
  };
  for (const char* text : cases) ExpectSameRuns(text);
}

// Inputs in blocks of exactly their own size: the block reads around them stay
// unreported under AddressSanitizer, and a run never passes the terminator.
TEST(TextRunScan, ReadsNoFurtherThanTheTerminatorsBlock) {
  for (size_t length = 0; length < 64; ++length) {
    std::unique_ptr<char[]> in(new char[length + 1]);
    memset(in.get(), 'q', length);
    in[length] = 0;
    for (size_t start = 0; start <= length; ++start) {
      for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(kelp::TextRunEnd(in.get() + start, '<', mode & 1, mode & 2), in.get() + length);
      }
    }
  }
}

}  // namespace
