// Byte classes, UTF-8 lengths and the predefined entities: the lowest layer that the
// parser and output escaping share. Classes are fixed tables, never the host's locale.
#ifndef KELP_PARSER_CHARS_H_
#define KELP_PARSER_CHARS_H_

#include "kelpdll.h"

namespace kelp {

// Length in bytes of the UTF-8 character that a byte begins: 1 to 4, never 0.
extern const int utf8ByteTable[256];

struct Entity {
  const char* str;  // "&amp;" ...
  int strLength;
  char chr;
};
const int kEntityCount = 5;
// &amp; &lt; &gt; &quot; &apos;, in this order.
extern const Entity entity[kEntityCount];

// Nonzero when the byte may start (continue) a name: ASCII letters (and digits), and
// every byte of 0x7F and above.
int IsAlpha(unsigned char anyByte, KelpEncoding encoding);
int IsAlphaNum(unsigned char anyByte, KelpEncoding encoding);
// Tab, LF, VT, FF, CR and space.
bool IsWhiteSpace(char c);
// A stream character: 256 and above is not white space; below, its low byte decides.
bool IsWhiteSpace(int c);
// Folds ASCII A-Z only.
int ToLower(int v, KelpEncoding encoding);

// Copies one character at `p` into `value` (4 bytes, zeroed by the caller), decoding
// an entity or character reference; sets *length (possibly 0). Returns the position
// after it, or null for a malformed character reference. Never passes the terminator.
const char* GetChar(const char* p, char* value, int* length, KelpEncoding encoding);
// The same for the reference at an '&'.
const char* GetEntity(const char* p, char* value, int* length, KelpEncoding encoding);
// Encodes a code point as 1 to 4 UTF-8 bytes; 0 bytes from 0x200000 on.
void ConvertUTF32ToUTF8(unsigned long input, char* output, int* length);

}  // namespace kelp

#endif  // KELP_PARSER_CHARS_H_
