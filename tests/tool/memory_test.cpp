// kelp under a cap on its address space: a command whose input outgrows memory reports
// it and exits 1, whatever the input comes through (a gzip file, standard input plain or
// compressed), instead of dying of an uncaught allocation failure.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_io.h"
#include "support/temp_dir.h"
#include "tool/run_tool.h"

#include <sys/resource.h>

namespace {

// Address-space caps mean nothing to a sanitizer's runtime, which reserves terabytes of
// shadow memory at its start.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kCapsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
const bool kCapsWork = false;
#else
const bool kCapsWork = true;
#endif
#else
const bool kCapsWork = true;
#endif

// Small enough that a tree of the input below cannot be built in it (the tree takes
// several times the text), large enough for the tool and its libraries to start.
const rlim_t kAddressSpace = 256u << 20;

void CapAddressSpace() {
  struct rlimit limit = {kAddressSpace, kAddressSpace};
  setrlimit(RLIMIT_AS, &limit);
}

// About `size` bytes of small records, which compress well.
std::string Records(size_t size) {
  std::string text = "<root>\n";
  text.reserve(size + 100);
  for (unsigned long i = 0; text.size() < size; ++i)
    text += "<rec id='" + std::to_string(i) + "'><v>value " + std::to_string(i) + "</v></rec>\n";
  text += "</root>\n";
  return text;
}

class ToolMemory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new kelp_test::TempDir;
    std::string text = Records(48u << 20);
    kelp_test::WritePlain(dir_->Path("big.xml"), text);
    kelp_test::WriteGz(dir_->Path("big.xml.gz"), text);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  ToolRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return RunTool(args, dir_->path(), input.empty() ? "" : dir_->Path(input), "", CapAddressSpace);
  }

  static kelp_test::TempDir* dir_;
};

kelp_test::TempDir* ToolMemory::dir_ = nullptr;

// Commands that build the whole tree, each fed the input three ways.
TEST_F(ToolMemory, ALoadThatOutgrowsMemoryIsReported) {
  if (!kCapsWork) GTEST_SKIP() << "address-space caps do not work under sanitizers";
  const std::vector<std::vector<std::string>> commands = {
      {"format", "FILE"},
      {"edit", "FILE", "--delete", "//v"},
      {"get", "FILE", "//rec[last()]/@id"},
  };
  struct Way {
    const char* file;   // the FILE operand
    const char* input;  // what standard input reads, if anything
    const char* shown;  // the name the message gives
  };
  const Way ways[] = {
      {"big.xml.gz", "", "big.xml.gz"},
      {"-", "big.xml", "<stdin>"},
      {"-", "big.xml.gz", "<stdin>"},
  };
  for (const std::vector<std::string>& command : commands) {
    for (const Way& way : ways) {
      std::vector<std::string> args = command;
      args[1] = way.file;
      SCOPED_TRACE(args[0] + " " + way.file + " < " + way.input);
      ToolRun run = Run(args, way.input);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      // A parse that runs out says where it was; a read that runs out cannot.
      std::string shown = way.shown;
      EXPECT_EQ(run.err.compare(0, shown.size(), shown), 0) << run.err;
      EXPECT_NE(run.err.find("error: Memory allocation failed.\n"), std::string::npos) << run.err;
    }
  }
}

}  // namespace
