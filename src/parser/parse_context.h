// What every node parse shares: the document that receives its errors, and the one
// place where running out of memory during a parse is caught.
#ifndef KELP_PARSER_PARSE_CONTEXT_H_
#define KELP_PARSER_PARSE_CONTEXT_H_

#include <new>

#include "kelpdll.h"
#include "model/error.h"
#include "model/location.h"
#include "parser/scan.h"

namespace kelp {

// During a document parse every node being read hangs below that document, so the
// tracker's document is the answer; walking the parent links for each node would cost
// time in proportion to the nesting depth.
inline KelpDocument* DocumentOf(KelpNode* node, KelpParsingData* data) {
  if (data && data->Document()) return data->Document();
  return node->GetDocument();
}

// Whether text read into `doc` is condensed (and blank text between elements dropped),
// or kept byte for byte because the document asks for it.
inline bool CondensesText(const KelpDocument* doc) {
  return condenseWhiteSpace && !(doc && doc->KeepWhiteSpace());
}

// The nesting depth of an element about to be read below `parent`: 1 for a root.
inline int DepthBelow(const KelpNode* parent) {
  int depth = 1;
  for (const KelpNode* node = parent; node; node = node->Parent())
    if (node->ToElement()) ++depth;
  return depth;
}

// Runs one parse `step` (a whole node, a whole subtree, a whole stream read). When a
// string or buffer cannot grow, the step ends there: KELP_ERROR_OUT_OF_MEMORY goes to
// `doc` and the result is null (false). Every node made so far is linked or owned when
// an allocation can throw, so the caller links or frees the node it parsed exactly as
// after any other failure, and no exception leaves the library.
template <typename Step>
auto ReportingOutOfMemory(KelpDocument* doc, Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    RecordError(doc, KELP_ERROR_OUT_OF_MEMORY);
    return decltype(step())();
  }
}

// Markup that the end of the input cuts off: `err` is recorded at its '<', `start`,
// where the node was stamped, and the node's parse fails with what it read.
inline const char* CutOff(KelpDocument* doc, int err, const char* start, KelpParsingData* data,
                          KelpEncoding encoding) {
  RecordError(doc, err, start, data, encoding);
  return nullptr;
}

// Records `err` at `pos`, whose location `where` was stamped before the tracker moved on
// past it (stamps only move forward). Without a tracker the error has no position.
inline void RecordErrorAt(KelpDocument* doc, int err, const char* pos, const KelpCursor& where,
                          KelpParsingData* data) {
  if (!data || !pos) {
    RecordError(doc, err);
    return;
  }
  KelpParsingData at(pos, 1, where.row, where.col);
  RecordError(doc, err, pos, &at);
}

// Reads plain text at `p` up to the next '<' (condensed when `condense`) into *value
// and stamps *location where it starts: a text node's parse, which element content
// calls directly for the text between its children. May throw std::bad_alloc.
inline const char* ReadPlainText(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                 bool condense, KelpCursor* location, KELP_STRING* value) {
  if (data && p) {
    data->Stamp(p, encoding);
    *location = data->Cursor();
  }
  return ReadTextUntil(p, value, condense, "<", false, encoding);
}

}  // namespace kelp

#endif  // KELP_PARSER_PARSE_CONTEXT_H_
