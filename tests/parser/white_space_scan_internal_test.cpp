// Skipping white space, which steps over blocks of bytes at a time: it must stop at the
// very byte a one-at-a-time reading stops at, wherever the run lies relative to a
// 16-byte boundary or a page end, and never read a byte the sanitizer reports.
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "model/char_tables.h"
#include "parser/scan.h"

#include <sys/mman.h>

namespace {

const KelpEncoding SB = KELP_ENCODING_UNKNOWN;
const KelpEncoding U8 = KELP_ENCODING_UTF8;

// One byte at a time: white space, and in UTF-8 mode the sequences passed over like it.
const char* ReferenceSkip(const char* p, KelpEncoding encoding) {
  if (!p || !*p) return 0;
  for (;;) {
    while (kelp::IsWhiteSpace(*p)) ++p;
    if (encoding != U8 || !kelp::IsSkippedSequence(p)) return p;
    p += 3;
  }
}

// Pieces of the random inputs: each white-space byte, the bytes just outside that range,
// the skipped sequences and their broken forms, a long run, a 0 byte.
const char* const kPieces[] = {
    " ",        "\t",   "\n",           "\v",           "\f",
    "\r",       "\x08", "\x0E",         "\x1F",         "!",
    "a",        "<",    "\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
    "\xEF\xBB", "\xEF", "\xA0",         "\0",           "                    ",
};

void ExpectSameSkips(const std::string& text) {
  alignas(16) char buffer[16 + 512 + 16];
  ASSERT_LT(text.size(), 512u);
  for (size_t offset = 0; offset < 16; ++offset) {
    char* in = buffer + offset;
    memcpy(in, text.data(), text.size());
    in[text.size()] = 0;
    // White space after the terminator, which a scan that went on would take.
    memset(in + text.size() + 1, ' ', sizeof buffer - offset - text.size() - 1);
    const size_t length = strlen(in);
    for (size_t start = 0; start <= length; ++start) {
      for (KelpEncoding encoding : {SB, U8}) {
        const char* expected = ReferenceSkip(in + start, encoding);
        const char* got = kelp::SkipWhiteSpace(in + start, encoding);
        ASSERT_EQ(got, expected) << "text \"" << testing::PrintToString(text) << "\" offset "
                                 << offset << " start " << start << " utf8 " << (encoding == U8);
        ASSERT_EQ(kelp::SkipWhiteSpaceAt(in + start, encoding), expected);
      }
    }
  }
}

TEST(WhiteSpaceSkip, AgreesWithTheByteScanOnRandomInputs) {
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<int> count(0, 30);
  std::uniform_int_distribution<size_t> piece(0, sizeof kPieces / sizeof *kPieces - 1);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int n = count(rng); n > 0; --n) {
      const char* p = kPieces[piece(rng)];
      text.append(p, *p ? strlen(p) : 1);
    }
    ExpectSameSkips(text);
  }
}

TEST(WhiteSpaceSkip, AgreesOnHandPickedInputs) {
  const char* const cases[] = {
      "",
      " ",
      " x",              // the lone space before an attribute
      " \xEF\xBB\xBFx",  // a lone space, then a byte-order mark
      "\n    <a>",
      "                                 x",  // longer than two blocks
      "                ",                    // exactly one block, then the terminator
      "\t\n\v\f\r \x1F",
  };
  for (const char* text : cases) ExpectSameSkips(text);
}

// A run that ends at the last byte of a page followed by an unmapped page: the scan
// reads nothing of that page, whatever the run's length.
TEST(WhiteSpaceSkip, StopsAtTheTerminatorBeforeAnUnmappedPage) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* pages = static_cast<char*>(map);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  char* end = pages + page - 1;  // the terminator
  for (size_t length = 0; length < 40; ++length) {
    memset(end - length, ' ', length);
    *end = 0;
    for (KelpEncoding encoding : {SB, U8}) {
      // Null for the terminator itself; a run stops on it.
      EXPECT_EQ(kelp::SkipWhiteSpace(end - length, encoding), length ? end : nullptr) << length;
      if (length) {
        end[-1] = 'x';
        EXPECT_EQ(kelp::SkipWhiteSpace(end - length, encoding), end - 1) << length;
        end[-1] = ' ';
      }
    }
  }
  munmap(map, 2 * page);
}

}  // namespace
