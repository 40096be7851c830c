// Kelp as a host uses it: through the public header and the shared library.
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include <new>
#include <string>

#include "kelpdll.h"
#include "ops.h"

namespace bench {
namespace {

void* Build(const std::string& text) {
  KelpDocument* doc = new KelpDocument;
  if (!doc->Parse(text.c_str()) || doc->Error()) {
    delete doc;
    return nullptr;
  }
  return doc;
}

void Destroy(void* tree) { delete static_cast<KelpDocument*>(tree); }

size_t PrintWithPrinter(void* tree) {
  KelpPrinter printer;
  static_cast<KelpDocument*>(tree)->Accept(&printer);
  return printer.Size();
}

size_t PrintToString(void* tree) {
  std::string out;
  out << *static_cast<KelpDocument*>(tree);
  return out.size();
}

size_t PrintToMemoryStream(void* tree) {
  char* data = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  if (!f) return 0;
  static_cast<KelpDocument*>(tree)->Print(f, 0);
  fclose(f);
  free(data);
  return size;
}

}  // namespace

void AddKelpOps(Ops* ops) {
  ops->parsers.push_back({"kelp", Build, Destroy, true});
  ops->printers.push_back({"kelp", "kelp-print", PrintToMemoryStream});
  ops->printers.push_back({"kelp", "kelp-printer", PrintWithPrinter});
  ops->printers.push_back({"kelp", "kelp-string", PrintToString});
}

bool KelpLoadGz(const std::string& path) {
  KelpDocument doc;
  return doc.LoadFileGZ(path.c_str());
}

bool KelpSaveGz(void* tree, const std::string& path) {
  return static_cast<KelpDocument*>(tree)->SaveFileGZ(path.c_str());
}

std::string KelpPrinted(void* tree) {
  char* data = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  if (!f) return std::string();
  static_cast<KelpDocument*>(tree)->Print(f, 0);
  fclose(f);
  std::string text(data, size);
  free(data);
  return text;
}

// The same bytes through zlib alone: what any gzip load or save must at least spend.
bool PlainGzRead(const std::string& path, size_t size) {
  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return false;
  char* buf = new char[size + 1];
  size_t got = 0;
  int n;
  while ((n = gzread(gz, buf + got, static_cast<unsigned>(size + 1 - got))) > 0) {
    got += static_cast<size_t>(n);
    if (got == size + 1) break;
  }
  delete[] buf;
  return gzclose(gz) == Z_OK && got == size;
}

bool PlainGzWrite(const std::string& text, const std::string& path) {
  // The level Kelp's saver uses, so both do the same compression work.
  gzFile gz = gzopen(path.c_str(), "wb9");
  if (!gz) return false;
  bool ok = text.empty() || gzwrite(gz, text.data(), static_cast<unsigned>(text.size())) ==
                                static_cast<int>(text.size());
  return gzclose(gz) == Z_OK && ok;
}

}  // namespace bench
