// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

bool KelpDocument::Accept(KelpVisitor*) const { return true; }
bool KelpElement::Accept(KelpVisitor*) const { return true; }
bool KelpComment::Accept(KelpVisitor*) const { return true; }
bool KelpText::Accept(KelpVisitor*) const { return true; }
bool KelpDeclaration::Accept(KelpVisitor*) const { return true; }
bool KelpUnknown::Accept(KelpVisitor*) const { return true; }
