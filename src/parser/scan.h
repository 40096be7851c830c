// Scanning primitives: the only way the node parsers move through the input.
#ifndef KELP_PARSER_SCAN_H_
#define KELP_PARSER_SCAN_H_

#include "kelpdll.h"

namespace kelp {

// Text content and element content are condensed (runs of white space become one
// space, leading and trailing white space dropped) while this is true. Nothing in the
// library changes it; tests flip it to check the other behaviour.
extern bool condenseWhiteSpace;

// First position that is not white space (in UTF-8 mode also skipping the byte-order
// mark and U+FFFE/U+FFFF); null for a null position or one at the terminator.
inline const char* SkipWhiteSpace(const char* p, KelpEncoding encoding);
// SkipWhiteSpace for a position that may stand on white space or a skipped sequence.
const char* SkipWhiteSpaceAt(const char* p, KelpEncoding encoding);
// Reads a name into *name (emptied first). Returns the position after it, or null
// when no name starts at `p`. REQUIRES: p is not null.
const char* ReadName(const char* p, KELP_STRING* name, KelpEncoding encoding);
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
const char* ReadAttributeValue(const char* p, KELP_STRING* value, char quote,
                               KelpEncoding encoding);
// Reads text up to `endTag`, decoding references, condensing white space when trimming.
// Returns the position after the end tag, the terminator, or null on a malformed
// character reference.
const char* ReadText(const char* in, KELP_STRING* text, bool trimWhiteSpace, const char* endTag,
                     bool ignoreCase, KelpEncoding encoding);
// ReadText without stepping over the end tag: returns the position where the end tag
// starts (never the terminator then), the terminator, or null. Callers that leave the
// end tag in place (text stops before a '<') need to know which of the two it was.
const char* ReadTextUntil(const char* in, KELP_STRING* text, bool trimWhiteSpace,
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
  }
  return SkipWhiteSpaceAt(p, encoding);
}

}  // namespace kelp

#endif  // KELP_PARSER_SCAN_H_
