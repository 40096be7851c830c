// The pull reader over arbitrary bytes, in chunks the input chooses: its first byte
// sets the chunk size (1 to 64 bytes, or 64 KiB) and whether white space is kept; the
// rest is the text. It runs the differential of the reader tests
// (tests/reader/reader_differential.h): the reader's events, offsets and errors against
// walks of the trees Parse builds from exactly the text each document took, a first
// reading in one chunk against the reading in the chosen chunks, and ReadElement and
// Skip on the roots and the elements below them.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "fuzz_support.h"
#include "reader/reader_differential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned char settings = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t chunk = (settings & 0x40) ? 64 * 1024 : (settings & 0x3F) + 1;
  const bool keepWhiteSpace = settings & 0x80;

  const kelp_test::ReaderRun runs[] = {
      {chunk, kelp_test::kRead, 0},
      {chunk, kelp_test::kReadElement, 1},
      {chunk, kelp_test::kReadElement, 2},
      {chunk, kelp_test::kSkip, 2},
  };
  kelp_test::ReaderDifferential diff(text, keepWhiteSpace);
  for (const kelp_test::ReaderRun& run : runs) {
    const std::string report = diff.Check(run);
    if (!report.empty()) {
      fprintf(stderr, "%s: %s\n", keepWhiteSpace ? "white space kept" : "condensed",
              report.c_str());
      kelp_fuzz::Fail("the reader differs from the tree");
    }
  }
  return 0;
}
