// kelp stats: what a document holds and how fast it loaded. The time covers the
// library's load alone (for a file: reading, decompressing and parsing), not the counting.
#include <stdio.h>

#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"

#include <sys/stat.h>

namespace kelp_tool {

namespace {

// The totals are public, to be read once the walk is over. Nothing resets them, so a Counter
// serves one walk of one document.
class Counter : public KelpVisitor {
 public:
  // The depth goes up before it is compared, so the root counts as depth 1: "<a><b/><c/></a>"
  // takes depth_ through 1, 2, 1, 2 and leaves max_depth at 2. VisitExit has to undo each step, or
  // siblings would look nested.
  bool VisitEnter(const KelpElement& /*element*/, const KelpAttribute* attribute) override {
    ++elements;
    if (++depth_ > max_depth) max_depth = depth_;
    for (; attribute; attribute = attribute->Next()) ++attributes;
    return true;
  }
  bool VisitExit(const KelpElement& /*element*/) override {
    --depth_;
    return true;
  }
  bool Visit(const KelpText& text) override {
    // A CDATA section arrives as a text node too, so the flag decides which one of the two
    // counters it raises.
    ++(text.CDATA() ? cdata : texts);
    return true;
  }
  bool Visit(const KelpComment& /*comment*/) override {
    ++comments;
    return true;
  }
  bool Visit(const KelpDeclaration& /*declaration*/) override {
    ++declarations;
    return true;
  }
  bool Visit(const KelpUnknown& /*unknown*/) override {
    ++unknowns;
    return true;
  }

  unsigned long long elements = 0, attributes = 0, texts = 0, cdata = 0, comments = 0,
                     declarations = 0, unknowns = 0;
  int max_depth = 0;

 private:
  int depth_ = 0;
};

}  // namespace

int RunStats(const Arguments& args) {
  const std::vector<std::string>& operands = args.operands;
  int status = kExitOk;
  if (!ExpectOperands("stats", operands, {"FILE"}, &status)) return status;
  const std::string& name = operands[0];
  KelpDocument doc;
  LoadInfo info;
  status = LoadDocument(name, &doc, &info);
  if (status != kExitOk) return status;

  // The loader does not say how much it read, so measure the file separately.
  size_t stored = info.stdin_size, text_size = info.stdin_size;
  bool compressed = false;
  // For standard input both sizes stay at what the loader counted, since the load has already
  // consumed it.
  if (name != "-") {
    std::string reason;
    if (!ReadFileText(name, nullptr, &text_size, &compressed, &reason))
      return IoError(info.display, reason);
    // The text size stands for the stored size unless the file is compressed; then the size on
    // disk replaces it, if stat() succeeds.
    stored = text_size;
    struct stat st;
    if (compressed && stat(name.c_str(), &st) == 0) stored = static_cast<size_t>(st.st_size);
  }

  Counter counter;
  doc.Accept(&counter);
  printf("file:          %s\n", info.display.c_str());
  if (compressed)
    printf("input size:    %zu bytes (%zu uncompressed)\n", stored, text_size);
  else
    printf("input size:    %zu bytes\n", stored);
  printf("elements:      %llu\n", counter.elements);
  printf("attributes:    %llu\n", counter.attributes);
  printf("text:          %llu\n", counter.texts);
  printf("cdata:         %llu\n", counter.cdata);
  printf("comments:      %llu\n", counter.comments);
  printf("declarations:  %llu\n", counter.declarations);
  printf("unknown:       %llu\n", counter.unknowns);
  printf("max depth:     %d\n", counter.max_depth);
  printf("load time:     %.3f ms\n", info.seconds * 1e3);
  // A very short load can measure as 0 seconds, which must not become a divisor. The rate counts
  // uncompressed text: 5,000,000 bytes in 0.02 s print as 250.0 MB/s.
  if (info.seconds > 0)
    printf("throughput:    %.1f MB/s\n", static_cast<double>(text_size) / info.seconds / 1e6);
  else
    printf("throughput:    -\n");
  return kExitOk;
}

}  // namespace kelp_tool
