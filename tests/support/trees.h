// Small builders for trees in memory, so a test case reads like the XML it prints:
// El("p", {Tx("a"), El("b", {Tx("x")})}). Each returns a new heap node; the children
// are linked with LinkEndChild and so owned by the node built. A test file takes them
// all with `using namespace kelp_test::trees;`, as it would a set of literals.
#ifndef KELP_TESTS_SUPPORT_TREES_H_
#define KELP_TESTS_SUPPORT_TREES_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kelpdll.h"

namespace kelp_test {
inline namespace trees {

using Attrs = std::vector<std::pair<std::string, std::string>>;

inline KelpNode* Linked(KelpNode* parent, std::initializer_list<KelpNode*> children) {
  for (KelpNode* child : children) parent->LinkEndChild(child);
  return parent;
}

inline KelpNode* El(const std::string& name, std::initializer_list<KelpNode*> children = {}) {
  return Linked(new KelpElement(name), children);
}

inline KelpNode* El(const std::string& name, const Attrs& attrs,
                    std::initializer_list<KelpNode*> children = {}) {
  KelpElement* e = new KelpElement(name);
  for (const auto& a : attrs) e->SetAttribute(a.first, a.second);
  return Linked(e, children);
}

inline KelpNode* Tx(const std::string& text) { return new KelpText(text); }

inline KelpNode* Cdata(const std::string& text) {
  KelpText* t = new KelpText(text);
  t->SetCDATA(true);
  return t;
}

inline KelpNode* Comment(const std::string& body) {
  KelpComment* c = new KelpComment();
  c->SetValue(body);
  return c;
}

inline KelpNode* Unknown(const std::string& content) {
  KelpUnknown* u = new KelpUnknown();
  u->SetValue(content);
  return u;
}

inline KelpNode* Decl(const char* version, const char* encoding = "", const char* standalone = "") {
  return new KelpDeclaration(version, encoding, standalone);
}

inline KelpNode* Doc(std::initializer_list<KelpNode*> children = {}) {
  return Linked(new KelpDocument(), children);
}

}  // namespace trees
}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_TREES_H_
