// Loading a document from a gzip file through zlib's gz reader, which also passes a
// file that is not compressed through unchanged. The uncompressed size is not known in
// advance, so the text is read in 1 MiB chunks into one growing buffer. A file loaded by
// name is first offered to the whole-file reader (files/whole_gzip.h), which takes the
// common case, a regular file of one member, several times faster; zlib reads the rest.
//
// zlib's gzread hands back what it decoded before it met a damaged or truncated
// stream, and only a later call reports the failure, so the reader's error state is
// consulted once the data ends: a damaged file must not load as a shortened document,
// and it records KELP_ERROR_COMPRESSED_DATA, not the missing file's error.
// An empty stream is not tested here; the parse reports it (and, being a parse, clears
// any earlier error first).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <new>

#include "files/chunked_read.h"
#include "files/load_text.h"
#include "files/whole_gzip.h"
#include "kelpdll.h"
#include "model/error.h"

namespace {

// What a failed gzip read records. Damaged data and a stream cut short are faults of the
// file's content, not of opening or reading it, and must not read as a missing file.
int ReadFailure(int zerr) {
  switch (zerr) {
    case Z_DATA_ERROR:  // a corrupt deflate stream or a wrong check value
    case Z_BUF_ERROR:   // the compressed data ended before the stream did
      return KELP_ERROR_COMPRESSED_DATA;
    case Z_MEM_ERROR:
      return KELP_ERROR_OUT_OF_MEMORY;
    default:  // Z_ERRNO (the read itself failed), a handle not open for reading
      return KELP_ERROR_OPENING_FILE;
  }
}

}  // namespace

bool KelpDocument::LoadFileGZ(KelpEncoding encoding) { return LoadFileGZ(Value(), encoding); }

bool KelpDocument::LoadFileGZ(const char* filename, KelpEncoding encoding) {
  if (!TakeName(filename)) return false;
  int fd = open(value.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }
  // The old tree goes first, so that its memory serves the new one.
  Clear();
  location.Clear();
  SetFileEncoding(KELP_FILE_UTF8, false);  // the file's own form, once it is read
  char* buf = nullptr;
  size_t length = 0;
  switch (kelp::ReadWholeGzipFile(fd, loadLimit, &buf, &length)) {
    case kelp::kWholeReadOk: {
      close(fd);
      bool ok = kelp::ParseLoadedText(this, buf, length, encoding);
      free(buf);
      return ok;
    }
    case kelp::kWholeReadNoMemory:
      close(fd);
      kelp::RecordError(this, KELP_ERROR_OUT_OF_MEMORY);
      return false;
    case kelp::kWholeReadStream:
      break;
  }
  // zlib reads it from the first byte, and closes the descriptor with its handle.
  gzFile file = lseek(fd, 0, SEEK_SET) == 0 ? gzdopen(fd, "rb") : nullptr;
  if (!file) {
    close(fd);
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }
  bool ok = LoadFileGZ(static_cast<void*>(file), encoding);
  gzclose(file);
  return ok;
}

bool KelpDocument::LoadFileGZ(void* gzHandle, KelpEncoding encoding) {
  if (!gzHandle) {
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }
  Clear();
  location.Clear();
  SetFileEncoding(KELP_FILE_UTF8, false);  // the file's own form, once it is read

  gzFile file = static_cast<gzFile>(gzHandle);
  char* buf = 0;
  size_t length = 0;
  kelp::ChunkedReadResult read = kelp::ReadInChunks(
      [file](char* dest, size_t n) -> long { return gzread(file, dest, static_cast<unsigned>(n)); },
      kelp::LoadAllowance(loadLimit), &buf, &length);
  if (read == kelp::kChunkedReadNoMemory || read == kelp::kChunkedReadTooLarge) {
    kelp::RecordError(this, read == kelp::kChunkedReadNoMemory ? KELP_ERROR_OUT_OF_MEMORY
                                                               : KELP_ERROR_LOAD_LIMIT);
    return false;
  }
  int zerr = Z_OK;
  gzerror(file, &zerr);
  if (read == kelp::kChunkedReadFailed || (zerr != Z_OK && zerr != Z_STREAM_END)) {
    free(buf);
    kelp::RecordError(this, ReadFailure(zerr));
    return false;
  }
  bool ok = kelp::ParseLoadedText(this, buf, length, encoding);
  free(buf);
  return ok;
}
