// Skip and ReadElement: the rest of an element's events, passed over or built into the
// tree the document parse would hold, node by node as the events come.
#include <memory>
#include <new>
#include <vector>

#include "model/error.h"
#include "reader/reader_core.h"

namespace kelp {

// Leaves the reader on the element's END_ELEMENT, so the next Read goes on after it. On any other
// event nothing is read, and the result only says whether the reader is free of errors.
bool ReaderCore::Skip() {
  if (event != KelpReader::START_ELEMENT) return !document.Error();
  // An element's start and end carry the same depth. In "<a><b/></a>" the events of b have depth
  // 2, so only "</a>", at depth 1, ends the loop.
  const int start = depth;
  if (emptyElement) return Read();
  while (Read())
    if (event == KelpReader::END_ELEMENT && depth == start) return true;
  return false;
}

KelpElement* ReaderCore::ReadElement() {
  if (event != KelpReader::START_ELEMENT) return nullptr;
  try {
    // Copied before the first Read, which clears the event's attribute list.
    std::unique_ptr<KelpElement> root(MakeElement());
    if (emptyElement) return Read() ? root.release() : nullptr;
    // The elements still open, innermost last. These pointers own nothing: `root` holds the tree
    // and frees it on every early return.
    std::vector<KelpElement*> open(1, root.get());
    while (Read()) {
      KelpElement* parent = open.back();
      KelpNode* node = nullptr;
      switch (event) {
        case KelpReader::START_ELEMENT: {
          KelpElement* element = MakeElement();
          // Linked before push_back, which may throw, so that the tree already holds the element
          // by then.
          parent->LinkAfter(element, parent->lastChild);
          if (!emptyElement) open.push_back(element);
          continue;
        }
        case KelpReader::END_ELEMENT:
          // The end of a "<b/>" has this flag set; its start was never pushed, so there is nothing
          // to pop.
          if (emptyElement) continue;
          open.pop_back();
          if (open.empty()) return root.release();
          continue;
        case KelpReader::TEXT: {
          KelpText* text = new KelpText(*value);
          text->SetCDATA(cdata);
          node = text;
          break;
        }
        case KelpReader::COMMENT:
          node = new KelpComment();
          break;
        case KelpReader::UNKNOWN:
          node = new KelpUnknown();
          break;
        case KelpReader::DECLARATION:
          node = new KelpDeclaration(declaration->Version(), declaration->Encoding(),
                                     declaration->Standalone());
          break;
        case KelpReader::NONE:
        case KelpReader::END_DOCUMENT:
          return nullptr;  // not inside an element
      }
      // Linked before its value is copied, which may throw.
      node->location = where;
      parent->LinkAfter(node, parent->lastChild);
      if (event == KelpReader::COMMENT || event == KelpReader::UNKNOWN) node->value = *value;
    }
    return nullptr;
  } catch (const std::bad_alloc&) {
    RecordError(&document, KELP_ERROR_OUT_OF_MEMORY);
    // With this phase every later Read returns false until the reader is opened again.
    phase_ = kFailed;
    ClearEvent();
    event = KelpReader::NONE;
    return nullptr;
  }
}

KelpElement* ReaderCore::MakeElement() {
  std::unique_ptr<KelpElement> element(new KelpElement(*name));
  element->location = element_.location;
  for (const KelpAttribute* attribute : attributes) {
    // The attributes are copied because the reader takes its own back for reuse at the next start
    // tag.
    std::unique_ptr<KelpAttribute> copy(new KelpAttribute(attribute->name, attribute->value));
    copy->location = attribute->location;
    element->attributeSet.Add(copy.release());
  }
  return element.release();
}

}  // namespace kelp
