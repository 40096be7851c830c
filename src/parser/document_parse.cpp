// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

const char* KelpDocument::Parse(const char*, KelpParsingData*, KelpEncoding) { return 0; }
KelpNode* KelpNode::Identify(const char*, KelpEncoding) { return 0; }
