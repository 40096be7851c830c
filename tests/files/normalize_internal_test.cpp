// Line-end folding and the chunked reader, driven directly.
#include <stdlib.h>
#include <string.h>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "files/chunked_read.h"
#include "files/normalize.h"

namespace {

struct FoldCase {
  const char* name;
  std::string in;
  std::string out;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FoldCase; failures then show the row's name.
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

// A CR takes at most one following LF with it: in "a\r\r\nb" the first CR becomes a line feed
// alone and the CR LF pair becomes a second. Rows with an embedded NUL give an explicit length,
// since a plain literal would end at that NUL.
const FoldCase kFoldCases[] = {
    {"Empty", "", ""},
    {"NoLineEnds", "abc", "abc"},
    {"LineFeedsUntouched", "a\nb\n\n", "a\nb\n\n"},
    {"CrLf", "a\r\nb\r\n", "a\nb\n"},
    {"LoneCr", "a\rb\r", "a\nb\n"},
    {"CrCrLf", "a\r\r\nb", "a\n\nb"},
    {"LfCr", "a\n\rb", "a\n\nb"},
    {"OnlyCrs", "\r\r\r", "\n\n\n"},
    {"CrLfCrLf", "\r\n\r\n", "\n\n"},
    {"LeadingCrLf", "\r\nx", "\nx"},
    {"NulEndsText", std::string("a\r\nb\0c\r\nd", 9), "a\nb"},
    {"NulFirst", std::string("\0abc", 4), ""},
    {"CrBeforeNul", std::string("a\r\0\nb", 5), "a\n"},
};

class FoldsLineEnds : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldsLineEnds, InPlace) {
  const FoldCase& c = GetParam();
  std::string buf = c.in;  // its data() holds a NUL after the last byte
  size_t length = kelp::NormalizeLineEnds(&buf[0], buf.size());
  EXPECT_EQ(std::string(buf.data(), length), c.out);
  // Where folding shortened the text, the NUL must have been written at the new end: "a\r\nb\r\n"
  // goes from 6 bytes to 4, so buf[4] is checked.
  EXPECT_EQ(buf[length], '\0');
}

// The prefix names this suite Files/FoldsLineEnds, which keeps it apart from the plain TEST suite
// below.
INSTANTIATE_TEST_SUITE_P(Files, FoldsLineEnds, ::testing::ValuesIn(kFoldCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(FoldsLineEnds, LongTextWithManyRuns) {
  std::string in, out;
  for (int i = 0; i < 10000; ++i) {
    in += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    out += "line " + std::to_string(i) + "\n";
  }
  size_t length = kelp::NormalizeLineEnds(&in[0], in.size());
  EXPECT_EQ(std::string(in.data(), length), out);
}

// A source of `size` bytes that counts how often it was asked, and can fail.
struct FakeSource {
  size_t size;
  size_t fail_at_call;  // 0: never fails
  size_t pos = 0;
  size_t calls = 0;

  long Read(char* dest, size_t n) {
    ++calls;
    if (fail_at_call && calls == fail_at_call) return -1;
    // pos never passes size, so the unsigned subtraction cannot wrap; at the end it yields 0.
    size_t got = size - pos < n ? size - pos : n;
    for (size_t i = 0; i < got; ++i) dest[i] = static_cast<char>('a' + (pos + i) % 26);
    pos += got;
    return static_cast<long>(got);
  }
};

struct ChunkCase {
  const char* name;
  size_t size;
  size_t calls;
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

// A short read ends the loop, but a full one does not: exactly one chunk takes a second call,
// which returns 0.
const ChunkCase kChunkCases[] = {
    {"Empty", 0, 1},
    {"OneByte", 1, 1},
    {"OneShortOfAChunk", kelp::kReadChunk - 1, 1},
    {"ExactlyAChunk", kelp::kReadChunk, 2},
    {"OneByteIntoTheSecondChunk", kelp::kReadChunk + 1, 2},
    {"ExactlyTwoChunks", 2 * kelp::kReadChunk, 3},
};

class ReadsInChunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ReadsInChunks, ToTheEnd) {
  FakeSource source{GetParam().size, 0};
  char* buf = nullptr;
  size_t length = 12345;
  ASSERT_EQ(kelp::ReadInChunks([&](char* d, size_t n) { return source.Read(d, n); }, SIZE_MAX, &buf,
                               &length),
            kelp::kChunkedReadOk);
  EXPECT_EQ(length, GetParam().size);
  EXPECT_EQ(source.calls, GetParam().calls);
  bool intact = true;
  for (size_t i = 0; i < length; ++i) intact &= buf[i] == static_cast<char>('a' + i % 26);
  EXPECT_TRUE(intact);
  buf[length] = '\0';  // the spare byte for the terminator is there
  free(buf);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadsInChunks, ::testing::ValuesIn(kChunkCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ReadsInChunks, FailureReleasesTheBuffer) {
  // Fails on the third pass, after two full chunks were read; the sanitizer build
  // catches the leak if the buffer is not released.
  FakeSource source{10 * kelp::kReadChunk, 3};
  char* buf = nullptr;
  size_t length = 0;
  EXPECT_EQ(kelp::ReadInChunks([&](char* d, size_t n) { return source.Read(d, n); }, SIZE_MAX, &buf,
                               &length),
            kelp::kChunkedReadFailed);
  EXPECT_EQ(buf, nullptr);
}

// A source against the most a read may take: at or under it the read completes, over it
// the read stops having taken one byte more than allowed, and nothing stays allocated.
TEST(ReadsInChunks, StopsOneBytePastTheMost) {
  struct Row {
    size_t size, max;
    kelp::ChunkedReadResult result;
    size_t taken;  // bytes the source gave
  };
  const size_t chunk = kelp::kReadChunk;
  const Row rows[] = {
      {0, 0, kelp::kChunkedReadOk, 0},
      {1, 0, kelp::kChunkedReadTooLarge, 1},
      {10, 10, kelp::kChunkedReadOk, 10},
      {11, 10, kelp::kChunkedReadTooLarge, 11},
      {5 * chunk, 10, kelp::kChunkedReadTooLarge, 11},
      {chunk, chunk, kelp::kChunkedReadOk, chunk},
      {2 * chunk, chunk + 5, kelp::kChunkedReadTooLarge, chunk + 6},
      {2 * chunk + 3, 3 * chunk, kelp::kChunkedReadOk, 2 * chunk + 3},
  };
  for (const Row& row : rows) {
    FakeSource source{row.size, 0};
    char* buf = nullptr;
    size_t length = 0;
    EXPECT_EQ(kelp::ReadInChunks([&](char* d, size_t n) { return source.Read(d, n); }, row.max,
                                 &buf, &length),
              row.result)
        << row.size << " against " << row.max;
    EXPECT_EQ(source.pos, row.taken) << row.size << " against " << row.max;
    if (row.result == kelp::kChunkedReadOk) {
      EXPECT_EQ(length, row.size);
      free(buf);
    } else {
      EXPECT_EQ(buf, nullptr);
    }
  }
}

}  // namespace
