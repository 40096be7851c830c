// Runs every C++ snippet of the README and the API tour, compiled in the order the
// documents show them (tour.cmake gathers them into RunSnippets), on a catalog that
// lacks what the happy path assumes: a book without a title or an id, no magazine. A
// snippet that is not null-safe crashes here; one that no longer compiles fails the
// build. The snippets run in a scratch folder holding the sample catalog.
#include <cstdio>

#include "kelpdll.h"

int RunSnippets(KelpDocument& doc, KelpElement* catalog, KelpElement* book);

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  KelpDocument doc;
  if (!doc.LoadFile(argv[1])) {
    std::fprintf(stderr, "tour: %s: %s\n", argv[1], doc.ErrorDesc());
    return 2;
  }
  KelpElement* catalog = doc.RootElement();
  KelpElement* book = catalog ? catalog->FirstChildElement("book") : nullptr;
  if (!book) return 2;
  int status = RunSnippets(doc, catalog, book);
  if (status == 0) std::printf("tour: ok\n");
  return status;
}
