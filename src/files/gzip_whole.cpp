// The level, and what keeps the output no larger than zlib's.
//
// Saves promise zlib's level 9, and what binds is the size of the file, not the library.
// libdeflate's level 8 came out no larger than zlib's level 9 on every large file of the
// benchmark corpus (the printed MIME database 0.997x, the five large files 0.997x in
// total) and compresses about twice as fast; its level 9 is smaller by a further 0.2 %
// but only 1.2 to 1.3 times as fast as zlib, and lower levels are 1 to 3 % larger. On
// small files either level can come out a few bytes larger: 127 of 648 icons, and 83 of
// 1,198 XML files of a Debian system and the W3C suite, all of them under 8 kB. There
// libdeflate is hardly faster either (its set-up costs what the compression does), so
// texts up to 16 kB are compressed by zlib's level 9, into the same bytes its gz writer
// made of them before. Larger ones take libdeflate's level 8: none of those files came
// out larger (with the layout before mixed content was written inline, a 284 kB text of
// the suite did, by 0.25 %), and tests/files/gzip_size_corpus_test.cpp holds every file
// of the suite to it.
#include "files/gzip_whole.h"

#include <stdlib.h>
#include <string.h>

#ifdef KELP_HAVE_LIBDEFLATE
#include <libdeflate.h>
#include <zlib.h>
#endif

namespace kelp {

#ifdef KELP_HAVE_LIBDEFLATE

namespace {

const int kLevel = 8;
// Texts up to this size are compressed by zlib.
const size_t kZlibUpTo = 16u << 10;
const size_t kGzipOsByte = 9;
const char kGzipOsUnix = 3;

// zlib's level 9 in the gzip wrapper, as its gz writer makes it.
bool ZlibGzip(const char* text, size_t length, char** out, size_t* outLength) {
  z_stream z = {};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  size_t room = deflateBound(&z, static_cast<uLong>(length));
  char* buf = static_cast<char*>(realloc(nullptr, room));
  bool made = false;
  if (buf) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
    z.avail_in = static_cast<uInt>(length);
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = static_cast<uInt>(room);
    made = deflate(&z, Z_FINISH) == Z_STREAM_END;
  }
  *outLength = z.total_out;
  deflateEnd(&z);
  if (!made) {  // the bound is always room enough: only memory can fail
    free(buf);
    return false;
  }
  *out = buf;
  return true;
}

}  // namespace

bool CompressesWhole() { return true; }

bool GzipWhole(const char* text, size_t length, char** out, size_t* outLength) {
  if (length <= kZlibUpTo) return ZlibGzip(text, length, out, outLength);
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
  if (!compressor) return false;
  size_t room = libdeflate_gzip_compress_bound(compressor, length);
  char* buf = static_cast<char*>(realloc(nullptr, room));
  size_t made = buf ? libdeflate_gzip_compress(compressor, text, length, buf, room) : 0;
  libdeflate_free_compressor(compressor);
  if (!made) {  // as above
    free(buf);
    return false;
  }
  // The header names the system as zlib's writer does here (Unix), not as unknown, so
  // that every file the library writes says the same.
  buf[kGzipOsByte] = kGzipOsUnix;
  *out = buf;
  *outLength = made;
  return true;
}

#else  // without libdeflate, saves stream through zlib

bool CompressesWhole() { return false; }

bool GzipWhole(const char*, size_t, char**, size_t*) { return false; }

#endif

WholeGzipSink::~WholeGzipSink() { free(text_); }

// realloc moves a large buffer by remapping its pages, not by copying them, so the text
// is held once while it grows.
bool WholeGzipSink::Drain(const char* p, size_t n) {
  if (n > capacity_ - size_) {
    size_t grown = capacity_ < (64u << 10) ? (64u << 10) : capacity_ * 2;
    if (grown < size_ + n) grown = size_ + n;
    char* bigger = static_cast<char*>(realloc(text_, grown));
    if (!bigger) return false;
    text_ = bigger;
    capacity_ = grown;
  }
  memcpy(text_ + size_, p, n);
  size_ += n;
  return true;
}

bool WholeGzipSink::Finish() {
  if (!Flush() || !file_) return false;
  char* gz = nullptr;
  size_t length = 0;
  if (!GzipWhole(text_, size_, &gz, &length)) return false;
  // The text is no longer needed: the file's buffers need not sit beside it.
  free(text_);
  text_ = nullptr;
  size_ = capacity_ = 0;
  bool written = fwrite(gz, 1, length, file_) == length;
  free(gz);
  return written;
}

}  // namespace kelp
