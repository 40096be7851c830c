// Text, comment, declaration and unknown nodes: construction, copying and cloning.
// None of them copies children: in a parsed tree they have none.
#include <new>

#include "kelpdll.h"
#include "model/char_tables.h"
#include "model/tree.h"

namespace {

// Hands back `clone` once `copy` has filled it, or null: when the node could not be
// allocated, or its strings could not, since a clone that cannot hold them is no clone.
template <typename Kind, typename Copy>
KelpNode* FilledOrNull(Kind* clone, Copy copy) {
  if (!clone) return 0;
  try {
    copy(clone);
  } catch (const std::bad_alloc&) {
    delete clone;
    return 0;
  }
  return clone;
}

}  // namespace

KelpComment::KelpComment(const KelpComment& copy) : KelpNode(KelpNode::COMMENT) {
  copy.CopyTo(this);
}

void KelpComment::operator=(const KelpComment& base) {
  kelp::Assign(
      this, base, [this] { Clear(); }, [this](const KelpComment& from) { from.CopyTo(this); });
}

KelpNode* KelpComment::Clone() const {
  return FilledOrNull(new (std::nothrow) KelpComment(),
                      [this](KelpComment* clone) { CopyTo(clone); });
}

KelpText::KelpText(const char* initValue) : KelpNode(KelpNode::TEXT), cdata(false) {
  // The parser creates its text nodes empty; an empty value needs no assignment.
  if (initValue && *initValue) SetValue(initValue);
}

KelpText::KelpText(const KELP_STRING& initValue) : KelpNode(KelpNode::TEXT), cdata(false) {
  SetValue(initValue);
}

void KelpText::operator=(const KelpText& base) {
  kelp::Assign(
      this, base, [this] { Clear(); }, [this](const KelpText& from) { from.CopyTo(this); });
}

void KelpText::CopyTo(KelpText* target) const {
  KelpNode::CopyTo(target);
  target->cdata = cdata;
}

KelpNode* KelpText::Clone() const {
  return FilledOrNull(new (std::nothrow) KelpText(""), [this](KelpText* clone) { CopyTo(clone); });
}

bool KelpText::IsBlank() const { return kelp::IsBlank(value); }

KelpDeclaration::KelpDeclaration(const KelpDeclaration& copy) : KelpNode(KelpNode::DECLARATION) {
  copy.CopyTo(this);
}

void KelpDeclaration::operator=(const KelpDeclaration& copy) {
  kelp::Assign(
      this, copy, [this] { Clear(); }, [this](const KelpDeclaration& from) { from.CopyTo(this); });
}

void KelpDeclaration::CopyTo(KelpDeclaration* target) const {
  KelpNode::CopyTo(target);
  target->version = version;
  target->encoding = encoding;
  target->standalone = standalone;
}

KelpNode* KelpDeclaration::Clone() const {
  return FilledOrNull(new (std::nothrow) KelpDeclaration(),
                      [this](KelpDeclaration* clone) { CopyTo(clone); });
}

void KelpUnknown::operator=(const KelpUnknown& copy) {
  kelp::Assign(
      this, copy, [this] { Clear(); }, [this](const KelpUnknown& from) { from.CopyTo(this); });
}

KelpNode* KelpUnknown::Clone() const {
  return FilledOrNull(new (std::nothrow) KelpUnknown(),
                      [this](KelpUnknown* clone) { CopyTo(clone); });
}
