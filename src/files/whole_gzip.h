// Reading a gzip file by name in one piece: the whole compressed file in memory, inflated
// in one call into a buffer of the size its trailer gives. Several times faster than
// zlib's stream, which stays the reader of everything this does not take on.
#ifndef KELP_FILES_WHOLE_GZIP_H_
#define KELP_FILES_WHOLE_GZIP_H_

#include <stddef.h>

namespace kelp {

enum WholeReadResult {
  kWholeReadOk,        // the text is in the buffer
  kWholeReadNoMemory,  // a buffer could not be had; nothing is left allocated
  kWholeReadStream,    // read the file with zlib's stream instead, from its first byte
};

// Reads the open file `fd`: a gzip file is inflated, any other file taken as it is, as
// zlib's reader would give it. On kWholeReadOk `*buf` (from the C allocator, released
// with free) holds `*length` bytes and one spare byte after them.
//
// Only a regular file with one gzip member whose text fits in what its trailer says, is
// at most `limit` bytes long (0: no limit) and whose compressed bytes are no more than
// that, is read here; everything else (a pipe, several members, a text of 4 GiB or more,
// a damaged or cut stream, a build without libdeflate) gives kWholeReadStream, with
// nothing allocated, so that zlib decides. The file's offset is then unspecified.
WholeReadResult ReadWholeGzipFile(int fd, size_t limit, char** buf, size_t* length);

}  // namespace kelp

#endif  // KELP_FILES_WHOLE_GZIP_H_
