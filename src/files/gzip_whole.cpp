// The level, and what keeps the output no larger than zlib's.
//
// Saves promise zlib's level 9, and what binds is the size of the file, not the library.
// libdeflate's level 9 came out smaller than zlib's level 9 on every large file measured
// (the printed MIME database 0.995x, the whole bench corpus 0.995x, 1,193 XML files of a
// Debian system and the W3C suite 0.996x in total), and 1.3 to 1.5 times as fast; level
// 8, faster still, was larger on more of them. But on single files either can come out
// a few bytes larger: 86 of those 1,193, all but one under 8 kB (by at most 8 bytes),
// the other a 284 kB text by 0.12 %. Small texts are therefore compressed by zlib too
// and the smaller kept, which costs little where a text is small; a larger one takes
// libdeflate's alone.
#include "files/gzip_whole.h"

#include <stdlib.h>

#ifdef KELP_HAVE_LIBDEFLATE
#include <libdeflate.h>
#include <zlib.h>
#endif

namespace kelp {

#ifdef KELP_HAVE_LIBDEFLATE

namespace {

const int kLevel = 9;
// Texts up to this size are compressed by zlib's level 9 as well.
const size_t kCompareUpTo = 64u << 10;

// zlib's level 9 in the gzip wrapper, as its gz writer makes it; 0 when it could not.
size_t ZlibGzip(const char* text, size_t length, char* out, size_t room) {
  z_stream z = {};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
  z.avail_in = static_cast<uInt>(length);
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(room);
  size_t made = deflate(&z, Z_FINISH) == Z_STREAM_END ? z.total_out : 0;
  deflateEnd(&z);
  return made;
}

}  // namespace

bool CompressesWhole() { return true; }

bool GzipWhole(const char* text, size_t length, char** out, size_t* outLength) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
  if (!compressor) return false;
  size_t room = libdeflate_gzip_compress_bound(compressor, length);
  char* buf = static_cast<char*>(realloc(nullptr, room));
  size_t made = buf ? libdeflate_gzip_compress(compressor, text, length, buf, room) : 0;
  libdeflate_free_compressor(compressor);
  if (!made) {  // the bound is always room enough: only memory can fail
    free(buf);
    return false;
  }
  if (length <= kCompareUpTo) {
    char* other = static_cast<char*>(realloc(nullptr, made));
    // Room for fewer bytes than libdeflate's: zlib either does better or fails here.
    size_t smaller = other ? ZlibGzip(text, length, other, made - 1) : 0;
    if (smaller) {
      free(buf);
      buf = other;
      made = smaller;
    } else {
      free(other);
    }
  }
  *out = buf;
  *outLength = made;
  return true;
}

#else  // without libdeflate, saves stream through zlib

bool CompressesWhole() { return false; }

bool GzipWhole(const char*, size_t, char**, size_t*) { return false; }

#endif

}  // namespace kelp
