// kelp stats: what a document holds and how fast it reads. The time covers reading,
// decompressing and parsing the input through the reader, and the counting of its
// events, which costs next to nothing beside them.
#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"
#include "streamed_input.h"

#include <sys/stat.h>

namespace kelp_tool {

namespace {

struct Counts {
  unsigned long long elements = 0, attributes = 0, texts = 0, cdata = 0, comments = 0,
                     declarations = 0, unknowns = 0;
  int maxDepth = 0;

  // One switch over every kind of event, with no default: a kind added to the reader
  // does not build here until it is counted. The reader's depth is the tree's, the root
  // element at 1.
  void Count(const KelpReader& reader) {
    switch (reader.Event()) {
      case KelpReader::START_ELEMENT:
        ++elements;
        if (reader.Depth() > maxDepth) maxDepth = reader.Depth();
        attributes += static_cast<unsigned long long>(reader.AttributeCount());
        break;
      case KelpReader::TEXT:
        ++(reader.IsCDATA() ? cdata : texts);
        break;
      case KelpReader::COMMENT:
        ++comments;
        break;
      case KelpReader::DECLARATION:
        ++declarations;
        break;
      case KelpReader::UNKNOWN:
        ++unknowns;
        break;
      case KelpReader::END_ELEMENT:
      case KelpReader::END_DOCUMENT:
      case KelpReader::NONE:
        break;
    }
  }
};

}  // namespace

int RunStats(const Arguments& args) {
  const std::vector<std::string>& operands = args.operands;
  int status = kExitOk;
  if (!ExpectOperands("stats", operands, {"FILE"}, &status)) return status;
  const std::string& name = operands[0];
  // Counted from the reader's events as they come: any size takes the same memory.
  auto start = std::chrono::steady_clock::now();
  KelpReader reader;
  StreamedInput in;
  Counts counter;
  status = in.Open(name, &reader);
  if (status != kExitOk) return status;
  while (in.Next()) counter.Count(reader);
  status = in.Finish();
  if (status != kExitOk) return status;
  for (const KelpNode* node = in.Tail(); node; node = node->NextSibling())
    if (const KelpText* text = node->ToText()) ++(text->CDATA() ? counter.cdata : counter.texts);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  size_t text_size = static_cast<size_t>(in.text().text_size());
  size_t stored = text_size;
  bool compressed = name != "-" && in.text().compressed();
  if (compressed) stored = static_cast<size_t>(in.text().stored_size());
  const std::string& display = in.display();

  printf("file:          %s\n", display.c_str());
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
  printf("max depth:     %d\n", counter.maxDepth);
  printf("load time:     %.3f ms\n", seconds * 1e3);
  if (seconds > 0)
    printf("throughput:    %.1f MB/s\n", static_cast<double>(text_size) / seconds / 1e6);
  else
    printf("throughput:    -\n");
  return kExitOk;
}

}  // namespace kelp_tool
