// Accept: a depth-first walk in document order that calls the visitor's hooks.
//
// A document or an element is entered, its children are walked only when the enter
// hook agreed, and it is always exited; its result is that of the exit hook. A false
// result from a child ends the walk of that child's later siblings only. Leaves
// answer with their one hook.
//
// The walk follows the tree's links instead of recursing, so trees built in memory
// may nest far deeper than the C stack would allow. A KelpPrinter's walk of a document
// or an element is the same walk run by the printer itself into one sink.
#include <assert.h>

#include "kelpdll.h"
#include "output/printer_walk.h"

namespace {

// `node` is a document or an element.
bool Exit(const KelpNode& node, KelpVisitor* visitor) {
  switch (static_cast<KelpNode::NodeType>(node.Type())) {
    case KelpNode::ELEMENT:
      return visitor->VisitExit(*node.ToElement());
    case KelpNode::DOCUMENT:
      return visitor->VisitExit(*node.ToDocument());
    case KelpNode::COMMENT:
    case KelpNode::UNKNOWN:
    case KelpNode::TEXT:
    case KelpNode::DECLARATION:
      break;
  }
  assert(!"only a document or an element is exited");
  return true;
}

// `root` is a document or an element.
bool Walk(const KelpNode& root, KelpVisitor* visitor) {
  const KelpNode* node = &root;
  bool result;
  for (;;) {
    // The kind says which query can answer, so each node costs one query at most.
    bool container = false;
    bool enter = false;
    switch (static_cast<KelpNode::NodeType>(node->Type())) {
      case KelpNode::ELEMENT:
        if (const KelpElement* element = node->ToElement()) {
          container = true;
          enter = visitor->VisitEnter(*element, element->FirstAttribute());
        }
        break;
      case KelpNode::DOCUMENT:
        if (const KelpDocument* document = node->ToDocument()) {
          container = true;
          enter = visitor->VisitEnter(*document);
        }
        break;
      case KelpNode::COMMENT:
      case KelpNode::UNKNOWN:
      case KelpNode::TEXT:
      case KelpNode::DECLARATION:
        break;
    }

    if (!container) {
      result = node->Accept(visitor);
    } else if (enter && node->FirstChild()) {
      node = node->FirstChild();
      continue;
    } else {
      result = Exit(*node, visitor);
    }
    // Done with `node`: on to its next sibling, or exit each parent in turn.
    for (;;) {
      if (node == &root) return result;
      if (result && node->NextSibling()) {
        node = node->NextSibling();
        break;
      }
      node = node->Parent();
      result = Exit(*node, visitor);
    }
  }
}

}  // namespace

// A null visitor visits nothing.
bool KelpDocument::Accept(KelpVisitor* visitor) const {
  if (!visitor) return false;
  if (KelpPrinter* printer = KelpPrinterWalk::Of(visitor))
    return KelpPrinterWalk::Print(*this, *printer);
  return Walk(*this, visitor);
}

bool KelpElement::Accept(KelpVisitor* visitor) const {
  if (!visitor) return false;
  if (KelpPrinter* printer = KelpPrinterWalk::Of(visitor))
    return KelpPrinterWalk::Print(*this, *printer);
  return Walk(*this, visitor);
}
bool KelpComment::Accept(KelpVisitor* visitor) const { return visitor && visitor->Visit(*this); }
bool KelpText::Accept(KelpVisitor* visitor) const { return visitor && visitor->Visit(*this); }
bool KelpDeclaration::Accept(KelpVisitor* visitor) const {
  return visitor && visitor->Visit(*this);
}
bool KelpUnknown::Accept(KelpVisitor* visitor) const { return visitor && visitor->Visit(*this); }
