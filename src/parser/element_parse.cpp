// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

const char* KelpElement::Parse(const char*, KelpParsingData*, KelpEncoding) { return 0; }
const char* KelpElement::ParseAtDepth(const char*, KelpParsingData*, KelpEncoding, int) { return 0; }
const char* KelpElement::ReadContent(const char*, KelpParsingData*, KelpEncoding, int) { return 0; }
const char* KelpAttribute::Parse(const char*, KelpParsingData*, KelpEncoding) { return 0; }
