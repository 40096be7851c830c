// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

bool KelpDocument::LoadFile(KelpEncoding) { return false; }
bool KelpDocument::LoadFile(const char*, KelpEncoding) { return false; }
bool KelpDocument::LoadFile(FILE*, KelpEncoding) { return false; }
bool KelpDocument::LoadFileGZ(KelpEncoding) { return false; }
bool KelpDocument::LoadFileGZ(const char*, KelpEncoding) { return false; }
bool KelpDocument::LoadFileGZ(void*, KelpEncoding) { return false; }
