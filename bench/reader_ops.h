// The event readers: Kelp's pull reader beside expat's callbacks and libxml2's text
// reader, each in a loop that reads every event's name, value, row and column and every
// attribute, and the reader over gzip files beside gunzip plus pugixml.
#ifndef KELP_BENCH_READER_OPS_H_
#define KELP_BENCH_READER_OPS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "inputs.h"
#include "ops.h"

namespace bench {

// What every reader loop does with a string it is handed: takes its length and looks at
// both ends, which makes the library produce the string in full without timing a hash
// of every byte. All rows fold the same things, so they differ only in the library.
inline uint64_t Fold(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ULL; }

inline uint64_t Fold(uint64_t h, const char* s, size_t n) {
  h = Fold(h, n);
  if (n == 0) return h;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  return Fold(h, u[0] | static_cast<uint64_t>(u[n - 1]) << 8);
}

// A fold as a non-null "tree", for the Parser table: the rows keep nothing.
inline void* FoldResult(uint64_t h) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(h | 1));
}

// The parsers kelp-reader (reader_ops.cpp), expat-events and libxml2-reader
// (reader_peers.cpp), each with destroy a no-op.
void AddReaderOps(Ops* ops);
void AddReaderPeerOps(Ops* ops);

// The gzip rows, gzread/kelp-reader and gzread/gunzip+pugixml, for every input of at
// most `max_bytes`: each document compressed once into a temporary file outside the
// timing, then read back whole in the timed loop.
void RegisterReaderGzip(const std::vector<Input>& inputs, size_t max_bytes);

// Reads the gzip file at `path` (`size` bytes once inflated) into memory with zlib and
// builds and destroys pugixml's tree of it; false on any failure or without pugixml.
bool GunzipAndPugixml(const std::string& path, size_t size);

}  // namespace bench

#endif  // KELP_BENCH_READER_OPS_H_
