// gzip bytes made in memory with zlib's own writer, for the tests that feed compressed
// input to the readers and loads or weigh what the saves write.
#ifndef KELP_TESTS_SUPPORT_GZIP_H_
#define KELP_TESTS_SUPPORT_GZIP_H_

#include <zlib.h>

#include <string>

namespace kelp_test {

// `text` as one gzip member at `level`, with `header`'s optional fields when one is
// given; members one after another make one gzip stream. Adds a test failure when zlib
// refuses.
std::string Gzip(const std::string& text, int level = 6, gz_header* header = nullptr);

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_GZIP_H_
