// A host program run under valgrind's memcheck.
//
//   kelp_valgrind_host parse FILE...   parses each file from a buffer of its exact size,
//                                      prints, copies and destroys the tree: memcheck
//                                      must report nothing
//   kelp_valgrind_host misuse          leaks a document and reads a node after its
//                                      document was destroyed: memcheck must report both
#include <cstdio>
#include <cstring>
#include <string>

#include "kelpdll.h"

namespace {

bool ReadFile(const char* path, std::string* text) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int Parse(int count, char** paths) {
  for (int i = 0; i < count; ++i) {
    std::string text;
    if (!ReadFile(paths[i], &text)) {
      std::fprintf(stderr, "cannot read %s\n", paths[i]);
      return 2;
    }
    // Exactly as long as the text: a read past its end is a read outside the block.
    char* exact = new char[text.size() + 1];
    std::memcpy(exact, text.c_str(), text.size() + 1);
    KelpDocument doc;
    doc.Parse(exact);
    delete[] exact;
    std::string printed;
    printed << doc;
    KelpDocument copy(doc);
    std::printf("%s: %s, %zu bytes printed\n", paths[i], doc.Error() ? doc.ErrorDesc() : "read",
                printed.size());
  }
  KelpReleaseMemory();
  return 0;
}

int Misuse() {
  // Leaked: the pointer is dropped.
  KelpDocument* leaked = new KelpDocument;
  leaked->Parse("<leaked><child attribute=\"value\">text</child></leaked>");
  leaked = nullptr;

  KelpDocument* doc = new KelpDocument;
  doc->Parse("<root><gone/></root>");
  const KelpNode* gone = doc->RootElement()->FirstChild();
  delete doc;
  volatile int type = gone->Type();  // a read of a freed node
  std::printf("type %d\n", type);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "parse") == 0) return Parse(argc - 2, argv + 2);
  if (argc == 2 && std::strcmp(argv[1], "misuse") == 0) return Misuse();
  std::fprintf(stderr, "usage: kelp_valgrind_host parse FILE... | misuse\n");
  return 2;
}
