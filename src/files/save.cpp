// Saving a document as a plain or a gzip file: a UTF-8 byte-order mark first when the
// loaded text had one, then the document printed at depth 0.
//
// A save succeeds only when every byte reached the file. stdio and zlib both buffer, so
// a write that "succeeded" may still fail when the buffer is flushed: the flush and
// the close are checked as well as the writes. A save by name replaces the file whole
// (files/replace.h), so a failed one leaves the previous file as it was.
#include <assert.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <new>

#include "files/replace.h"
#include "kelpdll.h"
#include "output/print.h"

namespace {

const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};

class DocumentContent : public kelp::FileContent {
 public:
  explicit DocumentContent(const KelpDocument& doc) : doc_(doc) {}
  bool WritePlain(FILE* file) const override { return doc_.SaveFile(file); }
  bool WriteGz(gzFile file) const override {
    bool ok = true;
    if (doc_.UseBom()) {
      for (unsigned char byte : kBom) {
        if (gzputc(file, byte) != byte) ok = false;
      }
    }
    return kelp::PrintToGz(doc_, 0, file) && ok;
  }

 private:
  const KelpDocument& doc_;
};

bool Save(const KelpDocument& doc, const char* filename, kelp::FileFormat format) {
  if (!filename) return false;
  return kelp::WriteFileSafely(filename, format, DocumentContent(doc)) == 0;
}

}  // namespace

bool KelpDocument::SaveFile() const { return SaveFile(Value()); }

bool KelpDocument::SaveFile(const char* filename) const {
  return Save(*this, filename, kelp::FileFormat::kPlain);
}

bool KelpDocument::SaveFile(FILE* cfile) const {
  assert(cfile);
  if (!cfile) return false;
  bool ok = true;
  if (useBom) {
    for (unsigned char byte : kBom) {
      if (fputc(byte, cfile) == EOF) ok = false;
    }
  }
  if (!kelp::PrintTo(*this, 0, cfile)) ok = false;
  if (fflush(cfile) != 0) ok = false;
  return ok && !ferror(cfile);
}

bool KelpDocument::SaveFileGZ() const {
  // Sized to the name, so that no name is too long or gets cut.
  const char* name = Value();
  size_t length = strlen(name);
  char* path = new (std::nothrow) char[length + sizeof ".gz"];
  if (!path) return false;
  memcpy(path, name, length);
  memcpy(path + length, ".gz", sizeof ".gz");
  bool ok = SaveFileGZ(path);
  delete[] path;
  return ok;
}

bool KelpDocument::SaveFileGZ(const char* filename) const {
  return Save(*this, filename, kelp::FileFormat::kGzip);
}
