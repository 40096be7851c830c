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
#include "kelpdll.h"
#include "output/printer_layout.h"

namespace {

// `node` is a document or an element.
bool Exit(const KelpNode& node, KelpVisitor* visitor) {
  if (node.Type() == KelpNode::ELEMENT) return visitor->VisitExit(*node.ToElement());
  return visitor->VisitExit(*node.ToDocument());
}

// `root` is a document or an element.
bool Walk(const KelpNode& root, KelpVisitor* visitor) {
  const KelpNode* node = &root;
  bool result;
  for (;;) {
    // The kind says which query can answer, so each node costs one query at most.
    const KelpElement* element = node->Type() == KelpNode::ELEMENT ? node->ToElement() : 0;
    const KelpDocument* document = node->Type() == KelpNode::DOCUMENT ? node->ToDocument() : 0;
    const bool container = element || document;
    bool enter = false;
    if (element)
      enter = visitor->VisitEnter(*element, element->FirstAttribute());
    else if (document)
      enter = visitor->VisitEnter(*document);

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

bool KelpDocument::Accept(KelpVisitor* visitor) const {
  if (KelpPrinter* printer = KelpPrinterWalk::Of(visitor))
    return KelpPrinterWalk::Print(*this, *printer);
  return Walk(*this, visitor);
}

bool KelpElement::Accept(KelpVisitor* visitor) const {
  if (KelpPrinter* printer = KelpPrinterWalk::Of(visitor))
    return KelpPrinterWalk::Print(*this, *printer);
  return Walk(*this, visitor);
}
bool KelpComment::Accept(KelpVisitor* visitor) const { return visitor->Visit(*this); }
bool KelpText::Accept(KelpVisitor* visitor) const { return visitor->Visit(*this); }
bool KelpDeclaration::Accept(KelpVisitor* visitor) const { return visitor->Visit(*this); }
bool KelpUnknown::Accept(KelpVisitor* visitor) const { return visitor->Visit(*this); }
