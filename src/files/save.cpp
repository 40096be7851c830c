// Saving a document as a plain or a gzip file: a UTF-8 byte-order mark first when the
// loaded text had one, then the document printed at depth 0.
//
// A save succeeds only when every byte reached the file. stdio and zlib both buffer, so
// a write that "succeeded" may still fail when the buffer is flushed: the flush and
// the close are checked as well as the writes.
#include <assert.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <new>

#include "kelpdll.h"
#include "output/print.h"

namespace {

const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};

// zlib's gz writer takes the level as a digit in the mode and refuses "+".
const char kGzWriteMode[] = "wb9";

}  // namespace

bool KelpDocument::SaveFile() const { return SaveFile(Value()); }

bool KelpDocument::SaveFile(const char* filename) const {
  if (!filename) return false;
  FILE* file = fopen(filename, "w+");
  if (!file) return false;
  bool ok = SaveFile(file);
  if (fclose(file) != 0) ok = false;
  return ok;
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
  if (!filename) return false;
  gzFile file = gzopen(filename, kGzWriteMode);
  if (!file) return false;
  bool ok = true;
  if (useBom) {
    for (unsigned char byte : kBom) {
      if (gzputc(file, byte) != byte) ok = false;
    }
  }
  if (!kelp::PrintToGz(*this, 0, file)) ok = false;
  if (gzclose(file) != Z_OK) ok = false;
  return ok;
}
