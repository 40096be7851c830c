// Kelp as a host uses it: through the public header and the shared library.
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include <new>
#include <string>
#include <vector>

#include "kelpdll.h"
#include "ops.h"

namespace bench {
namespace {

// Returns a tree the caller must hand to Destroy, or null when the text is rejected. Both the
// result of Parse and the error flag are checked, and a rejected document is deleted here.
void* Build(const std::string& text) {
  KelpDocument* doc = new KelpDocument;
  if (!doc->Parse(text.c_str()) || doc->Error()) {
    delete doc;
    return nullptr;
  }
  return doc;
}

// The pointer must come from Build: a void pointer may only be cast back to the type it was made
// from.
void Destroy(void* tree) { delete static_cast<KelpDocument*>(tree); }

size_t PrintWithPrinter(void* tree) {
  KelpPrinter printer;
  static_cast<KelpDocument*>(tree)->Accept(&printer);
  return printer.Size();
}

// The string starts empty on every call, so its growth is part of the measured cost.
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
  // open_memstream sets `data` and `size` for good only when the stream is flushed or closed, so
  // neither may be read earlier. The buffer then belongs to the caller, hence the free.
  fclose(f);
  free(data);
  return size;
}

// A copy pays for its own destruction, as every parse here does.
size_t CloneAndDestroy(void* tree) {
  // The cast goes through KelpDocument first, because a direct cast from void to the base class
  // would be wrong if the base did not start at the same address.
  KelpNode* copy = static_cast<KelpNode*>(static_cast<KelpDocument*>(tree))->Clone();
  const size_t made = copy != nullptr;
  delete copy;
  return made;
}

// Strings keep up to 15 bytes in the object itself; a longer one holds one block.
void AddString(const std::string& s, std::vector<size_t>* sizes) {
  // One more byte for the terminating null: a capacity of 30 means a block of 31.
  if (s.capacity() > 15) sizes->push_back(s.capacity() + 1);
}

// Walks a tree and notes the size of each block in the order met: a node, its long string if it
// has one, then each attribute with its own strings. AllocationFloor replays that list.
class BlockSizes : public KelpVisitor {
 public:
  explicit BlockSizes(std::vector<size_t>* sizes) : sizes_(sizes) {}
  bool VisitEnter(const KelpElement& element, const KelpAttribute* attribute) override {
    Node(sizeof(KelpElement), element);
    for (; attribute; attribute = attribute->Next()) {
      sizes_->push_back(sizeof(KelpAttribute));
      AddString(attribute->NameString(), sizes_);
      AddString(attribute->ValueStr(), sizes_);
    }
    return true;
  }
  bool Visit(const KelpText& text) override { return Node(sizeof(KelpText), text); }
  bool Visit(const KelpComment& comment) override { return Node(sizeof(KelpComment), comment); }
  bool Visit(const KelpUnknown& unknown) override { return Node(sizeof(KelpUnknown), unknown); }
  bool Visit(const KelpDeclaration&) override {
    sizes_->push_back(sizeof(KelpDeclaration));
    return true;
  }

 private:
  // The caller passes the size, since sizeof on the node here would give that of KelpNode and not
  // of the derived class.
  bool Node(size_t size, const KelpNode& node) {
    sizes_->push_back(size);
    AddString(node.ValueStr(), sizes_);
    return true;
  }
  std::vector<size_t>* sizes_;
};

}  // namespace

std::vector<size_t> KelpBlockSizes(void* tree) {
  std::vector<size_t> sizes;
  BlockSizes visitor(&sizes);
  static_cast<KelpDocument*>(tree)->Accept(&visitor);
  return sizes;
}

void AddKelpOps(Ops* ops) {
  ops->parsers.push_back({"kelp", Build, Destroy, true});
  ops->printers.push_back({"kelp", "kelp-print", PrintToMemoryStream});
  ops->printers.push_back({"kelp", "kelp-printer", PrintWithPrinter});
  ops->printers.push_back({"kelp", "kelp-string", PrintToString});
  // Goes in as a printer because it too takes a finished tree and leaves it as it was.
  ops->printers.push_back({"kelp", "kelp", CloneAndDestroy, "clone"});
}

bool KelpLoadGz(const std::string& path) {
  // The document is local, so a timed load includes destroying the tree.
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
  // Copies by length before the buffer is freed. GzSave passes this text to PlainGzWrite, so the
  // plain row compresses what Kelp prints.
  std::string text(data, size);
  free(data);
  return text;
}

// The same bytes through zlib alone: what any gzip load or save must at least spend.
bool PlainGzRead(const std::string& path, size_t size) {
  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return false;
  // The spare byte reveals a file that is too long. With a size of 100, a longer one fills 101
  // bytes and fails the last test, while a right one stops at 100.
  char* buf = new char[size + 1];
  size_t got = 0;
  int n;
  while ((n = gzread(gz, buf + got, static_cast<unsigned>(size + 1 - got))) > 0) {
    got += static_cast<size_t>(n);
    if (got == size + 1) break;
  }
  delete[] buf;
  // gzclose stands first so that the file is closed whatever was read; it also reports a stream
  // that broke off in the middle.
  return gzclose(gz) == Z_OK && got == size;
}

bool PlainGzWrite(const std::string& text, const std::string& path) {
  // The level Kelp's saver uses, so both do the same compression work.
  gzFile gz = gzopen(path.c_str(), "wb9");
  if (!gz) return false;
  // gzwrite returns 0 for an error as well as for no bytes, so empty text skips the call.
  bool ok = text.empty() || gzwrite(gz, text.data(), static_cast<unsigned>(text.size())) ==
                                static_cast<int>(text.size());
  // Closing writes out the remaining compressed data, so its result counts as much as that of the
  // write.
  return gzclose(gz) == Z_OK && ok;
}

void KelpRelease() { KelpReleaseMemory(); }

}  // namespace bench
