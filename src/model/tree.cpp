// Deep copies walk the source in document order with its parent and sibling links and
// build the copy level by level, so their stack use does not grow with the depth.
#include "model/tree.h"

#include <new>

#include "model/error.h"

namespace kelp {

bool CopyAttributes(const KelpElement& from, KelpElement* to) {
  // The source holds no name twice, so a target without attributes (every copy but a
  // CopyTo into a filled element) takes each one appended without a lookup, and a copy
  // of many attributes stays linear.
  const bool lookUp = to->FirstAttribute() != nullptr;
  try {
    for (const KelpAttribute* attribute = from.FirstAttribute(); attribute;
         attribute = attribute->Next()) {
      // Whole strings: a name or value holding a 0 byte copies like its original.
      if (KelpAttribute* same = lookUp ? to->attributeSet.Find(attribute->NameString()) : 0) {
        same->SetValue(attribute->ValueStr());
        continue;
      }
      KelpAttribute* copy =
          new (std::nothrow) KelpAttribute(attribute->NameString(), attribute->ValueStr());
      if (!copy) return false;
      to->attributeSet.Add(copy);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

namespace {

// A copy of `node` without its children: for elements the tag name, user data and
// attributes; for the leaf kinds exactly their Clone, which copies no children anyway.
// Null when memory ran out, for the node or for any of its strings.
KelpNode* CloneWithoutChildren(const KelpNode& node) {
  if (const KelpElement* element = node.ToElement()) {
    KelpElement* copy = 0;
    try {
      copy = new (std::nothrow) KelpElement(element->ValueStr());
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (!copy) return 0;
    copy->SetUserData(const_cast<void*>(element->GetUserData()));
    if (!CopyAttributes(*element, copy)) {
      delete copy;
      return 0;
    }
    return copy;
  }
  if (node.ToDocument()) {
    // Linking refuses a document; an empty one takes that path with the same result.
    return new (std::nothrow) KelpDocument();
  }
  return node.Clone();
}

// The node after `source` in document order, skipping its children, or null after the
// last node below `from`; `target` climbs along with it.
const KelpNode* Advance(const KelpNode& from, const KelpNode* source, KelpNode** target) {
  while (source != &from && !source->NextSibling()) {
    source = source->Parent();
    *target = (*target)->Parent();
  }
  return source == &from ? 0 : source->NextSibling();
}

// Builds below `top`, the detached copy of `from`, copies of everything below `from`.
// A document found there is left out: linked into a copy that belongs to no document,
// it would be refused with no document to record that on.
bool CopyBelow(const KelpNode& from, KelpNode* top, KelpNode* reportTo) {
  bool complete = true;
  const KelpNode* source = from.FirstChild();
  KelpNode* target = top;  // always the copy of source's parent
  while (source) {
    if (source->ToDocument()) {
      source = Advance(from, source, &target);
      continue;
    }
    KelpNode* copy = CloneWithoutChildren(*source);
    if (!copy) {
      RecordError(reportTo->GetDocument(), KELP_ERROR_OUT_OF_MEMORY);
      complete = false;
    }
    KelpNode* linked = copy ? target->LinkEndChild(copy) : 0;
    if (linked && source->ToElement() && source->FirstChild()) {
      target = linked;
      source = source->FirstChild();
      continue;
    }
    source = Advance(from, source, &target);
  }
  return complete;
}

}  // namespace

bool CopyChildren(const KelpNode& from, KelpNode* to) {
  bool complete = true;
  for (const KelpNode* child = from.FirstChild(); child; child = child->NextSibling()) {
    // Each child is copied whole before it is linked, as linking its Clone would. When
    // `to` lies below `from` (an element assigned from its ancestor), the child that holds
    // `to` is copied as it stands at that moment, and the walk never meets the copies it
    // is making.
    KelpNode* copy = CloneWithoutChildren(*child);
    if (!copy) {
      RecordError(to->GetDocument(), KELP_ERROR_OUT_OF_MEMORY);
      complete = false;
      continue;
    }
    if (child->ToElement() && !CopyBelow(*child, copy, to)) complete = false;
    to->LinkEndChild(copy);  // refuses a document, recording that on to's document
  }
  return complete;
}

bool IsBelow(const KelpNode& node, const KelpNode& top) {
  for (const KelpNode* at = node.Parent(); at; at = at->Parent())
    if (at == &top) return true;
  return false;
}

}  // namespace kelp
