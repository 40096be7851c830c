// Byte classes, UTF-8 lengths and the predefined entities: the tables that reading and
// writing text share, so the parser and the output agree on them by construction.
// Classes are fixed tables, never the host's locale.
#ifndef KELP_MODEL_CHAR_TABLES_H_
#define KELP_MODEL_CHAR_TABLES_H_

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

// The classes below are asked once or more per byte of input, so they are inline (and
// constexpr, so that the scanners build their byte tables from them at compile time).

constexpr bool IsAsciiLetter(unsigned char c) { return unsigned((c | 0x20) - 'a') < 26u; }
constexpr bool IsAsciiDigit(unsigned char c) { return unsigned(c - '0') < 10u; }

// Nonzero when the byte may start (continue) a name: ASCII letters (and digits), and
// every byte of 0x7F and above.
constexpr int IsAlpha(unsigned char anyByte, KelpEncoding) {
  return anyByte >= 127 || IsAsciiLetter(anyByte);
}
constexpr int IsAlphaNum(unsigned char anyByte, KelpEncoding) {
  return anyByte >= 127 || IsAsciiLetter(anyByte) || IsAsciiDigit(anyByte);
}
// Tab, LF, VT, FF, CR and space.
constexpr bool IsWhiteSpace(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u == ' ' || unsigned(u - '\t') <= unsigned('\r' - '\t');
}
// A stream character: 256 and above is not white space; below, its low byte decides.
constexpr bool IsWhiteSpace(int c) { return c < 256 && IsWhiteSpace(static_cast<char>(c & 0xFF)); }
// True when every byte of `text` is white space (an empty text too).
inline bool IsBlank(const KELP_STRING& text) {
  for (char c : text)
    if (!IsWhiteSpace(c)) return false;
  return true;
}
// Folds ASCII A-Z only.
constexpr int ToLower(int v, KelpEncoding) { return (v >= 'A' && v <= 'Z') ? v + ('a' - 'A') : v; }

// The UTF-8 byte-order mark, 0xEF 0xBB 0xBF, at `p`.
inline bool IsByteOrderMark(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
}

// The three-byte sequences that UTF-8 mode passes over like white space and counts no
// column for: the byte-order mark and the non-characters U+FFFE and U+FFFF.
inline bool IsSkippedSequence(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] == 0xEF &&
         ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)));
}

// Steps over the UTF-8 character whose first byte is at `p`: a lead byte with the
// continuation bytes (0x80-0xBF) that actually follow it, up to its length. A stray
// continuation byte, or a lead byte followed by anything else, is a character of its
// own, so a broken sequence never takes in the markup or the terminator after it.
inline const char* SkipUtf8Character(const char* p) {
  int n = utf8ByteTable[static_cast<unsigned char>(*p)];
  ++p;
  while (--n > 0 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
  return p;
}

}  // namespace kelp

#endif  // KELP_MODEL_CHAR_TABLES_H_
