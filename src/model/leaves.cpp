// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

KelpComment::KelpComment(const KelpComment&) : KelpNode(KelpNode::COMMENT) {}
void KelpComment::operator=(const KelpComment&) {}
KelpNode* KelpComment::Clone() const { return 0; }
KelpText::KelpText(const char*) : KelpNode(KelpNode::TEXT), cdata(false) {}
KelpText::KelpText(const KELP_STRING&) : KelpNode(KelpNode::TEXT), cdata(false) {}
KelpNode* KelpText::Clone() const { return 0; }
void KelpText::CopyTo(KelpText*) const {}
bool KelpText::IsBlank() const { return true; }
KelpDeclaration::KelpDeclaration(const KelpDeclaration&) : KelpNode(KelpNode::DECLARATION) {}
void KelpDeclaration::operator=(const KelpDeclaration&) {}
KelpNode* KelpDeclaration::Clone() const { return 0; }
void KelpDeclaration::CopyTo(KelpDeclaration*) const {}
KelpNode* KelpUnknown::Clone() const { return 0; }
