// STUB: placeholder definitions so the library links; replaced by the real code.
#include "parser/scan.h"

namespace kelp {
bool condenseWhiteSpace = true;
const char* SkipWhiteSpace(const char*, KelpEncoding) { return 0; }
const char* ReadName(const char*, KELP_STRING*, KelpEncoding) { return 0; }
bool StringEqual(const char*, const char*, bool, KelpEncoding) { return false; }
const char* ReadText(const char*, KELP_STRING*, bool, const char*, bool, KelpEncoding) { return 0; }
}  // namespace kelp
