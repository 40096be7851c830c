// The one document writer: every layout into every channel. Print, PrintGZ, the output
// operators, the saves and KelpNode::Write all come through here, so a layout and the
// byte-order mark are each written in one place.
#ifndef KELP_OUTPUT_WRITE_H_
#define KELP_OUTPUT_WRITE_H_

#include "kelpdll.h"
#include "output/escape.h"
#include "output/sink.h"

namespace kelp {

// Which layout a write uses, and what comes before it.
struct WriteSettings {
  // The indented layout of Print, starting at `depth`; or, when set, the printer's
  // layout with `indent` and `lineBreak` (both empty: the compact layout).
  bool printerLayout = false;
  int depth = 0;
  const KELP_STRING* indent = nullptr;
  const KELP_STRING* lineBreak = nullptr;
  // A UTF-8 byte-order mark first when the node is a document whose UseBom() is true.
  bool byteOrderMark = false;

  static WriteSettings Indented(int depth);
  // What a save writes: the mark when the document asks for one, then the indented
  // layout at depth 0.
  static WriteSettings Saved();
  static WriteSettings Compact();
};

// Writes `node` and its subtree into `out` and flushes it. False when a write failed.
bool Write(const KelpNode& node, const WriteSettings& settings, Sink& out);

// The references a write keeps in the text of `document`, or of a node outside any
// document (null): none.
References KeptReferences(const KelpDocument* document);

}  // namespace kelp

#endif  // KELP_OUTPUT_WRITE_H_
