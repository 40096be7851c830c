// Destroying nodes, attributes and whole subtrees.
//
// A subtree goes in one loop, never by recursion: Clear() moves each node's children to
// the front of the list still to be destroyed before it destroys the node, so a chain
// of any depth is destroyed with constant stack, in document order. Text nodes and
// elements of the library's own classes, nearly all of any tree, are destroyed there
// without a virtual call, and an element's attributes in one walk of their list, none
// unlinked from a list that dies with them; every other node, a host's subclass among
// them, goes through its own virtual destructor.
#include <cassert>
#include <typeinfo>

#include "kelpdll.h"
#include "model/node_memory.h"

namespace {

// Does what `delete` does to an object of exactly that class.
template <typename Kind, typename Free>
void DestroyExactly(Kind* object, Free& free) {
  object->Kind::~Kind();
  free(object);
}

}  // namespace

KelpNode::~KelpNode() {
  if (firstChild) Clear();
}

__attribute__((flatten)) void KelpNode::Clear() {
  KelpNode* pending = firstChild;
  firstChild = lastChild = 0;
  kelp::node_memory::WithFreer([&pending](auto free) {
    while (pending) {
      KelpNode* node = pending;
      pending = node->next;
      if (node->firstChild) {
        // Its children go first in line, so destruction stays in document order.
        node->lastChild->next = pending;
        pending = node->firstChild;
        node->firstChild = node->lastChild = 0;
      }
      // The same class has the same type_info object; should a copy of it ever differ,
      // the node merely takes the virtual path.
      const std::type_info* kind = &typeid(*node);
      if (kind == &typeid(KelpText))
        DestroyExactly(static_cast<KelpText*>(node), free);
      else if (kind == &typeid(KelpElement))
        DestroyExactly(static_cast<KelpElement*>(node), free);
      else
        delete node;
    }
  });
}

KelpElement::~KelpElement() { ClearContents(); }

// Every attribute of an element is a KelpAttribute the library made (the set is private
// and the element adds only its own), so none needs a virtual destructor call.
void KelpElement::ClearContents() {
  if (firstChild) Clear();
  KelpAttribute* attribute = attributeSet.First();
  if (!attribute) return;
  KelpAttribute* end = attribute->prev;  // the set's sentinel
  kelp::node_memory::WithFreer([attribute, end](auto free) mutable {
    while (attribute != end) {
      KelpAttribute* following = attribute->next;
      DestroyExactly(attribute, free);
      attribute = following;
    }
  });
  end->next = end->prev = end;
}

KelpAttributeSet::~KelpAttributeSet() {
  assert(sentinel.next == &sentinel);
  assert(sentinel.prev == &sentinel);
}
