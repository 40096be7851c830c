// Compressing a whole saved text in one call: a gzip save prints its text into memory
// once and compresses it there, several times faster than zlib's stream at the same or
// a smaller size. zlib's stream stays the writer when the build has no libdeflate.
#ifndef KELP_FILES_GZIP_WHOLE_H_
#define KELP_FILES_GZIP_WHOLE_H_

#include <stddef.h>

namespace kelp {

// Whether this build compresses saves whole (it has libdeflate).
bool CompressesWhole();

// The gzip file (one member) of the `length` bytes at `text`, no larger than zlib's
// writer at level 9 makes it on the texts this was measured on (see the comment of the
// definition), in `*out` (from the C allocator, released with free) of `*outLength`
// bytes. False when memory ran out, with nothing allocated; always false in a build
// without libdeflate.
bool GzipWhole(const char* text, size_t length, char** out, size_t* outLength);

}  // namespace kelp

#endif  // KELP_FILES_GZIP_WHOLE_H_
