// EncodeString, the escaping of text and attribute values, byte by byte; and the
// indented layout written once over a sink, into a string and into streams that fail.
#include <stdio.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "output/escape.h"
#include "output/layout_samples.h"
#include "output/sink.h"
#include "output/write.h"

namespace {

struct EscapeCase {
  const char* name;
  std::string in;
  std::string out;
};

class Encode : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Encode, AppendsEscapedBytes) {
  const EscapeCase& c = GetParam();
  std::string out;
  kelp::EncodeString(c.in, &out);
  EXPECT_EQ(out, c.out);
}

const EscapeCase kEscapeCases[] = {
    {"Empty", "", ""},
    {"Plain", "hello world", "hello world"},
    {"LessThan", "a<b", "a&lt;b"},
    {"AllFiveInTableOrder", "&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
    {"HexReferencePassesThrough", "&#x41;", "&#x41;"},
    {"HexReferenceInsideText", "a&#x41;b&c", "a&#x41;b&amp;c"},
    {"DecimalReferenceEscaped", "&#65;", "&amp;#65;"},
    {"UpperCaseXEscaped", "&#X41;", "&amp;#X41;"},
    {"LoneHexPrefix", "&#x", "&#x"},
    {"HexWithoutSemicolonKeepsLastByte", "&#x4", "&#x4"},
    {"HexWithoutSemicolonLastByteEscaped", "&#x&", "&#x&amp;"},
    {"HexWithoutSemicolonLastByteControl", "&#x\n", "&#x&#x0A;"},
    {"RawInsideReference", "&#x<;", "&#x<;"},
    {"ControlInsideReferenceRaw", "&#x\t;", "&#x\t;"},
    {"ReferenceStopsAtFirstSemicolon", "&#x1;<;", "&#x1;&lt;;"},
    {"TwoReferences", "&#x41;&#x42;", "&#x41;&#x42;"},
    {"AmpersandHashAtEnd", "a&#", "a&amp;#"},
    {"EntityReferencePassesThrough", "a&nbsp;b", "a&nbsp;b"},
    {"AmpersandWithoutReferenceEscaped", "a & b", "a &amp; b"},
    {"Tab", "\t", "&#x09;"},
    {"LineFeed", "\n", "&#x0A;"},
    {"CarriageReturn", "\r", "&#x0D;"},
    {"ByteOne", "\x01", "&#x01;"},
    {"ByteThirtyOne", "\x1f", "&#x1F;"},
    {"Nul", std::string("a\0b", 3), "a&#x00;b"},
    {"Delete", "\x7f", "\x7f"},
    {"Utf8", "caf\xc3\xa9", "caf\xc3\xa9"},
    {"HighBytes", "\x80\xff\xfe", "\x80\xff\xfe"},
    {"SpaceUnchanged", " ", " "},
};

INSTANTIATE_TEST_SUITE_P(EncodeString, Encode, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(EncodeString, AppendsAfterExistingText) {
  std::string out = "x=";
  kelp::EncodeString("<", &out);
  EXPECT_EQ(out, "x=&lt;");
}

TEST(EncodeString, LongRunsBetweenEscapes) {
  const std::string run(50000, 'r');
  std::string out;
  kelp::EncodeString(run + "&" + run + "\n", &out);
  EXPECT_EQ(out, run + "&amp;" + run + "&#x0A;");
}

// Long runs are scanned many bytes at a time: a byte that needs escaping must be found
// wherever it stands in such a run, and bytes next to the escaped range left alone.
TEST(EncodeString, FindsEachSpecialByteAtEveryOffset) {
  const struct {
    char byte;
    const char* escaped;
  } kBytes[] = {{'&', "&amp;"},   {'<', "&lt;"},    {'>', "&gt;"},      {'"', "&quot;"},
                {'\'', "&apos;"}, {'\0', "&#x00;"}, {'\x1f', "&#x1F;"}, {'\n', "&#x0A;"},
                {' ', " "},       {'\x7f', "\x7f"}, {'\x80', "\x80"},   {'\xff', "\xff"}};
  for (const auto& b : kBytes) {
    for (size_t at = 0; at < 40; ++at) {
      std::string in(40, 'a');
      in[at] = b.byte;
      std::string out;
      kelp::EncodeString(in, &out);
      EXPECT_EQ(out, std::string(at, 'a') + b.escaped + std::string(39 - at, 'a'))
          << "byte " << static_cast<int>(static_cast<unsigned char>(b.byte)) << " at " << at;
    }
  }
}

// The same escaping reaches a sink; a sink's buffer boundary must not split anything.
TEST(PutEscaped, MatchesEncodeStringAcrossBufferBoundaries) {
  std::string in;
  for (int i = 0; i < 20000; ++i) in += (i % 7 == 0) ? "&#x41;" : (i % 5 == 0) ? "<\t" : "ab";
  std::string expected;
  kelp::EncodeString(in, &expected);
  std::string got = "pre";
  {
    kelp::StringSink sink(&got);
    sink.Put("", 0);
    kelp::PutEscaped(sink, in.data(), in.size(), kelp::References::All());
    EXPECT_TRUE(sink.Flush());
  }
  EXPECT_EQ(got, "pre" + expected);
}

// Every byte that needs escaping, at every position of short and medium strings, and
// after every earlier escape: the scan, which takes the last sixteen bytes or fewer in
// overlapping pieces, must stop exactly there.
TEST(PlainLength, StopsAtTheFirstByteToEscape) {
  const std::string special = std::string("&<>\"'\n\t\x1f", 8) + std::string(1, '\0');
  for (size_t n = 0; n <= 40; ++n) {
    const std::string plain(n, 'a');
    EXPECT_EQ(kelp::PlainLength(plain.data(), n), n);
    for (size_t at = 0; at < n; ++at) {
      for (char c : special) {
        std::string s = plain;
        s[at] = c;
        EXPECT_EQ(kelp::PlainLength(s.data(), n), at) << n << " " << at << " " << int(c);
      }
      // A second one later is found when the scan resumes after the first.
      for (size_t second = at + 1; second < n; ++second) {
        std::string t = plain;
        t[at] = t[second] = '<';
        std::string got;
        kelp::EncodeString(t, &got);
        EXPECT_EQ(got, std::string(at, 'a') + "&lt;" + std::string(second - at - 1, 'a') + "&lt;" +
                           std::string(n - second - 1, 'a'))
            << n << " " << at << " " << second;
      }
    }
  }
}

class StringLayout : public ::testing::TestWithParam<kelp_test::LayoutCase> {};

TEST_P(StringLayout, SameBytesAsTheStreams) {
  const kelp_test::LayoutCase& c = GetParam();
  std::unique_ptr<KelpNode> node(c.build());
  std::string out;
  kelp::StringSink sink(&out);
  EXPECT_TRUE(kelp::Write(*node, kelp::WriteSettings::Indented(c.depth), sink));
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Write, StringLayout, ::testing::ValuesIn(kelp_test::LayoutSamples()),
                         [](const auto& row) { return std::string(row.param.name); });

bool PrintTo(const KelpNode& node, int depth, FILE* file) {
  kelp::FileSink out(file);
  return kelp::Write(node, kelp::WriteSettings::Indented(depth), out);
}

bool PrintToGz(const KelpNode& node, int depth, gzFile gz) {
  kelp::GzSink out(gz);
  return kelp::Write(node, kelp::WriteSettings::Indented(depth), out);
}

// The savers learn from the writer whether every byte was taken.
TEST(PrintTo, ReportsFailedWrites) {
  std::unique_ptr<KelpNode> e(kelp_test::El("e", {kelp_test::Tx(std::string(100000, 'x'))}));
  EXPECT_FALSE(PrintTo(*e, 0, nullptr));
  EXPECT_FALSE(PrintToGz(*e, 0, nullptr));

  FILE* full = fopen("/dev/full", "w");
  if (full) {
    EXPECT_FALSE(PrintTo(*e, 0, full));
    fclose(full);
  }
  FILE* readOnly = tmpfile();
  ASSERT_NE(readOnly, nullptr);
  FILE* reading = fdopen(dup(fileno(readOnly)), "r");
  ASSERT_NE(reading, nullptr);
  EXPECT_FALSE(PrintTo(*e, 0, reading));
  fclose(reading);
  fclose(readOnly);

  const std::string path = ::testing::TempDir() + "kelp_print_to_gz.gz";
  gzFile gz = gzopen(path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzclose(gz);
  gz = gzopen(path.c_str(), "rb");  // a handle opened for reading takes no writes
  ASSERT_NE(gz, nullptr);
  EXPECT_FALSE(PrintToGz(*e, 0, gz));
  gzclose(gz);
  remove(path.c_str());
}

TEST(PrintTo, SucceedsAndWritesTheLayout) {
  std::unique_ptr<KelpNode> e(kelp_test::El("e", {kelp_test::El("f")}));
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(PrintTo(*e, 1, f));
  rewind(f);
  char buf[64] = {0};
  EXPECT_EQ(fread(buf, 1, sizeof buf - 1, f), 30u);
  EXPECT_STREQ(buf, "    <e>\n        <f />\n    </e>");
  fclose(f);
}

// Once a write failed the sink drops everything after it, even if the target recovers.
class FlakySink : public kelp::Sink {
 public:
  std::string written;
  int failOnCall = 1;
  ~FlakySink() override { Flush(); }

 private:
  bool Drain(const char* p, size_t n) override {
    if (++calls_ == failOnCall) return false;
    written.append(p, n);
    return true;
  }
  int calls_ = 0;
};

TEST(Sink, FirstFailureSticks) {
  FlakySink sink;
  sink.failOnCall = 2;
  const std::string big(40000, 'b');
  sink.Put(big);  // larger than the buffer: drained at once
  EXPECT_TRUE(sink.ok());
  sink.Put(big);  // fails
  sink.Put(big);
  sink.Put('c');
  EXPECT_FALSE(sink.Flush());
  EXPECT_EQ(sink.written, big);
}

TEST(Sink, IndentOfAnyDepth) {
  std::string out;
  {
    kelp::StringSink sink(&out);
    sink.PutIndent(0);
    sink.PutIndent(-3);
    sink.PutIndent(100);
  }
  EXPECT_EQ(out, std::string(400, ' '));
}

}  // namespace
