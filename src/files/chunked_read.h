// Reading a source whose size is not known in advance (a gzip stream, a pipe).
#ifndef KELP_FILES_CHUNKED_READ_H_
#define KELP_FILES_CHUNKED_READ_H_

#include <stddef.h>
#include <stdlib.h>

namespace kelp {

// One chunk per pass: the buffer grows by this much each time a read fills it.
const size_t kReadChunk = 0x100000;

enum ChunkedReadResult { kChunkedReadOk, kChunkedReadNoMemory, kChunkedReadFailed };

// Reads `read` to its end into one buffer from the C allocator, grown by realloc to
// k * kReadChunk + 1 bytes before pass k. `read(dest, n)` stores up to n bytes at dest
// and returns how many, fewer than n only at the end, or a negative number on an error.
// On success `*buf` holds `*length` bytes and one spare byte after them, and the caller
// frees it; on failure nothing is left allocated.
template <typename Read>
ChunkedReadResult ReadInChunks(Read read, char** buf, size_t* length) {
  char* data = 0;
  size_t have = 0;
  for (;;) {
    char* grown = static_cast<char*>(realloc(data, have + kReadChunk + 1));
    if (!grown) {
      free(data);
      return kChunkedReadNoMemory;
    }
    data = grown;
    long got = read(data + have, kReadChunk);
    if (got < 0) {
      free(data);
      return kChunkedReadFailed;
    }
    have += static_cast<size_t>(got);
    if (static_cast<size_t>(got) != kReadChunk) break;
  }
  *buf = data;
  *length = have;
  return kChunkedReadOk;
}

}  // namespace kelp

#endif  // KELP_FILES_CHUNKED_READ_H_
