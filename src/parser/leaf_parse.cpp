// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

const char* KelpText::Parse(const char*, KelpParsingData*, KelpEncoding) { return 0; }
const char* KelpComment::Parse(const char*, KelpParsingData*, KelpEncoding) { return 0; }
const char* KelpDeclaration::Parse(const char*, KelpParsingData*, KelpEncoding) { return 0; }
const char* KelpUnknown::Parse(const char*, KelpParsingData*, KelpEncoding) { return 0; }
