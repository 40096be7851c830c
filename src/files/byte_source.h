// The input of a pull reader, read in chunks of the size its caller asks for: a buffer in
// memory, a file, a C stream or a C++ stream, gzip or not. Nothing here holds more than a
// fixed buffer, whatever the size of the input, and nothing throws.
#ifndef KELP_FILES_BYTE_SOURCE_H_
#define KELP_FILES_BYTE_SOURCE_H_

#include <stddef.h>
#include <stdio.h>

#include <istream>
#include <memory>

namespace kelp {

// One input read in chunks.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `out` with up to `size` bytes and returns the count: `size` unless the input
  // ends or fails, 0 at its end or on a fault (then Fault() is the KELP_ERROR_ code:
  // KELP_ERROR_COMPRESSED_DATA for a damaged or cut gzip stream, KELP_ERROR_OPENING_FILE
  // for a read error, KELP_ERROR_OUT_OF_MEMORY, KELP_ERROR_ENCODING from a text stage).
  // Once it returned 0 it keeps returning 0.
  virtual size_t Read(char* out, size_t size) = 0;
  int Fault() const { return fault_; }

 protected:
  int fault_ = 0;
};

// The `size` bytes at `data`, not copied: they must outlive the source. Read as they are
// (a buffer in memory is never taken for gzip).
std::unique_ptr<ByteSource> MemorySource(const char* data, size_t size);

// The file at `path`, inflated when its first bytes are gzip's (several members one after
// another too), read as it is otherwise. Null when it cannot be opened, with *error set to
// KELP_ERROR_OPENING_FILE (KELP_ERROR_OUT_OF_MEMORY when memory ran out).
std::unique_ptr<ByteSource> OpenFileSource(const char* path, int* error);

// `file` from where it stands, gzip told apart as for OpenFileSource; not closed. A null
// `file` gives a source whose first read fails with KELP_ERROR_OPENING_FILE.
std::unique_ptr<ByteSource> FileSource(FILE* file);

// `in` from where it stands, gzip told apart as for OpenFileSource. The stream is read
// ahead by up to one chunk, so where it stands afterwards is not where the text ended.
std::unique_ptr<ByteSource> StreamSource(std::istream& in);

// (All of these return null only when memory runs out.)

// The inflaters a gzip input may go through: zlib's always, ISA-L's in a build that has
// it (the default there, being the faster).
enum class Inflater { kDefault, kZlib, kIsal };

// Whether this build has ISA-L's inflater.
bool HaveIsal();

// `raw` inflated when its first bytes are gzip's (through `inflater`, the build's best by
// default; kIsal falls back to zlib in a build without it), passed through otherwise.
// What the sources above are made of, open for the tests to choose the inflater.
std::unique_ptr<ByteSource> GzipDetectingSource(std::unique_ptr<ByteSource> raw,
                                                Inflater inflater = Inflater::kDefault);

// The plain sources without gzip detection.
std::unique_ptr<ByteSource> RawFileSource(FILE* file);
std::unique_ptr<ByteSource> RawStreamSource(std::istream& in);

}  // namespace kelp

#endif  // KELP_FILES_BYTE_SOURCE_H_
