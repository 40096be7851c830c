// Scanning primitives: the only way the node parsers move through the input.
#ifndef KELP_PARSER_SCAN_H_
#define KELP_PARSER_SCAN_H_

#include <cassert>

#include "kelpdll.h"
#include "model/char_tables.h"

namespace kelp {

// What a byte may be to the scanners, one table lookup per byte: the bits of kByteClass.
const unsigned char kSpace = 1;     // white space
const unsigned char kNameByte = 2;  // may continue a name
const unsigned char kNameStart = 4;
const unsigned char kStop = 8;               // the terminator or '&': always leaves a text run
const unsigned char kValueStop = 16;         // kStop, tab, LF or CR: leaves an attribute value run
const unsigned char kEndsDoubleQuoted = 32;  // kValueStop or '"'
const unsigned char kEndsSingleQuoted = 64;  // kValueStop or '\''

struct ByteClassTable {
  unsigned char bits[256];
  constexpr ByteClassTable() : bits() {
    for (int i = 0; i < 256; ++i) {
      const unsigned char b = static_cast<unsigned char>(i);
      unsigned char v = 0;
      if (IsWhiteSpace(static_cast<char>(b))) v |= kSpace;
      if (IsAlphaNum(b, KELP_ENCODING_UNKNOWN) || b == '_' || b == '-' || b == '.' || b == ':')
        v |= kNameByte;
      if (IsAlpha(b, KELP_ENCODING_UNKNOWN) || b == '_') v |= kNameStart;
      if (b == 0 || b == '&') v |= kStop | kValueStop;
      if (b == '\t' || b == '\n' || b == '\r') v |= kValueStop;
      if ((v & kValueStop) || b == '"') v |= kEndsDoubleQuoted;
      if ((v & kValueStop) || b == '\'') v |= kEndsSingleQuoted;
      bits[i] = v;
    }
  }
};
// Built at compile time: a parse run from a static initializer finds it ready.
inline constexpr ByteClassTable kByteClass;

inline unsigned char ClassOf(const char* p) {
  return kByteClass.bits[static_cast<unsigned char>(*p)];
}

// Text content and element content are condensed (runs of white space become one
// space, leading and trailing white space dropped) while this is true. Nothing in the
// library changes it; tests flip it to check the other behaviour.
extern bool condenseWhiteSpace;

// First position that is not white space (in UTF-8 mode also skipping the byte-order
// mark and U+FFFE/U+FFFF); null for a null position or one at the terminator.
inline const char* SkipWhiteSpace(const char* p, KelpEncoding encoding);
// SkipWhiteSpace for a position that may stand on white space or a skipped sequence.
const char* SkipWhiteSpaceAt(const char* p, KelpEncoding encoding);
// SkipWhiteSpaceAt for a position that is neither null nor the terminator.
const char* SkipWhiteSpaceRun(const char* p, KelpEncoding encoding);
// Reads a name into *name (emptied first). Returns the position after it, or null
// when no name starts at `p`. REQUIRES: p is not null.
inline const char* ReadName(const char* p, KELP_STRING* name, KelpEncoding encoding);
// True when the text at `p` begins with `tag` (ASCII case folded when ignoreCase).
bool StringEqual(const char* p, const char* tag, bool ignoreCase, KelpEncoding encoding);
// True when the whole of `p` equals `name`, ASCII case folded.
bool EqualIgnoringCase(const char* p, const char* name);
// True when an XML declaration starts at `p`: "<?xml" (ASCII case folded) followed by
// white space, '?', '>' or the end of the input. Other processing instructions whose
// target merely begins with "xml" (<?xml-stylesheet ...?>) are not declarations.
bool StartsDeclaration(const char* p);
// Reads a quoted attribute value up to the closing `quote` into *value, decoding
// references. A literal tab, line feed or carriage return becomes a space (CR LF one
// space), as XML normalises attribute values; a reference still gives its character.
// Returns the position after the quote, the terminator, or null on a malformed
// character reference.
inline const char* ReadAttributeValue(const char* p, KELP_STRING* value, char quote,
                                      KelpEncoding encoding);
// The rest of ReadAttributeValue from `p`, the byte that ended a run of plain bytes,
// appending to *value.
const char* ReadAttributeValueRest(const char* p, KELP_STRING* value, char quote,
                                   KelpEncoding encoding);
// Reads text up to `endTag`, decoding references, condensing white space when trimming.
// Returns the position after the end tag, the terminator, or null on a malformed
// character reference.
const char* ReadText(const char* in, KELP_STRING* text, bool trimWhiteSpace, const char* endTag,
                     bool ignoreCase, KelpEncoding encoding);
// ReadText without stepping over the end tag: returns the position where the end tag
// starts (never the terminator then), the terminator, or null. Callers that leave the
// end tag in place (text stops before a '<') need to know which of the two it was.
inline const char* ReadTextUntil(const char* in, KELP_STRING* text, bool trimWhiteSpace,
                                 const char* endTag, bool ignoreCase, KelpEncoding encoding);
// The two ways ReadTextUntil reads: condensed text up to a plain "<", the text between
// tags that a document parse reads most, in a loop of its own, and everything else.
// Both trim the white space at each edge of the text. With `siblingEdges` (the text
// between an element's tags) an edge's white space is dropped only where it meets the
// element's own start or end tag, and becomes one space where it meets a sibling, so
// that the words on either side of inline markup stay apart: white space before a '<'
// that begins no end tag is a sibling's, and white space at `in` is one after a sibling
// (where the text follows the start tag, the caller passes the position after it).
const char* ReadCondensedText(const char* in, KELP_STRING* text, KelpEncoding encoding,
                              bool siblingEdges);
const char* ReadTextUntilAny(const char* in, KELP_STRING* text, bool trimWhiteSpace,
                             const char* endTag, bool ignoreCase, KelpEncoding encoding);

// End of the run of text at `p` that ReadText appends unchanged, with or without
// white space condensed, in UTF-8 mode or not; `first` is the end tag's first byte.
// TextRunEndScalar steps one byte at a time; TextRunEnd is the one the reader uses.
// They must agree on every input.
const char* TextRunEnd(const char* p, char first, bool condensing, bool utf8);
const char* TextRunEndScalar(const char* p, char first, bool condensing, bool utf8);

// Most calls already stand on markup or text; they cost one test and no call.
inline const char* SkipWhiteSpace(const char* p, KelpEncoding encoding) {
  if (p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c > ' ' && c != 0xEF) return p;
    // Nor does the single space before an attribute.
    if (c == ' ') {
      const unsigned char next = static_cast<unsigned char>(p[1]);
      if (next > ' ' && next != 0xEF) return p + 1;
    }
    // Tested here, so that the call goes straight to the scan.
    if (c) return SkipWhiteSpaceRun(p, encoding);
  }
  return 0;
}

// True when a byte from `from` up to `to` is white space. The run SkipWhiteSpace passes
// over may in UTF-8 mode be only a byte-order mark, which is no space between words.
inline bool HoldsWhiteSpace(const char* from, const char* to) {
  for (; from < to; ++from)
    if (ClassOf(from) & kSpace) return true;
  return false;
}

// True when the '<' at `p` begins a start tag: a byte that may start a name follows.
inline bool StartsElement(const char* p) { return ClassOf(p + 1) & kNameStart; }

// Every element and attribute reads a name, so the loop is inline in the parsers.
inline const char* ReadName(const char* p, KELP_STRING* name, KelpEncoding) {
  name->clear();
  assert(p);
  if (!(ClassOf(p) & kNameStart)) return 0;
  const char* start = p;
  ++p;
  while (ClassOf(p) & kNameByte) ++p;
  name->append(start, p - start);  // cheaper than assign into the string just cleared
  return p;
}

// The end of a run of an attribute value's bytes that are copied as they stand: the
// terminator, '&', a tab, a line break or the closing `quote` ends it.
inline const char* ValueRunEnd(const char* p, char quote) {
  if (quote == '"' || quote == '\'') {
    const unsigned char stops = quote == '"' ? kEndsDoubleQuoted : kEndsSingleQuoted;
    // Four bytes a step, each tested before the next is read: no read passes the byte
    // that ends the run, and the terminator ends every run.
    for (;; p += 4) {
      if (ClassOf(p) & stops) return p;
      if (ClassOf(p + 1) & stops) return p + 1;
      if (ClassOf(p + 2) & stops) return p + 2;
      if (ClassOf(p + 3) & stops) return p + 3;
    }
  }
  while (!(ClassOf(p) & kValueStop) && *p != quote) ++p;
  return p;
}

// Most values are one run up to the quote, read without a call.
inline const char* ReadAttributeValue(const char* p, KELP_STRING* value, char quote,
                                      KelpEncoding encoding) {
  value->clear();
  const char* run = ValueRunEnd(p, quote);
  value->append(p, run - p);
  return *run == quote ? run + 1 : ReadAttributeValueRest(run, value, quote, encoding);
}

inline const char* ReadTextUntil(const char* in, KELP_STRING* text, bool trimWhiteSpace,
                                 const char* endTag, bool ignoreCase, KelpEncoding encoding) {
  if (trimWhiteSpace && condenseWhiteSpace && !ignoreCase && endTag[0] == '<' && !endTag[1])
    return ReadCondensedText(in, text, encoding, false);
  return ReadTextUntilAny(in, text, trimWhiteSpace, endTag, ignoreCase, encoding);
}

}  // namespace kelp

#endif  // KELP_PARSER_SCAN_H_
