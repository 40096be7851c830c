// Loading a document from a plain file. A stream that can seek is measured and read
// whole from its first byte in a single read; one that cannot (a pipe, a FIFO) is read
// from where it stands to its end in chunks. Either way the text is folded to line
// feeds and parsed in the one buffer it was read into.
//
// The document's children go before the stream is examined, so a load that fails on
// the stream leaves an empty document. Failures found before the parse are recorded
// through SetError and therefore do not replace an error the document already holds;
// the parse itself starts from a clean error state.
#include <stdio.h>

#include <new>

#include "files/chunked_read.h"
#include "files/load_text.h"
#include "kelpdll.h"
#include "model/error.h"

#include <sys/stat.h>

namespace {

// Reads a stream that cannot seek from its current position to its end, or to one byte
// past `max`.
kelp::ChunkedReadResult ReadToEnd(FILE* file, size_t max, char** buf, size_t* length) {
  // A stale error flag on the caller's stream would otherwise read as a failure of ours.
  clearerr(file);
  return kelp::ReadInChunks(
      [file](char* dest, size_t n) -> long {
        size_t got = fread(dest, 1, n, file);
        if (got < n && ferror(file)) return -1;
        return static_cast<long>(got);
      },
      max, buf, length);
}

// A directory opens as a stream on POSIX systems, and some file systems give it a
// huge end position, which would otherwise read as a failed allocation of that size.
bool IsDirectory(FILE* file) {
  struct stat info;
  int fd = fileno(file);
  return fd >= 0 && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool KelpDocument::TakeName(const char* filename) {
  // Copied before it is stored: the name may point into this document's own value.
  try {
    KELP_STRING name(filename ? filename : "");
    value.swap(name);
  } catch (const std::bad_alloc&) {
    Clear();  // as any load that fails after it started
    kelp::RecordError(this, KELP_ERROR_OUT_OF_MEMORY);
    return false;
  }
  return true;
}

bool KelpDocument::LoadFile(KelpEncoding encoding) { return LoadFile(Value(), encoding); }

bool KelpDocument::LoadFile(const char* filename, KelpEncoding encoding) {
  if (!TakeName(filename)) return false;
  FILE* file = fopen(value.c_str(), "rb");
  if (!file) {
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }
  bool ok = LoadFile(file, encoding);
  fclose(file);
  return ok;
}

bool KelpDocument::LoadFile(FILE* file, KelpEncoding encoding) {
  if (!file) {
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }
  Clear();
  location.Clear();
  SetFileEncoding(KELP_FILE_UTF8, false);  // the file's own form, once it is read
  if (IsDirectory(file)) {
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }

  if (fseek(file, 0, SEEK_END) != 0) {
    char* buf = 0;
    size_t length = 0;
    switch (ReadToEnd(file, kelp::LoadAllowance(loadLimit), &buf, &length)) {
      case kelp::kChunkedReadNoMemory:
        kelp::RecordError(this, KELP_ERROR_OUT_OF_MEMORY);
        return false;
      case kelp::kChunkedReadTooLarge:
        kelp::RecordError(this, KELP_ERROR_LOAD_LIMIT);
        return false;
      case kelp::kChunkedReadFailed:
        kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
        return false;
      case kelp::kChunkedReadOk:
        break;
    }
    if (length == 0) {
      free(buf);
      kelp::RecordError(this, KELP_ERROR_DOCUMENT_EMPTY);
      return false;
    }
    bool ok = kelp::ParseLoadedText(this, buf, length, encoding);
    free(buf);
    return ok;
  }

  long length = ftell(file);
  if (length < 0 || fseek(file, 0, SEEK_SET) != 0) {
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }
  if (length == 0) {
    kelp::RecordError(this, KELP_ERROR_DOCUMENT_EMPTY);
    return false;
  }
  size_t size = static_cast<size_t>(length);
  if (size > kelp::LoadAllowance(loadLimit)) {
    kelp::RecordError(this, KELP_ERROR_LOAD_LIMIT);
    return false;
  }
  char* buf = new (std::nothrow) char[size + 1];
  if (!buf) {
    kelp::RecordError(this, KELP_ERROR_OUT_OF_MEMORY);
    return false;
  }
  buf[0] = '\0';
  if (fread(buf, size, 1, file) != 1) {
    delete[] buf;
    kelp::RecordError(this, KELP_ERROR_OPENING_FILE);
    return false;
  }
  bool ok = kelp::ParseLoadedText(this, buf, size, encoding);
  delete[] buf;
  return ok;
}
