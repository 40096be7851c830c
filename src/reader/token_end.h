// Where a token of the input ends, found before the token is parsed: the reader holds
// its input in a window, and parses a token only once every byte the tree's parse of
// it would look at lies in the window, so that both read it alike.
//
// Each finder takes the token's first byte in a 0-terminated window and returns the
// position after the last byte the parse needs, or null when the window's terminator
// comes first (more input is needed, or, at the end of the input, the parse meets the
// end there as the tree's does). A finder may ask for more than the parse reads, never
// for less.
#ifndef KELP_READER_TOKEN_END_H_
#define KELP_READER_TOKEN_END_H_

#include "kelpdll.h"

namespace kelp {

// Text up to the next '<' and the byte after it (whether an end tag follows decides
// the text's last edge). A character reference "&#...;" is read up to its ';' wherever
// that lies, as the parse reads it.
const char* TextEnd(const char* p);
// A start tag from its '<' up to its '>' outside quoted values.
const char* TagEnd(const char* p);
// An XML declaration, from its '<', as far as its parse in `encoding` reads: its loop
// over the pseudo-attributes up to the '>' that ends it, a quoted value whole; where a
// pseudo-attribute is malformed, up to the first '>' after the one before it (whether
// there is one decides how the failure is reported).
const char* DeclarationEnd(const char* p, KelpEncoding encoding);
// An end tag, up to its first '>'.
const char* EndTagEnd(const char* p);
// A comment, from its '<', up to its "-->".
const char* CommentEnd(const char* p);
// A CDATA section, from its '<', up to its "]]>".
const char* CdataEnd(const char* p);
// Unknown markup, from its '<': up to its first '>', or for a document type declaration
// up to the '>' that closes its internal subset.
const char* UnknownEnd(const char* p);

}  // namespace kelp

#endif  // KELP_READER_TOKEN_END_H_
