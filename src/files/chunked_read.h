// Reading a source whose size is not known in advance (a gzip stream, a pipe).
#ifndef KELP_FILES_CHUNKED_READ_H_
#define KELP_FILES_CHUNKED_READ_H_

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace kelp {

// One chunk per pass: the buffer grows by this much each time a read fills it.
const size_t kReadChunk = 0x100000;

enum ChunkedReadResult {
  kChunkedReadOk,
  kChunkedReadNoMemory,
  kChunkedReadFailed,
  kChunkedReadTooLarge,  // the source holds more than the most that was allowed
};

// Reads `read` to its end into one buffer from the C allocator, grown by realloc to
// k * kReadChunk + 1 bytes before pass k. `read(dest, n)` stores up to n bytes at dest
// and returns how many, fewer than n only at the end, or a negative number on an error.
// On success `*buf` holds `*length` bytes and one spare byte after them, and the caller
// frees it; on failure nothing is left allocated.
//
// At most `max` bytes are wanted: the last pass asks for one byte more than that, and
// when it comes the read stops there with kChunkedReadTooLarge, so the buffer never
// holds more than `max` + 2 bytes.
template <typename Read>
ChunkedReadResult ReadInChunks(Read read, size_t max, char** buf, size_t* length) {
  char* data = 0;
  size_t have = 0;
  for (;;) {
    size_t room = max - have;
    size_t want = room < kReadChunk ? room + 1 : kReadChunk;
    char* grown = static_cast<char*>(realloc(data, have + want + 1));
    if (!grown) {
      free(data);
      return kChunkedReadNoMemory;
    }
    data = grown;
    long got = read(data + have, want);
    if (got < 0) {
      free(data);
      return kChunkedReadFailed;
    }
    have += static_cast<size_t>(got);
    if (have > max) {
      free(data);
      return kChunkedReadTooLarge;
    }
    if (static_cast<size_t>(got) != want) break;
  }
  *buf = data;
  *length = have;
  return kChunkedReadOk;
}

// The most a load may read: the document's limit, where it has one.
inline size_t LoadAllowance(size_t limit) { return limit ? limit : SIZE_MAX; }

}  // namespace kelp

#endif  // KELP_FILES_CHUNKED_READ_H_
