// STUB: placeholder definitions so the library links; replaced by the real code.
#include "parser/chars.h"

namespace kelp {
int IsAlpha(unsigned char, KelpEncoding) { return 0; }
int IsAlphaNum(unsigned char, KelpEncoding) { return 0; }
bool IsWhiteSpace(char) { return false; }
bool IsWhiteSpace(int) { return false; }
int ToLower(int v, KelpEncoding) { return v; }
const char* GetChar(const char*, char*, int*, KelpEncoding) { return 0; }
const char* GetEntity(const char*, char*, int*, KelpEncoding) { return 0; }
void ConvertUTF32ToUTF8(unsigned long, char*, int*) {}
}  // namespace kelp
