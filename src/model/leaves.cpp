// Text, comment, declaration and unknown nodes: construction, copying and cloning.
// None of them copies children: in a parsed tree they have none.
#include <new>

#include "kelpdll.h"
#include "parser/chars.h"

KelpComment::KelpComment(const KelpComment& copy) : KelpNode(KelpNode::COMMENT) {
  copy.CopyTo(this);
}

void KelpComment::operator=(const KelpComment& base) {
  if (&base == this) return;
  Clear();
  base.CopyTo(this);
}

KelpNode* KelpComment::Clone() const {
  KelpComment* clone = new (std::nothrow) KelpComment();
  if (!clone) return 0;
  try {
    CopyTo(clone);
  } catch (const std::bad_alloc&) {
    delete clone;  // a clone that cannot hold its strings is no clone
    return 0;
  }
  return clone;
}

KelpText::KelpText(const char* initValue) : KelpNode(KelpNode::TEXT), cdata(false) {
  // The parser creates its text nodes empty; an empty value needs no assignment.
  if (*initValue) SetValue(initValue);
}

KelpText::KelpText(const KELP_STRING& initValue) : KelpNode(KelpNode::TEXT), cdata(false) {
  SetValue(initValue);
}

void KelpText::CopyTo(KelpText* target) const {
  KelpNode::CopyTo(target);
  target->cdata = cdata;
}

KelpNode* KelpText::Clone() const {
  KelpText* clone = new (std::nothrow) KelpText("");
  if (!clone) return 0;
  try {
    CopyTo(clone);
  } catch (const std::bad_alloc&) {
    delete clone;  // a clone that cannot hold its strings is no clone
    return 0;
  }
  return clone;
}

bool KelpText::IsBlank() const {
  for (char c : value)
    if (!kelp::IsWhiteSpace(c)) return false;
  return true;
}

KelpDeclaration::KelpDeclaration(const KelpDeclaration& copy) : KelpNode(KelpNode::DECLARATION) {
  copy.CopyTo(this);
}

void KelpDeclaration::operator=(const KelpDeclaration& copy) {
  if (&copy == this) return;
  Clear();
  copy.CopyTo(this);
}

void KelpDeclaration::CopyTo(KelpDeclaration* target) const {
  KelpNode::CopyTo(target);
  target->version = version;
  target->encoding = encoding;
  target->standalone = standalone;
}

KelpNode* KelpDeclaration::Clone() const {
  KelpDeclaration* clone = new (std::nothrow) KelpDeclaration();
  if (!clone) return 0;
  try {
    CopyTo(clone);
  } catch (const std::bad_alloc&) {
    delete clone;  // a clone that cannot hold its strings is no clone
    return 0;
  }
  return clone;
}

KelpNode* KelpUnknown::Clone() const {
  KelpUnknown* clone = new (std::nothrow) KelpUnknown();
  if (!clone) return 0;
  try {
    CopyTo(clone);
  } catch (const std::bad_alloc&) {
    delete clone;  // a clone that cannot hold its strings is no clone
    return 0;
  }
  return clone;
}
