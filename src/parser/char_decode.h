// Reading characters: one character of input with its references decoded, and UTF-8
// encoding. The byte classes and tables they build on are shared with the output.
#ifndef KELP_PARSER_CHAR_DECODE_H_
#define KELP_PARSER_CHAR_DECODE_H_

#include "kelpdll.h"
#include "model/char_tables.h"

namespace kelp {

// The single-byte code page ISO-8859-1, which a declaration names: legacy in every
// respect but one, references up to 255 are its own bytes. Only a document parse gives
// it, after reading such a declaration.
const KelpEncoding kEncodingLatin1 = static_cast<KelpEncoding>(3);

// The most bytes one character of input may give: a reference kept as its text,
// "&#xFFFFFFFF;".
const int kCharBytes = 12;

// Copies one character at `p` into `value` (kCharBytes long), decoding an entity or
// character reference; sets *length (possibly 0). Returns the position after it, or
// null for a malformed character reference. Never passes the terminator.
const char* GetChar(const char* p, char* value, int* length, KelpEncoding encoding);
// The same for the reference at an '&'.
const char* GetEntity(const char* p, char* value, int* length, KelpEncoding encoding);
// Encodes a code point as 1 to 4 UTF-8 bytes; 0 bytes from 0x200000 on.
void ConvertUTF32ToUTF8(unsigned long input, char* output, int* length);

}  // namespace kelp

#endif  // KELP_PARSER_CHAR_DECODE_H_
