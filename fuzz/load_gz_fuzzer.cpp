// Writes arbitrary bytes to a file and loads it as a gzip file (zlib passes plain text
// through) and as a plain file; both loads must agree on what a plain file holds.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz_support.h"
#include "kelpdll.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = kelp_fuzz::RunFile(data, size);

  KelpDocument gz;
  bool gz_ok = gz.LoadFileGZ(path.c_str());
  if (!gz_ok && !gz.Error()) kelp_fuzz::Fail("LoadFileGZ failed without an error");
  kelp_fuzz::PrintEveryWay(gz);

  KelpDocument plain;
  bool plain_ok = plain.LoadFile(path.c_str());
  if (!plain_ok && !plain.Error()) kelp_fuzz::Fail("LoadFile failed without an error");
  kelp_fuzz::PrintEveryWay(plain);

  // Without the gzip magic zlib hands the bytes over as they are, so both loads read
  // the same text; an empty file is the one case they report differently.
  bool compressed = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
  if (!compressed && size > 0) {
    if (gz_ok != plain_ok) kelp_fuzz::Fail("plain and gzip loads disagree");
    if (gz.ErrorId() != plain.ErrorId()) kelp_fuzz::Fail("plain and gzip loads differ in error");
    if (kelp_fuzz::PrintToString(gz) != kelp_fuzz::PrintToString(plain))
      kelp_fuzz::Fail("plain and gzip loads give different trees");
  }
  return 0;
}
