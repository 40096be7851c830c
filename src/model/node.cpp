// The child list of a node: linking, copying in, replacing, removing and walking.
// Destroying a subtree is in teardown.cpp.
#include <cassert>

#include "kelpdll.h"
#include "model/error.h"
#include "model/tree.h"

namespace {

// The copy that the insert operations link in: null when a document is offered (which
// only a root may be) or memory runs out.
KelpNode* CopyToInsert(KelpNode* self, const KelpNode& model) {
  if (model.Type() == KelpNode::DOCUMENT) {
    kelp::RecordError(self->GetDocument(), KELP_ERROR_DOCUMENT_NOT_AT_ROOT);
    return 0;
  }
  return model.Clone();
}

}  // namespace

KelpNode::KelpNode(NodeType _type)
    : KelpBase(), parent(0), type(_type), firstChild(0), lastChild(0), prev(0), next(0) {}

// The three list operations below are the only code that splices prev and next; every
// insert, replace, remove and link goes through them.

void KelpNode::LinkAfter(KelpNode* node, KelpNode* afterThis) {
  assert(!afterThis || afterThis->parent == this);
  node->parent = this;
  node->prev = afterThis;
  node->next = afterThis ? afterThis->next : firstChild;
  (node->prev ? node->prev->next : firstChild) = node;
  (node->next ? node->next->prev : lastChild) = node;
}

void KelpNode::LinkBefore(KelpNode* node, KelpNode* beforeThis) {
  assert(beforeThis->prev || firstChild == beforeThis);
  LinkAfter(node, beforeThis->prev);
}

void KelpNode::Unlink(KelpNode* child) {
  (child->prev ? child->prev->next : firstChild) = child->next;
  (child->next ? child->next->prev : lastChild) = child->prev;
  child->parent = child->prev = child->next = 0;
}

KelpNode* KelpNode::LinkEndChild(KelpNode* node) {
  if (!node) return 0;  // a failed allocation handed straight in

  // This node or one of its ancestors linked here would make a cycle, and with it a
  // tree that every walk loops over and that is freed twice. Only a node with children
  // can be an ancestor, and a node whose parent is this one is none, so linking a leaf
  // or a node the parser made here costs no walk.
  if (node == this || (node->firstChild && node->parent != this && kelp::IsBelow(*this, *node)))
    return 0;

  // A node linked anywhere, here too, is taken out of that list first, so a child linked
  // again moves to the end. The parser sets the parent of a node it has not linked yet,
  // so only a node that is really in its parent's list is taken out.
  if (KelpNode* from = node->parent)
    if (node->prev || from->firstChild == node) from->Unlink(node);

  assert(node->GetDocument() == 0 || node->GetDocument() == this->GetDocument());
  if (node->Type() == KelpNode::DOCUMENT) {
    delete node;
    kelp::RecordError(GetDocument(), KELP_ERROR_DOCUMENT_NOT_AT_ROOT);
    return 0;
  }

  LinkAfter(node, lastChild);
  return node;
}

KelpNode* KelpNode::InsertEndChild(const KelpNode& addThis) {
  KelpNode* node = CopyToInsert(this, addThis);
  return node ? LinkEndChild(node) : 0;
}

KelpNode* KelpNode::InsertBeforeChild(KelpNode* beforeThis, const KelpNode& addThis) {
  if (!beforeThis || beforeThis->parent != this) return 0;
  KelpNode* node = CopyToInsert(this, addThis);
  if (node) LinkBefore(node, beforeThis);
  return node;
}

KelpNode* KelpNode::InsertAfterChild(KelpNode* afterThis, const KelpNode& addThis) {
  if (!afterThis || afterThis->parent != this) return 0;
  KelpNode* node = CopyToInsert(this, addThis);
  if (node) LinkAfter(node, afterThis);
  return node;
}

KelpNode* KelpNode::ReplaceChild(KelpNode* replaceThis, const KelpNode& withThis) {
  if (!replaceThis || replaceThis->parent != this) return 0;
  // The copy is made first: withThis may be replaceThis itself or lie inside it.
  KelpNode* node = withThis.Clone();
  if (!node) return 0;
  LinkAfter(node, replaceThis);
  Unlink(replaceThis);
  delete replaceThis;
  return node;
}

bool KelpNode::RemoveChild(KelpNode* removeThis) {
  if (!removeThis) return false;
  if (removeThis->parent != this) {
    assert(0);  // a caller's error: the node is another's
    return false;
  }
  Unlink(removeThis);
  delete removeThis;
  return true;
}

const KelpNode* KelpNode::NextSibling(const char* _value) const {
  return Match(next, &KelpNode::next, _value);
}

namespace {

// The first element among `node` and the nodes that `step` leads to from it, or null.
template <typename Step>
const KelpElement* FirstElementFrom(const KelpNode* node, Step step) {
  for (; node; node = step(node))
    if (const KelpElement* element = node->ToElement()) return element;
  return 0;
}

}  // namespace

const KelpElement* KelpNode::FirstChildElement() const {
  return FirstElementFrom(FirstChild(), [](const KelpNode* node) { return node->NextSibling(); });
}

const KelpElement* KelpNode::FirstChildElement(const char* _value) const {
  return FirstElementFrom(FirstChild(_value),
                          [_value](const KelpNode* node) { return node->NextSibling(_value); });
}

const KelpElement* KelpNode::NextSiblingElement() const {
  return FirstElementFrom(NextSibling(), [](const KelpNode* node) { return node->NextSibling(); });
}

const KelpElement* KelpNode::NextSiblingElement(const char* _value) const {
  return FirstElementFrom(NextSibling(_value),
                          [_value](const KelpNode* node) { return node->NextSibling(_value); });
}
