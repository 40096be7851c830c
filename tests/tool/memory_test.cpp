// kelp under a cap on its address space: a command whose input outgrows memory reports
// it and exits 1, whatever the input comes through (a gzip file, standard input plain or
// compressed), instead of dying of an uncaught allocation failure; and the commands
// that stream read an input many times the cap through a pipe.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_io.h"
#include "support/gzip.h"
#include "support/temp_dir.h"
#include "tool/run_tool.h"

#include <sys/resource.h>
#include <sys/stat.h>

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

// ---- streamed commands in bounded memory -------------------------------------------------

// `bytes` as one gzip member; members one after another make one gzip stream.
std::string GzipMember(const std::string& bytes) { return kelp_test::Gzip(bytes, 1); }

// ASCII `text` in UTF-16LE.
std::string Utf16(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string(1, c) + '\0';
  return out;
}

// Writes a document of `size` bytes of records into the FIFO `path` as it is read: a
// head, one block of records again and again, a tail (each compressed on its own, or in
// UTF-16), so that nothing of that size is ever held.
class RecordsFeeder {
 public:
  enum Form { kPlain, kGzip, kUtf16 };

  RecordsFeeder(const std::string& path, size_t size, Form form) {
    std::string head = "<?xml version=\"1.0\"?>\n<records>\n", tail = "</records>\n", block;
    for (int i = 0; block.size() < (256u << 10); ++i)
      block += "<record id=\"" + std::to_string(i) +
               "\" kind=\"a\"><v>text &amp; more</v><w/>"
               "<!-- c --></record>\n";
    size_t blocks = size / block.size();
    if (form == kGzip) head = GzipMember(head), tail = GzipMember(tail), block = GzipMember(block);
    if (form == kUtf16) {
      blocks /= 2;  // as many characters
      head = "\xFF\xFE" + Utf16(head), tail = Utf16(tail), block = Utf16(block);
    }
    writer_ = std::thread([path, head, tail, block, blocks] {
      int fd = open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      auto put = [fd](const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
          ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
          if (n <= 0) return false;  // the reader is gone
          at += static_cast<size_t>(n);
        }
        return true;
      };
      bool ok = put(head);
      for (size_t i = 0; ok && i < blocks; ++i) ok = put(block);
      if (ok) put(tail);
      close(fd);
    });
  }
  ~RecordsFeeder() { writer_.join(); }
  RecordsFeeder(const RecordsFeeder&) = delete;
  RecordsFeeder& operator=(const RecordsFeeder&) = delete;

 private:
  std::thread writer_;
};

TEST(ToolStreaming, ReadsAPipeInBoundedMemory) {
  if (!kCapsWork) GTEST_SKIP() << "address-space caps do not work under sanitizers";
  // A write to a pipe whose reader is gone must fail, not end the test.
  signal(SIGPIPE, SIG_IGN);
  // The tree of this input would take about a gigabyte, its text alone 128 MB; the
  // reader's pass takes a few MB. The cap on the address space (which counts what the
  // library reserves ahead, not what it uses) keeps a tool that does not stream from
  // taking the machine's memory; the peak resident size tells.
  const size_t kInput = 128u << 20;
  const rlim_t kCap = 512u << 20;
  const long kMostResidentKb = 48 << 10;
  kelp_test::TempDir dir;
  const std::string fifo = dir.Path("in.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    RecordsFeeder::Form form;
    std::string out;  // what standard output begins with
  };
  const Case cases[] = {
      {{"check", "-"}, RecordsFeeder::kPlain, ""},
      {{"check", "-"}, RecordsFeeder::kGzip, ""},
      {{"check", "-"}, RecordsFeeder::kUtf16, ""},
      {{"check", "--strict", "-"}, RecordsFeeder::kPlain, ""},
      {{"get", "--count", "-", "/records/record[@kind='a']"}, RecordsFeeder::kGzip, ""},
      {{"stats", "-"}, RecordsFeeder::kPlain, "file:          <stdin>\n"},
      {{"compact", "-", "-o", "/dev/null"}, RecordsFeeder::kPlain, ""},
      {{"compact", "-", "-o", "/dev/null"}, RecordsFeeder::kUtf16, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " form " + std::to_string(c.form));
    RecordsFeeder feeder(fifo, kInput, c.form);
    ToolRun run = RunTool(c.args, dir.path(), fifo, "", [kCap] {
      struct rlimit limit = {kCap, kCap};
      setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.compare(0, c.out.size(), c.out), 0) << run.out;
    EXPECT_LT(run.peak_rss_kb, kMostResidentKb);
  }
}

}  // namespace
