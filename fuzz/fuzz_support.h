// Shared pieces of the fuzz targets: sinks that swallow printed output cheaply, the run's
// one temporary file, and a check that stops the run loudly (libFuzzer saves the input
// that got there).
#ifndef KELP_FUZZ_FUZZ_SUPPORT_H_
#define KELP_FUZZ_FUZZ_SUPPORT_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "kelpdll.h"

namespace kelp_fuzz {

// Aborts with a message; a finding, not an expected outcome.
inline void Fail(const char* what) {
  fprintf(stderr, "fuzz check failed: %s\n", what);
  abort();
}

// The path of one temporary file for the whole run, holding `size` bytes at `data` and
// nothing else. It is unlinked at once so that no run, however it ends, leaves it
// behind; the loads reach it through the descriptor's name.
inline const std::string& RunFile(const void* data, size_t size) {
  struct File {
    File() {
      char name[] = "/tmp/kelp-fuzz-XXXXXX";
      fd = mkstemp(name);
      if (fd < 0) Fail("mkstemp");
      unlink(name);
      path = "/proc/self/fd/" + std::to_string(fd);
    }
    int fd;
    std::string path;
  };
  static File file;
  if (ftruncate(file.fd, 0) != 0) Fail("cannot empty the temporary file");
  if (size && pwrite(file.fd, data, size, 0) != static_cast<ssize_t>(size)) Fail("short write");
  return file.path;
}

// One stream and one gzip writer for the whole run: opening them per input would cost
// more than the parse, and what they receive is thrown away.
inline FILE* NullFile() {
  static FILE* file = fopen("/dev/null", "w");
  if (!file) Fail("cannot open /dev/null");
  return file;
}

inline gzFile NullGz() {
  static gzFile gz = gzopen("/dev/null", "wb1");
  if (!gz) Fail("cannot open /dev/null for gzip");
  return gz;
}

// The reference layout of `node` as the C stream printer writes it.
inline std::string PrintToString(const KelpNode& node) {
  char* data = 0;
  size_t size = 0;
  FILE* mem = open_memstream(&data, &size);
  if (!mem) Fail("open_memstream");
  node.Print(mem, 0);
  fclose(mem);
  std::string out(data, size);
  free(data);
  return out;
}

// Prints through every printer the library has, so each meets every tree.
inline void PrintEveryWay(const KelpNode& node) {
  node.Print(NullFile(), 0);
  node.PrintGZ(NullGz(), 0);
  KelpPrinter indented;
  node.Accept(&indented);
  KelpPrinter compact;
  compact.SetStreamPrinting();
  node.Accept(&compact);
  std::string streamed;
  streamed << node;
  if (streamed != compact.Str()) Fail("operator<< differs from the stream printer");
}

}  // namespace kelp_fuzz

#endif  // KELP_FUZZ_FUZZ_SUPPORT_H_
