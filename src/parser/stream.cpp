// STUB: placeholder definitions so the library links; replaced by the real code.
#include <istream>

#include "kelpdll.h"

std::istream& operator>>(std::istream& in, KelpNode&) { return in; }
void KelpDocument::StreamIn(std::istream*, KELP_STRING*) {}
void KelpElement::StreamIn(std::istream*, KELP_STRING*) {}
void KelpElement::StreamAtDepth(std::istream*, KELP_STRING*, int) {}
void KelpComment::StreamIn(std::istream*, KELP_STRING*) {}
void KelpText::StreamIn(std::istream*, KELP_STRING*) {}
void KelpDeclaration::StreamIn(std::istream*, KELP_STRING*) {}
void KelpUnknown::StreamIn(std::istream*, KELP_STRING*) {}
