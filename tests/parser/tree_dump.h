// A one-line picture of a parsed tree, so that a table row can state the whole shape
// it expects: E(name)[a=1,b=2]{children}, T'text', D'cdata', C'comment', U'unknown',
// X(version,encoding,standalone). Children of the document are joined with spaces.
#ifndef KELP_TESTS_PARSER_TREE_DUMP_H_
#define KELP_TESTS_PARSER_TREE_DUMP_H_

#include <string>

#include "kelpdll.h"

inline std::string DumpNode(const KelpNode* node);

inline std::string DumpChildren(const KelpNode* node, const char* separator) {
  std::string out;
  for (const KelpNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (child != node->FirstChild()) out += separator;
    out += DumpNode(child);
  }
  return out;
}

inline std::string DumpNode(const KelpNode* node) {
  if (const KelpElement* e = node->ToElement()) {
    std::string out = "E(" + e->ValueStr() + ")";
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

#endif  // KELP_TESTS_PARSER_TREE_DUMP_H_
