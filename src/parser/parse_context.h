// What every node parse shares: the document that receives its errors, and the one
// place where running out of memory during a parse is caught.
#ifndef KELP_PARSER_PARSE_CONTEXT_H_
#define KELP_PARSER_PARSE_CONTEXT_H_

#include <cstring>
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

// Reads plain text at `p` up to the next '<' into *value and stamps *location where it
// starts: a text node's parse, and top-level text. Condensed when `condense`, both edges
// trimmed; else every byte is kept. May throw std::bad_alloc.
inline const char* ReadPlainText(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                 bool condense, KelpCursor* location, KELP_STRING* value) {
  if (data && p) {
    data->Stamp(p, encoding);
    *location = data->Cursor();
  }
  return ReadTextUntil(p, value, condense, "<", false, encoding);
}

// ReadPlainText for the text between an element's children, whose edges keep their
// white space as one space where they meet a sibling (ReadCondensedText) when condensed.
inline const char* ReadElementText(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                   bool condense, KelpCursor* location, KELP_STRING* value) {
  if (data && p) {
    data->Stamp(p, encoding);
    *location = data->Cursor();
  }
  if (condense) return ReadCondensedText(p, value, encoding, true);
  return ReadTextUntil(p, value, false, "<", false, encoding);
}

// What a start tag's xml:space attribute asks of the element's content: kept byte for
// byte ("preserve"), condensed again ("default"), or, for any other value or none, what
// the element's parent does.
enum SpaceRule { kSpaceInherited = 0, kSpacePreserved = 1, kSpaceDefault = 2 };

// What ParseStartTag tells of a start tag besides its end: the SpaceRule of its
// attributes in the low bits, and whether content follows.
const unsigned kStartTagSpaceRule = 3;
const unsigned kStartTagHasContent = 4;

// The rule an xml:space attribute's `value` sets.
inline SpaceRule SpaceRuleOf(const char* value) {
  if (strcmp(value, "preserve") == 0) return kSpacePreserved;
  if (strcmp(value, "default") == 0) return kSpaceDefault;
  return kSpaceInherited;
}

// The rule an attribute of `name` and `value` sets, kSpaceInherited for any but
// xml:space. Called for every attribute of a start tag: most names fail the length
// test.
inline SpaceRule SpaceRuleOf(const KELP_STRING& name, const KELP_STRING& value) {
  if (name.size() != 9 || name.compare(0, 9, "xml:space") != 0) return kSpaceInherited;
  return SpaceRuleOf(value.c_str());
}

// The rule of `element`'s own xml:space attribute.
inline SpaceRule SpaceRuleOf(const KelpElement* element) {
  const char* value = element->Attribute("xml:space");
  return value ? SpaceRuleOf(value) : kSpaceInherited;
}

// True when the content of `node` (an element, or the document: false) is in the scope
// of an xml:space="preserve": the nearest element from `node` up that says either.
bool PreservesSpace(const KelpNode* node);

}  // namespace kelp

#endif  // KELP_PARSER_PARSE_CONTEXT_H_
