// The progress line's logic through its seams: a stream in memory for the terminal, a
// small size limit and a clock the test moves.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "progress.h"

namespace {

using kelp_tool::Progress;

// Carriage return, then the ANSI sequence that erases to the end of the line. Each drawn line ends
// in the same sequence, so a shorter text leaves no rest of a longer one.
const char kClear[] = "\r\033[K";

class ProgressLine : public ::testing::Test {
 protected:
  // open_memstream refreshes buf_ and size_ on a flush or close and may move the buffer as it
  // grows, so they are read after fflush, and the buffer is freed after fclose.
  void SetUp() override { out_ = open_memstream(&buf_, &size_); }
  void TearDown() override {
    if (out_) fclose(out_);
    free(buf_);
  }

  // The clock closure holds `this` and reads now_ when called: a test moves time by setting now_,
  // and the Progress must not outlive the fixture.
  Progress Make(bool terminal) {
    Progress::Options options;
    options.out = out_;
    options.terminal = terminal;
    options.threshold = 1000;
    options.seconds = [this] { return now_; };
    return Progress(options);
  }
  // What was written since the last call.
  std::string Written() {
    fflush(out_);
    std::string text(buf_, size_);
    std::string fresh = text.substr(seen_);
    seen_ = text.size();
    return fresh;
  }

  FILE* out_ = nullptr;
  char* buf_ = nullptr;
  size_t size_ = 0;
  size_t seen_ = 0;
  double now_ = 0;
};

// Advance takes the running total, not a step: 3000 of 4000 gives 75%. Phase and BeginOutput draw
// at once, although the clock still stands at 0.2.
TEST_F(ProgressLine, LongWorkShowsEachPhaseAndErasesItself) {
  Progress progress = Make(true);
  progress.BeginInput("big.xml", 4000);
  EXPECT_TRUE(progress.long_work());
  EXPECT_EQ(Written(), "\rkelp: reading big.xml: 0.0 of 0.0 MB (0%)\033[K");
  now_ = 0.05;
  progress.Advance(1000);
  EXPECT_EQ(Written(), "") << "redrawn at most ten times a second";
  now_ = 0.2;
  progress.Advance(3000);
  EXPECT_EQ(Written(), "\rkelp: reading big.xml: 0.0 of 0.0 MB (75%)\033[K");
  progress.Phase("parsing", "big.xml");
  EXPECT_EQ(Written(), std::string(kClear) + "\rkelp: parsing big.xml...\033[K");
  progress.BeginOutput("out.xml", 2000000);
  EXPECT_EQ(Written(), std::string(kClear) + "\rkelp: writing out.xml: 0.0 of 2.0 MB (0%)\033[K");
  now_ = 0.4;
  progress.Advance(2500000);  // never more than the whole
  EXPECT_EQ(Written(), "\rkelp: writing out.xml: 2.0 of 2.0 MB (100%)\033[K");
  progress.Clear();
  EXPECT_EQ(Written(), kClear);
  progress.Clear();
  EXPECT_EQ(Written(), "") << "a line is erased once";
}

// An input of exactly 1000 bytes does not pass the limit of 1000. The 5000-byte output does, yet
// draws nothing, because the input decides.
TEST_F(ProgressLine, SmallInputsShowNothing) {
  Progress progress = Make(true);
  progress.BeginInput("small.xml", 1000);
  progress.Advance(1000, 1000);
  progress.Phase("parsing", "small.xml");
  progress.BeginOutput("out.xml", 5000);
  progress.Advance(5000);
  progress.Clear();
  EXPECT_FALSE(progress.long_work());
  EXPECT_EQ(Written(), "");
}

// long_work() judges size alone, so it stays true when no line may be drawn.
TEST_F(ProgressLine, NothingButOnATerminal) {
  Progress progress = Make(false);
  progress.BeginInput("big.xml", 4000);
  progress.Advance(2000);
  progress.Phase("parsing", "big.xml");
  progress.Clear();
  EXPECT_TRUE(progress.long_work());
  EXPECT_EQ(Written(), "");
}

TEST_F(ProgressLine, InputOfUnknownSizeShowsBytesOnceItIsLarge) {
  Progress progress = Make(true);
  // Size 0 stands for unknown, so the line has no total and no percentage.
  progress.BeginInput("<stdin>", 0);
  progress.Advance(900, 900);
  EXPECT_EQ(Written(), "");
  EXPECT_FALSE(progress.long_work());
  now_ = 1;
  progress.Advance(1500000, 1500000);
  EXPECT_TRUE(progress.long_work());
  EXPECT_EQ(Written(), "\rkelp: reading <stdin>: 1.5 MB\033[K");
}

TEST_F(ProgressLine, CompressedInputIsLongWorkByItsText) {
  // 800 compressed bytes on disk, 5000 bytes of text once inflated.
  Progress progress = Make(true);
  progress.BeginInput("big.xml.gz", 800);
  EXPECT_FALSE(progress.long_work());
  // The percentage follows the compressed bytes, 400 of 800, while the 5000 bytes of text pass the
  // limit.
  progress.Advance(400, 5000);
  EXPECT_TRUE(progress.long_work());
  EXPECT_EQ(Written(), "\rkelp: reading big.xml.gz: 0.0 of 0.0 MB (50%)\033[K");
  progress.BeginInput("next.xml", 10);
  EXPECT_FALSE(progress.long_work()) << "each input is judged on its own";
}

}  // namespace
