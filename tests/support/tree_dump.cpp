/*
 * Renders a node and its descendants as one line of text by mutual recursion: DumpNode writes the
 * node itself and hands the children of an element or a document to DumpChildren, which calls
 * DumpNode for each child. A separate function lists the attributes of a single element.
 */
#include "support/tree_dump.h"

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
  if (const KelpElement* e = node->ToElement()) {
    std::string out = "E(" + e->ValueStr() + ")";
    // The brackets depend on there being a first attribute: <a/> gives E(a), <a x='1'/> gives
    // E(a)[x=1].
    if (const KelpAttribute* a = e->FirstAttribute()) {
      out += "[";
      for (; a; a = a->Next()) {
        out += a->NameString() + "=" + a->ValueStr();
        if (a->Next()) out += ",";
      }
      out += "]";
    }
    if (!e->NoChildren()) out += "{" + DumpChildren(e, ",") + "}";
    return out;
  }
  if (const KelpText* t = node->ToText()) return (t->CDATA() ? "D'" : "T'") + t->ValueStr() + "'";
  if (node->ToComment()) return "C'" + node->ValueStr() + "'";
  if (node->ToUnknown()) return "U'" + node->ValueStr() + "'";
  if (const KelpDeclaration* d = node->ToDeclaration())
    return std::string("X(") + d->Version() + "," + d->Encoding() + "," + d->Standalone() + ")";
  if (node->ToDocument()) return DumpChildren(node, " ");
  return "?";
}

std::string Attributes(const KelpElement& e) {
  std::string out;
  // The space goes before each attribute but the first, since out is empty only then.
  for (const KelpAttribute* a = e.FirstAttribute(); a; a = a->Next())
    out += std::string(out.empty() ? "" : " ") + a->Name() + "=" + a->Value();
  return out;
}

}  // namespace kelp_test
