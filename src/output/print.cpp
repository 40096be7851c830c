// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

void KelpDocument::Print(FILE*, int) const {}
void KelpDocument::PrintGZ(void*, int) const {}
void KelpElement::Print(FILE*, int) const {}
void KelpElement::PrintGZ(void*, int) const {}
void KelpComment::Print(FILE*, int) const {}
void KelpComment::PrintGZ(void*, int) const {}
void KelpText::Print(FILE*, int) const {}
void KelpText::PrintGZ(void*, int) const {}
void KelpUnknown::Print(FILE*, int) const {}
void KelpUnknown::PrintGZ(void*, int) const {}
void KelpDeclaration::Print(FILE*, int, KELP_STRING*) const {}
void KelpDeclaration::PrintGZ(void*, int, KELP_STRING*) const {}
void KelpAttribute::Print(FILE*, int, KELP_STRING*) const {}
void KelpAttribute::PrintGZ(void*, int, KELP_STRING*) const {}

#include "output/print.h"
namespace kelp {
bool PrintTo(const KelpNode&, int, FILE*) { return false; }
bool PrintToGz(const KelpNode&, int, void*) { return false; }
}  // namespace kelp
