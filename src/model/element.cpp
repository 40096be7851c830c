// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

KelpElement::KelpElement(const char*) : KelpNode(KelpNode::ELEMENT) {}
KelpElement::KelpElement(const KELP_STRING&) : KelpNode(KelpNode::ELEMENT) {}
KelpElement::KelpElement(const KelpElement&) : KelpNode(KelpNode::ELEMENT) {}
void KelpElement::operator=(const KelpElement&) {}
KelpElement::~KelpElement() {}
const char* KelpElement::Attribute(const char*) const { return 0; }
const char* KelpElement::Attribute(const char*, int*) const { return 0; }
const char* KelpElement::Attribute(const char*, double*) const { return 0; }
void KelpElement::Attribute(const KELP_STRING&, int*) const {}
void KelpElement::Attribute(const KELP_STRING&, double*) const {}
int KelpElement::QueryIntAttribute(const char*, int*) const { return 0; }
int KelpElement::QueryIntAttribute(const KELP_STRING&, int*) const { return 0; }
int KelpElement::QueryDoubleAttribute(const char*, double*) const { return 0; }
int KelpElement::QueryDoubleAttribute(const KELP_STRING&, double*) const { return 0; }
void KelpElement::SetAttribute(const char*, const char*) {}
void KelpElement::SetAttribute(const KELP_STRING&, const KELP_STRING&) {}
void KelpElement::SetAttribute(const char*, int) {}
void KelpElement::SetAttribute(const KELP_STRING&, int) {}
void KelpElement::SetDoubleAttribute(const char*, double) {}
void KelpElement::RemoveAttribute(const char*) {}
const char* KelpElement::GetText() const { return ""; }
KelpNode* KelpElement::Clone() const { return 0; }
void KelpElement::CopyTo(KelpElement*) const {}
void KelpElement::ClearContents() {}
