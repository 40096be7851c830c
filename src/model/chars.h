// Byte classes, UTF-8 lengths and the predefined entities: the tables that reading and
// writing text share, so the parser and the output agree on them by construction.
// Classes are fixed tables, never the host's locale.
#ifndef KELP_MODEL_CHARS_H_
#define KELP_MODEL_CHARS_H_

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

}  // namespace kelp

#endif  // KELP_MODEL_CHARS_H_
