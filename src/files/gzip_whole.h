// Compressing a whole saved text in one call: a gzip save prints its text into memory
// once and compresses it there, about twice as fast as zlib's stream at the same or a
// smaller size. zlib's stream stays the writer when the build has no libdeflate, and for
// PrintGZ into a caller's gzFile.
#ifndef KELP_FILES_GZIP_WHOLE_H_
#define KELP_FILES_GZIP_WHOLE_H_

#include <stddef.h>
#include <stdio.h>

#include "output/sink.h"

namespace kelp {

// Whether this build compresses saves whole (it has libdeflate).
bool CompressesWhole();

// The gzip file (one member) of the `length` bytes at `text`, no larger than zlib's
// writer at level 9 makes it on the texts this was measured on (see the comment of the
// definition; a small text gets exactly zlib's bytes), in `*out` (from the C allocator,
// released with free) of `*outLength` bytes. False when memory ran out, with nothing
// allocated; always false in a build without libdeflate.
bool GzipWhole(const char* text, size_t length, char** out, size_t* outLength);

// The channel of a gzip save in a build that CompressesWhole(): holds what is written
// to it, once, in one buffer, and at Finish writes it compressed by GzipWhole to `file`,
// a plain stream (the gzip bytes are made here, not by zlib's writer).
class WholeGzipSink : public Sink {
 public:
  explicit WholeGzipSink(FILE* file) : file_(file) {}
  ~WholeGzipSink() override;

  // Flushes, compresses and writes. False when a write failed or memory ran out.
  bool Finish();

 private:
  bool Drain(const char* p, size_t n) override;

  FILE* file_;
  char* text_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace kelp

#endif  // KELP_FILES_GZIP_WHOLE_H_
