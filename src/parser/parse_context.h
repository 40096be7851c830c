// What every node parse shares: the document that receives its errors, and the one
// place where running out of memory during a parse is caught.
#ifndef KELP_PARSER_PARSE_CONTEXT_H_
#define KELP_PARSER_PARSE_CONTEXT_H_

#include <cstring>
#include <new>

#include "kelpdll.h"
#include "model/error.h"
#include "model/location.h"
#include "parser/char_decode.h"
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

// The kinds of markup a '<' may begin, told apart by the bytes that follow it, in the
// order they are tested: the common element costs one comparison.
enum MarkupKind {
  kMarkupDeclaration,
  kMarkupComment,
  kMarkupCdata,
  kMarkupElement,
  kMarkupUnknown
};

// The kind of the markup at `p`, a '<'.
inline MarkupKind KindOfMarkup(const char* p, KelpEncoding encoding) {
  const char second = p[1];
  if (second == '?' && StartsDeclaration(p)) return kMarkupDeclaration;
  if (second == '!' && StringEqual(p, "<!--", false, encoding)) return kMarkupComment;
  if (second == '!' && StringEqual(p, "<![CDATA[", false, encoding)) return kMarkupCdata;
  if (StartsElement(p)) return kMarkupElement;
  return kMarkupUnknown;
}

// How the text of an element's content is taken: byte for byte with blank text
// included (kTextKept), white space condensed (kTextCondensed), or, when a test turned
// condensing off, kept but with blank text dropped (neither bit).
const unsigned kTextKept = 1;
const unsigned kTextCondensed = 2;

inline unsigned TextMode(bool keepAll, bool preserve) {
  if (keepAll || preserve) return kTextKept;
  return condenseWhiteSpace ? kTextCondensed : 0;
}

// Whether what stands at `p` in an element's content, after the white space from
// `beforeSpace` was skipped, is read as text: anything but markup, and where white
// space is kept, the white space before markup too.
inline bool StartsContentText(const char* p, const char* beforeSpace, unsigned mode) {
  return *p != '<' || ((mode & kTextKept) && p != beforeSpace);
}

// Where that text starts. Condensed, the white space before it is dropped right after
// the start tag (the element has no child yet) and kept as one space after a sibling;
// the text is then located where that white space begins, as it is when white space is
// kept.
inline const char* ContentTextStart(const char* p, const char* beforeSpace, unsigned mode,
                                    bool hasChild) {
  const bool condense = mode & kTextCondensed;
  return condense && !(p != beforeSpace && hasChild && HoldsWhiteSpace(beforeSpace, p))
             ? p
             : beforeSpace;
}

// Whether a text read in an element's content is dropped rather than kept as a node.
inline bool DropsContentText(unsigned mode, const KELP_STRING& value) {
  return !(mode & kTextKept) && IsBlank(value);
}

// The mode of the content of an element whose start tag told `tag` (see
// ParseStartTag), inside content read in `outer`: its own xml:space rule, else the
// rule its parent's content follows.
inline unsigned ChildTextMode(unsigned tag, unsigned outer, bool keepAll) {
  const unsigned rule = tag & kStartTagSpaceRule;
  if (rule == kSpaceInherited) return outer;
  return TextMode(keepAll, rule == kSpacePreserved);
}

// Reads top-level text at `p` up to the next '<' into *value, located at *location.
// Trimmed at both ends even where white space is kept: it stands between top-level
// nodes, where white space is layout, not content. Returns where it stopped, or null.
// May throw std::bad_alloc.
inline const char* ReadTopLevelText(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                    bool condense, KelpCursor* location, KELP_STRING* value) {
  const char* end = ReadPlainText(p, data, encoding, condense, location, value);
  if (!end || condense) return end;
  // Kept white space was copied byte for byte, so the run before the end is the
  // value's own last bytes.
  const char* last = end;
  while (last > p && IsWhiteSpace(last[-1])) --last;
  value->resize(value->size() - (end - last));
  return end;
}

// Whether `name`, a declaration's encoding, names UTF-8 (an empty name does too).
inline bool IsUtf8EncodingName(const char* name) {
  return !*name || StringEqual(name, "UTF-8", true, KELP_ENCODING_UNKNOWN) ||
         StringEqual(name, "UTF8", true, KELP_ENCODING_UNKNOWN);
}

// The encoding a document parse reads in after its first declaration, which names
// `name`, was read while the encoding was still unknown.
inline KelpEncoding EncodingNamed(const char* name) {
  if (IsUtf8EncodingName(name)) return KELP_ENCODING_UTF8;
  if (EqualIgnoringCase(name, "ISO-8859-1") || EqualIgnoringCase(name, "latin1"))
    return kEncodingLatin1;
  return KELP_ENCODING_LEGACY;
}

// Whether a parse in `encoding` keeps references above what it stores as bytes as
// their text: the writers need to know (KelpDocument::LegacyEncoding).
inline bool IsLegacy(KelpEncoding encoding) {
  return encoding == KELP_ENCODING_LEGACY || encoding == kEncodingLatin1;
}

// The error a top-level node that failed without recording one stands for, or 0 for a
// kind that always records its own.
inline int SilentFailure(const KelpNode* node) {
  if (node->ToDeclaration()) return KELP_ERROR_PARSING_DECLARATION;
  if (node->ToComment()) return KELP_ERROR_PARSING_COMMENT;
  return 0;
}

}  // namespace kelp

#endif  // KELP_PARSER_PARSE_CONTEXT_H_
