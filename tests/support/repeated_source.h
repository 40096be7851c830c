// Byte sources for the tests of the reading stages: a long input that exists nowhere
// whole, and a drain that counts what reading it allocates. Header only: they need the
// library's internal source classes, which only the internal test binaries link.
#ifndef KELP_TESTS_SUPPORT_REPEATED_SOURCE_H_
#define KELP_TESTS_SUPPORT_REPEATED_SOURCE_H_

#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "files/byte_source.h"
#include "support/alloc_hook.h"

namespace kelp_test {

// `piece` given `times` times, one copy after another.
class RepeatedSource : public kelp::ByteSource {
 public:
  RepeatedSource(std::string piece, int times)
      : piece_(std::move(piece)), at_(piece_.size()), left_(times) {}
  size_t Read(char* out, size_t size) override {
    size_t got = 0;
    while (got < size) {
      if (at_ == piece_.size()) {
        if (left_ == 0) break;
        --left_;
        at_ = 0;
      }
      size_t n = std::min(size - got, piece_.size() - at_);
      memcpy(out + got, piece_.data() + at_, n);
      at_ += n;
      got += n;
    }
    return got;
  }

 private:
  std::string piece_;
  size_t at_;
  int left_;
};

// Reads `source` to its end in chunks of `chunk` bytes, counting in `*allocations` what
// that allocated (the source is made and begun before); returns the bytes read.
inline size_t DrainCountingAllocations(kelp::ByteSource* source, size_t chunk, long* allocations) {
  std::vector<char> buf(chunk);
  alloc_hook::Arm(1L << 40, alloc_hook::kFailOnce);
  size_t total = 0, got;
  while ((got = source->Read(buf.data(), buf.size())) > 0) total += got;
  *allocations = alloc_hook::Counted();
  alloc_hook::Disarm();
  return total;
}

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_REPEATED_SOURCE_H_
