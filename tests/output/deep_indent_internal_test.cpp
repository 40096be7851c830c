// Print and the printer's layout at depths near INT_MAX: every level below the depth
// given is indented one more step, and nothing overflows. The indentation there runs
// to gigabytes, so the sink counts long runs of spaces instead of keeping them.
#include <limits.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "output/indented_layout.h"
#include "output/printer_layout.h"
#include "output/sink.h"
#include "support/trees.h"

namespace {

using kelp_test::Cdata;
using kelp_test::El;
using kelp_test::Tx;

// Keeps what is written; a run of spaces longer than the sink's buffer is kept as
// "[n]".
class SpaceCounter : public kelp::Sink {
 public:
  ~SpaceCounter() override { Flush(); }
  std::string text;

 private:
  bool Drain(const char* p, size_t n) override {
    text.append(p, n);
    return true;
  }
  bool DrainSpaces(unsigned long long n) override {
    text += "[" + std::to_string(n) + "]";
    return true;
  }
};

std::string Spaces(long long levels) { return "[" + std::to_string(levels * 4) + "]"; }

const long long kMax = INT_MAX;

TEST(DeepIndent, PrintIndentsLevelsBelowIntMax) {
  std::unique_ptr<KelpNode> a(El("a", {El("b", {El("c")}), El("d", {Cdata("x")})}));
  SpaceCounter out;
  EXPECT_TRUE(kelp::WriteIndented(*a, INT_MAX - 1, {}, out));
  ASSERT_TRUE(out.Flush());
  EXPECT_EQ(out.text, Spaces(kMax - 1) + "<a>\n" + Spaces(kMax) + "<b>\n" + Spaces(kMax + 1) +
                          "<c />\n" + Spaces(kMax) + "</b>\n" + Spaces(kMax) +
                          "<d><![CDATA[x]]></d>\n" + Spaces(kMax - 1) + "</a>");
}

TEST(DeepIndent, PrinterIndentsLevelsBelowIntMaxAndReturns) {
  std::unique_ptr<KelpNode> a(El("a", {El("b", {El("c")}), El("t", {Tx("t")})}));
  SpaceCounter out;
  int depth = INT_MAX - 1;
  bool inlineText = false;
  const std::string indent = "    ", lineBreak = "\n";
  kelp::PrinterLayout layout(depth, inlineText, indent, lineBreak, {}, out);
  EXPECT_TRUE(kelp::WritePrinterLayout(*a, layout));
  ASSERT_TRUE(out.Flush());
  EXPECT_EQ(out.text, Spaces(kMax - 1) + "<a>\n" + Spaces(kMax) + "<b>\n" + Spaces(kMax + 1) +
                          "<c />\n" + Spaces(kMax) + "</b>\n" + Spaces(kMax) + "<t>t</t>\n" +
                          Spaces(kMax - 1) + "</a>\n");
  EXPECT_EQ(depth, INT_MAX - 1);
}

// A shallow depth still goes through the buffer as plain spaces.
TEST(DeepIndent, ShortAndMediumIndentsAreSpaces) {
  std::unique_ptr<KelpNode> a(El("a"));
  for (int depth : {1, 16, 17, 4096}) {
    SpaceCounter out;
    EXPECT_TRUE(kelp::WriteIndented(*a, depth, {}, out));
    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(out.text, std::string(static_cast<size_t>(depth) * 4, ' ') + "<a />") << depth;
  }
}

}  // namespace
