// STUB: placeholder definitions so the library links; replaced by the real code.
#include "parser/chars.h"

namespace kelp {

// Indexed by a byte's unsigned value: 0xE2 gives 3, 0xF0 gives 4. Continuation bytes (0x80 to
// 0xBF) and bytes that can begin no valid character (0xC0, 0xC1, 0xF5 and up) give 1, so a walk
// that steps by this length moves forward even through broken input.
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

// Each length counts the '&' and the ';' but not the terminator, so "&quot;" is 6; it must change
// together with its string. As each string ends in its only ';', none is a prefix of another and
// at most one can match at a position.
const Entity entity[kEntityCount] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};
int IsAlpha(unsigned char, KelpEncoding) { return 0; }
int IsAlphaNum(unsigned char, KelpEncoding) { return 0; }
bool IsWhiteSpace(char) { return false; }
bool IsWhiteSpace(int) { return false; }
int ToLower(int v, KelpEncoding) { return v; }
const char* GetChar(const char*, char*, int*, KelpEncoding) { return 0; }
const char* GetEntity(const char*, char*, int*, KelpEncoding) { return 0; }
void ConvertUTF32ToUTF8(unsigned long, char*, int*) {}
}  // namespace kelp
