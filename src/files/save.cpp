// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

bool KelpDocument::SaveFile() const { return false; }
bool KelpDocument::SaveFile(const char*) const { return false; }
bool KelpDocument::SaveFile(FILE*) const { return false; }
bool KelpDocument::SaveFileGZ() const { return false; }
bool KelpDocument::SaveFileGZ(const char*) const { return false; }
