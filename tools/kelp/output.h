// Writing a command's result to standard output or to a file that is replaced only once
// the whole result is on disk.
#ifndef KELP_TOOLS_KELP_OUTPUT_H_
#define KELP_TOOLS_KELP_OUTPUT_H_

#include <stdio.h>
#include <zlib.h>

#include <functional>
#include <string>

namespace kelp_tool {

// Writes the whole result; false when a write failed.
struct Emitter {
  std::function<bool(FILE*)> plain;
  std::function<bool(gzFile)> gz;
};

// Sends the result to `out`: standard output when it is empty or "-"; otherwise a
// temporary file beside `out`, compressed when `out` ends in ".gz", which is flushed to
// disk and then renamed over `out`. On any failure the temporary file is removed, `out`
// is left as it was, and the failure is reported (kExitTrouble).
int Emit(const std::string& out, const Emitter& emitter);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_OUTPUT_H_
