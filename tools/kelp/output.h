// Writing a command's result to standard output or to a file that is replaced only once
// the whole result is on disk.
#ifndef KELP_TOOLS_KELP_OUTPUT_H_
#define KELP_TOOLS_KELP_OUTPUT_H_

#include <stdio.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "kelpdll.h"

namespace kelp_tool {

// Writes the whole result; false when a write failed.
struct Emitter {
  std::function<bool(FILE*)> plain;
  std::function<bool(gzFile)> gz;
  // Set for a result written as its input is read, which can be written only once: no
  // dry run measures it for the progress line. When a write stops because the input
  // failed (reported already), it gives that failure's exit status; kExitOk otherwise.
  std::function<int()> input_failure;
};

// Sends the result to `out`: standard output when it is empty or "-"; otherwise to the
// file `out`, compressed when its name ends in ".gz", by the library's replacing save: a
// regular file (or one a symbolic link leads to) is written to a temporary file beside it
// and renamed over it once complete; a device or a FIFO is written as it is. On any
// failure the temporary file is removed, `out` is left as it was, and the failure is
// reported (kExitTrouble). SIGINT, SIGTERM, SIGHUP and SIGPIPE during the write remove the
// temporary file before the tool dies of them. `compress` overrides what the name says: 1
// compresses, 0 does not, -1 goes by the name.
int Emit(const std::string& out, const Emitter& emitter, int compress = -1);

// The two layouts of a document, as format and compact write them, in the encoding the
// document's file was read in; `compact_text` holds the compact text, which the emitter
// refers to.
Emitter IndentedEmitter(const KelpDocument& doc);
Emitter CompactEmitter(const KelpDocument& doc, std::string* compact_text);

// kExitOk when the document's text can be written in its file's encoding; otherwise
// reports "FILE: error: ..." and gives kExitFailed. Check before emitting either layout.
int RefuseUnencodable(const std::string& display, const KelpDocument& doc);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_OUTPUT_H_
