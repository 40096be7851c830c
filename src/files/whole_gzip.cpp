// The whole-file gzip reader. The compressed file is read into memory and released
// before the parse, so a load's peak (the text and the tree built from it) stays what it
// was; the text's buffer is exactly as long as the text.
//
// The trailer of a gzip member gives its text's length modulo 2^32, and a file's last
// eight bytes are the trailer of its last member only, so the length read there is a
// guess that the inflate checks: a text that does not fit (a longer one, or the first of
// several members) or that is not there at all (the file is damaged or cut short) sends
// the load to zlib's stream, which grows its buffer as it reads and tells which it was.
// No guess is believed that no deflate stream of the file's length could produce.
#include "files/whole_gzip.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>

#ifdef KELP_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace kelp {

#ifdef KELP_HAVE_LIBDEFLATE

namespace {

// The most text one byte of deflate data can stand for: a match of 258 bytes coded in
// two bits.
const size_t kMaxExpansion = 1032;

// The header (10 bytes), the shortest deflate data (2) and the trailer (8).
const size_t kShortestMember = 20;

bool IsGzip(const unsigned char* p, size_t n) { return n >= 2 && p[0] == 0x1f && p[1] == 0x8b; }

// Reads up to `size` bytes from the start of the file; the number read, or -1.
ssize_t ReadFrom(int fd, unsigned char* dest, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, dest + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Inflates the one member of `in` into a new buffer of the trailer's length.
WholeReadResult Inflate(const unsigned char* in, size_t size, size_t limit, char** buf,
                        size_t* length) {
  if (size < kShortestMember) return kWholeReadStream;
  const unsigned char* trailer = in + size - 4;
  size_t guess = static_cast<size_t>(trailer[0]) | static_cast<size_t>(trailer[1]) << 8 |
                 static_cast<size_t>(trailer[2]) << 16 | static_cast<size_t>(trailer[3]) << 24;
  if (guess / kMaxExpansion > size || (limit && guess > limit)) return kWholeReadStream;

  char* out = static_cast<char*>(realloc(nullptr, guess + 1));
  if (!out) return kWholeReadNoMemory;
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) {
    free(out);
    return kWholeReadNoMemory;
  }
  size_t used = 0, produced = 0;
  libdeflate_result result =
      libdeflate_gzip_decompress_ex(inflater, in, size, out, guess, &used, &produced);
  libdeflate_free_decompressor(inflater);
  // After the member, another one (zlib reads them all) or bytes zlib ignores.
  if (result != LIBDEFLATE_SUCCESS || IsGzip(in + used, size - used)) {
    free(out);
    return kWholeReadStream;
  }
  *buf = out;
  *length = produced;
  return kWholeReadOk;
}

}  // namespace

WholeReadResult ReadWholeGzipFile(int fd, size_t limit, char** buf, size_t* length) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return kWholeReadStream;
  size_t size = static_cast<size_t>(st.st_size);
  if (limit && size > limit) return kWholeReadStream;
  // One spare byte: a plain file is its own text, and the text needs its terminator.
  unsigned char* in = static_cast<unsigned char*>(realloc(nullptr, size + 1));
  if (!in) return kWholeReadNoMemory;
  ssize_t got = ReadFrom(fd, in, size);
  if (got < 0) {
    free(in);
    return kWholeReadStream;  // zlib's reader meets the same failure and reports it
  }
  size = static_cast<size_t>(got);
  if (!IsGzip(in, size)) {
    *buf = reinterpret_cast<char*>(in);
    *length = size;
    return kWholeReadOk;
  }
  WholeReadResult result = Inflate(in, size, limit, buf, length);
  free(in);
  return result;
}

#else  // without libdeflate, zlib reads every file

WholeReadResult ReadWholeGzipFile(int, size_t, char**, size_t*) { return kWholeReadStream; }

#endif

}  // namespace kelp
