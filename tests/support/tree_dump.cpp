/*
 * Turns a tree into one line of text by mutual recursion. DumpNode writes what a node is and
 * holds, and calls DumpChildren for an element or a document; DumpChildren joins the DumpNode
 * results of the children with the separator it is given.
 */
#include "support/tree_dump.h"

#include <assert.h>

namespace kelp_test {
namespace {

std::string DumpChildren(const KelpNode* node, const char* separator) {
  std::string out;
  for (const KelpNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (child != node->FirstChild()) out += separator;
    out += DumpNode(child);
  }
  return out;
}

}  // namespace

std::string DumpNode(const KelpNode* node) {
  // Every kind, no default: a new kind does not build until the dump shows it.
  switch (static_cast<KelpNode::NodeType>(node->Type())) {
    case KelpNode::ELEMENT: {
      const KelpElement* e = node->ToElement();
      std::string out = "E(" + e->ValueStr() + ")";
      if (const KelpAttribute* a = e->FirstAttribute()) {
        out += "[";
        for (; a; a = a->Next()) {
          out += a->NameString() + "=" + a->ValueStr();
          if (a->Next()) out += ",";
        }
        out += "]";
      }
      // A childless element gets no braces: <a/> gives E(a), and an element a holding <b/> and
      // then x gives E(a){E(b),T'x'}.
      if (!e->NoChildren()) out += "{" + DumpChildren(e, ",") + "}";
      return out;
    }
    case KelpNode::TEXT:
      return (node->ToText()->CDATA() ? "D'" : "T'") + node->ValueStr() + "'";
    case KelpNode::COMMENT:
      return "C'" + node->ValueStr() + "'";
    case KelpNode::UNKNOWN:
      return "U'" + node->ValueStr() + "'";
    case KelpNode::DECLARATION: {
      const KelpDeclaration* d = node->ToDeclaration();
      return std::string("X(") + d->Version() + "," + d->Encoding() + "," + d->Standalone() + ")";
    }
    case KelpNode::DOCUMENT:
      return DumpChildren(node, " ");
  }
  // Reached when Type() returns a value outside the enumeration. With NDEBUG defined the assert is
  // gone and the dump shows a question mark.
  assert(!"a node of no known kind");
  return "?";
}

std::string Attributes(const KelpElement& e) {
  std::string out;
  for (const KelpAttribute* a = e.FirstAttribute(); a; a = a->Next())
    out += std::string(out.empty() ? "" : " ") + a->Name() + "=" + a->Value();
  return out;
}

}  // namespace kelp_test
