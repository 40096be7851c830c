// What each library can be asked to do. The benchmark and the instruction counts go
// through these tables only, so every library is measured by the same loop.
#ifndef KELP_BENCH_OPS_H_
#define KELP_BENCH_OPS_H_

#include <stddef.h>

#include <string>
#include <vector>

namespace bench {

// Builds a library's tree from one document and destroys it again. A parser with
// `tree` false only reads the text (a SAX pass, a byte scan) and keeps nothing.
struct Parser {
  std::string library;
  void* (*build)(const std::string& text);  // null when the text was rejected
  void (*destroy)(void* tree);
  bool tree;
};

// Prints a tree that the parser of `library` built; returns the bytes printed. A row
// other than "print" does other work on the tree (a "clone" row copies it and destroys
// the copy) and returns a size to keep.
struct Printer {
  std::string library;  // the parser that builds its input
  std::string name;     // how the row is labelled
  size_t (*print)(void* tree);
  std::string row = "print";
};

struct Ops {
  std::vector<Parser> parsers;
  std::vector<Printer> printers;
};

void AddKelpOps(Ops* ops);
void AddPeerOps(Ops* ops);
// The path query rows (query_ops.cpp).
void AddQueryOps(Ops* ops);

// Kelp's own file operations and the plain zlib calls they are compared with.
bool KelpLoadGz(const std::string& path);
bool KelpSaveGz(void* tree, const std::string& path);
bool PlainGzRead(const std::string& path, size_t size);
bool PlainGzWrite(const std::string& text, const std::string& path);
// The sizes of the heap blocks a Kelp tree holds, in document order: each node and
// attribute object, and each string too long for its small buffer.
std::vector<size_t> KelpBlockSizes(void* tree);
// KelpReleaseMemory.
void KelpRelease();
// Kelp's printed form of a tree, as Print into a C stream writes it.
std::string KelpPrinted(void* tree);

}  // namespace bench

#endif  // KELP_BENCH_OPS_H_
