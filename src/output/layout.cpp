// The indented layout of written XML.
//
// Elements, comments, unknown markup and CDATA sections start with four spaces per
// level of depth; declarations, attributes and plain text are never indented. An
// element writes no line break after its own end tag: the element around it puts one
// before each child that is not text, and a document puts one after each of its nodes.
// So plain text stays on the line of the markup around it, and an element whose only
// child is text keeps both tags on that line. A CDATA section brings its own line
// breaks, one before and one after.
#include "output/layout.h"

#include "output/tags.h"

namespace kelp {

namespace {

bool IsText(const KelpNode* node) { return node->Type() == KelpNode::TEXT; }

void PutText(const KelpText& text, long long depth, Sink& out) {
  if (text.CDATA()) {
    out.Put('\n');
    out.PutIndent(depth);
    PutCdata(text, out);
    out.Put('\n');
  } else {
    PutPlainText(text, out);
  }
}

// Writes the start of an element. Returns true when its children follow, one per
// line; false when the element is complete.
bool OpenElement(const KelpElement& element, long long depth, Sink& out) {
  out.PutIndent(depth);
  PutStartTag(element, element.FirstAttribute(), out);
  const KelpNode* first = element.FirstChild();
  if (!first) {
    out.Put(" />", 3);
    return false;
  }
  out.Put('>');
  const KelpText* only = first == element.LastChild() ? first->ToText() : 0;
  if (only) {
    PutText(*only, depth + 1, out);
    PutEndTag(element, out);
    return false;
  }
  return true;
}

// Writes a node without its children. Returns true when its children are to be
// walked next.
bool Open(const KelpNode& node, long long depth, Sink& out) {
  switch (node.Type()) {
    case KelpNode::DOCUMENT:
      return node.FirstChild() != 0;
    case KelpNode::ELEMENT:
      if (const KelpElement* element = node.ToElement()) return OpenElement(*element, depth, out);
      return false;
    case KelpNode::COMMENT:
      out.PutIndent(depth);
      PutComment(node, out);
      return false;
    case KelpNode::UNKNOWN:
      out.PutIndent(depth);
      PutUnknown(node, out);
      return false;
    case KelpNode::TEXT:
      if (const KelpText* text = node.ToText()) PutText(*text, depth, out);
      return false;
    case KelpNode::DECLARATION:
      if (const KelpDeclaration* declaration = node.ToDeclaration())
        PutDeclaration(*declaration, out);
      return false;
  }
  return false;
}

}  // namespace

void PrintTree(const KelpNode& root, int startDepth, Sink& out) {
  // Counted wide: a caller's depth near INT_MAX still indents every level below it.
  long long depth = startDepth;
  const KelpNode* node = &root;
  for (;;) {
    if (Open(*node, depth, out)) {
      const bool inElement = node->Type() == KelpNode::ELEMENT;
      node = node->FirstChild();
      if (inElement) {
        ++depth;
        if (!IsText(node)) out.Put('\n');
      }
      continue;
    }
    // The node is complete: go on with its next sibling, closing every parent that
    // has none, until the walk is back at the node it started from.
    for (;;) {
      if (node == &root) return;
      const KelpNode* parent = node->Parent();
      const bool inElement = parent->Type() == KelpNode::ELEMENT;
      if (!inElement) out.Put('\n');
      if (const KelpNode* next = node->NextSibling()) {
        node = next;
        if (inElement && !IsText(node)) out.Put('\n');
        break;
      }
      if (inElement) {
        --depth;
        out.Put('\n');
        out.PutIndent(depth);
        PutEndTag(*parent, out);
      }
      node = parent;
    }
  }
}

}  // namespace kelp
