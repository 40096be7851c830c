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

struct Counts {
  unsigned long long elements = 0, attributes = 0, texts = 0, cdata = 0, comments = 0,
                     declarations = 0, unknowns = 0;
  int maxDepth = 0;

  // One switch over every kind, with no default: a kind added to the library does not
  // build here until it is counted.
  // `depth` counts the document as 0, so a root element is at 1.
  void Count(const KelpNode& node, int depth) {
    switch (static_cast<KelpNode::NodeType>(node.Type())) {
      case KelpNode::DOCUMENT:
        break;
      case KelpNode::ELEMENT:
        ++elements;
        if (depth > maxDepth) maxDepth = depth;
        for (const KelpAttribute* a = node.ToElement()->FirstAttribute(); a; a = a->Next())
          ++attributes;
        break;
      case KelpNode::TEXT:
        ++(node.ToText()->CDATA() ? cdata : texts);
        break;
      case KelpNode::COMMENT:
        ++comments;
        break;
      case KelpNode::DECLARATION:
        ++declarations;
        break;
      case KelpNode::UNKNOWN:
        ++unknowns;
        break;
    }
  }
};

// Depth first without recursion: a tree may be as deep as the parser allows.
Counts CountNodes(const KelpDocument& doc) {
  Counts counts;
  int depth = 0;
  const KelpNode* node = &doc;
  while (node) {
    counts.Count(*node, depth);
    if (const KelpNode* child = node->FirstChild()) {
      node = child;
      ++depth;
      continue;
    }
    while (node != &doc && !node->NextSibling()) {
      node = node->Parent();
      --depth;
    }
    node = node == &doc ? nullptr : node->NextSibling();
  }
  return counts;
}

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
  if (name != "-") {
    std::string reason;
    if (!ReadFileText(name, nullptr, &text_size, &compressed, &reason))
      return IoError(info.display, reason);
    stored = text_size;
    struct stat st;
    if (compressed && stat(name.c_str(), &st) == 0) stored = static_cast<size_t>(st.st_size);
  }

  const Counts counter = CountNodes(doc);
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
  printf("max depth:     %d\n", counter.maxDepth);
  printf("load time:     %.3f ms\n", info.seconds * 1e3);
  if (info.seconds > 0)
    printf("throughput:    %.1f MB/s\n", static_cast<double>(text_size) / info.seconds / 1e6);
  else
    printf("throughput:    -\n");
  return kExitOk;
}

}  // namespace kelp_tool
