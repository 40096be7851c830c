// Byte classes and case folding. Classes never consult the host's locale, so a name or a
// blank reads the same in every program: every byte of 0x7F and above is a letter (how
// non-ASCII names pass in UTF-8 and in single-byte code pages), no byte of 0x80 and above
// is white space.
#include "model/chars.h"

namespace kelp {

const int utf8ByteTable[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x00
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x10
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x20
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x30
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x50
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x60
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x70
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x90
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xA0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xB0
    1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 0xC0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 0xD0
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 0xE0
    4, 4, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xF0
};

const Entity entity[kEntityCount] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

namespace {

inline bool IsAsciiLetter(unsigned char c) { return unsigned((c | 0x20) - 'a') < 26u; }
inline bool IsDigit(unsigned char c) { return unsigned(c - '0') < 10u; }

}  // namespace

int IsAlpha(unsigned char anyByte, KelpEncoding) {
  return anyByte >= 127 || IsAsciiLetter(anyByte);
}

int IsAlphaNum(unsigned char anyByte, KelpEncoding) {
  return anyByte >= 127 || IsAsciiLetter(anyByte) || IsDigit(anyByte);
}

bool IsWhiteSpace(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u == ' ' || (u >= '\t' && u <= '\r');
}

bool IsWhiteSpace(int c) {
  if (c >= 256) return false;
  return IsWhiteSpace(static_cast<char>(c & 0xFF));
}

int ToLower(int v, KelpEncoding) { return (v >= 'A' && v <= 'Z') ? v + ('a' - 'A') : v; }

}  // namespace kelp
