// Saving a document as a plain or a gzip file: the document's save bytes (a UTF-8
// byte-order mark when the loaded text had one, then the document printed at depth 0)
// through the one document writer, into the stream the save opened; for a document
// read in UTF-16, UTF-32 or a code page of several bytes a character, encoded back into
// that form on the way.
//
// A save succeeds only when every byte reached the file. stdio and zlib both buffer, so
// a write that "succeeded" may still fail when the buffer is flushed: the flush and
// the close are checked as well as the writes. A save by name replaces the file whole
// (files/replace.h), so a failed one leaves the previous file as it was.
#include <assert.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "files/gzip_whole.h"
#include "files/replace.h"
#include "kelpdll.h"
#include "model/text_encode.h"
#include "output/encoding_sink.h"
#include "output/sink.h"
#include "output/write.h"

namespace {

bool SaveTo(const KelpDocument& doc, kelp::Sink& out) {
  if (doc.FileEncoding() == KELP_FILE_UTF8)
    return kelp::Write(doc, kelp::WriteSettings::Saved(), out);
  // Back in the encoding the file was read in, after that encoding's own mark. The
  // UTF-8 mark is a UTF-8 document's alone.
  kelp::EncodingSink encoded(out, doc.FileEncoding(), doc.FileCodePage());
  encoded.Put(kelp::SavedMark(doc.FileEncoding(), doc.FileEncodingMark()));
  kelp::WriteSettings settings = kelp::WriteSettings::Saved();
  settings.byteOrderMark = false;
  bool written = kelp::Write(doc, settings, encoded);
  return encoded.Finish() && written;
}

bool Save(const KelpDocument& doc, const char* filename, kelp::FileFormat format) {
  if (!filename) return false;
  // Compressed whole, a save makes its gzip bytes itself and writes them as a plain file.
  bool whole = format == kelp::FileFormat::kGzip && kelp::CompressesWhole();
  kelp::ReplacingFile file;
  if (file.Open(filename, whole ? kelp::FileFormat::kPlain : format) != 0) return false;
  bool written;
  if (whole) {
    kelp::WholeGzipSink out(file.plain());
    written = SaveTo(doc, out) && out.Finish();
  } else if (format == kelp::FileFormat::kPlain) {
    kelp::FileSink out(file.plain());
    written = SaveTo(doc, out);
  } else {
    kelp::GzSink out(file.gz());
    written = SaveTo(doc, out);
  }
  return file.Commit(written) == 0;
}

}  // namespace

bool KelpDocument::SaveFile() const { return SaveFile(Value()); }

bool KelpDocument::SaveFile(const char* filename) const {
  return Save(*this, filename, kelp::FileFormat::kPlain);
}

bool KelpDocument::SaveFile(FILE* cfile) const {
  assert(cfile);
  if (!cfile) return false;
  kelp::FileSink out(cfile);
  bool ok = SaveTo(*this, out);
  if (fflush(cfile) != 0) ok = false;
  return ok && !ferror(cfile);
}

bool KelpDocument::SaveFileGZ() const {
  // Without a name there is no file to write, as for SaveFile(): ".gz" alone would be a
  // hidden file in the working directory.
  const char* name = Value();
  size_t length = strlen(name);
  if (length == 0) return false;
  // Sized to the name, so that no name is too long or gets cut.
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
