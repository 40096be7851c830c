// What the edit fuzzer checks on the trees it builds: that every link agrees with the
// links around it and no node is reached twice, and whether a copy of a subtree is
// meant to print as the subtree itself does.
#ifndef KELP_FUZZ_TREE_CHECK_H_
#define KELP_FUZZ_TREE_CHECK_H_

#include <stddef.h>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz_support.h"
#include "kelpdll.h"

namespace kelp_fuzz {

// More nodes than any tree of the fuzzer holds: a walk that gets this far runs in a
// cycle of sibling links.
constexpr size_t kWalkLimit = 100000;

inline bool EndsAttributeList(const KelpAttribute* a) {
  return a->NameString().empty() && a->ValueStr().empty();
}

// The attribute list read forwards and backwards: the same attributes, no name twice.
// An attribute with an empty name and value ends a walk early, so then only the first
// stretch, up to it, can be compared.
inline void CheckAttributes(const KelpElement* element) {
  std::vector<const KelpAttribute*> forward;
  std::set<std::string> names;
  for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    if (forward.size() > kWalkLimit) Fail("the attribute list runs in a cycle");
    if (!names.insert(a->NameString()).second) Fail("two attributes of one element share a name");
    forward.push_back(a);
  }
  const KelpAttribute* last = element->LastAttribute();
  if (forward.empty() != !last)
    Fail("an element has a first attribute but no last, or the reverse");
  if (forward.empty() || forward.back() != last || EndsAttributeList(forward.front())) return;
  size_t at = forward.size();
  for (const KelpAttribute* a = last; a; a = a->Previous()) {
    if (at == 0 || forward[--at] != a) Fail("the attribute list reads differently backwards");
  }
  if (at != 0) Fail("the attribute list is shorter backwards");
}

// Walks the tree below `root`, which must have no parent and no siblings, and fails
// on any link that disagrees: a child whose parent is another node, a previous-sibling
// link that does not point back, a first or last child that is not the end of the
// list, or a node met twice (a cycle, or a node shared by two lists). `seen` collects
// the nodes of every tree checked with it, so two trees that share a node fail too.
inline void CheckTree(const KelpNode* root, std::unordered_set<const KelpNode*>* seen) {
  if (root->Parent() || root->PreviousSibling() || root->NextSibling())
    Fail("a tree's top has a parent or siblings");
  std::vector<const KelpNode*> pending{root};
  while (!pending.empty()) {
    const KelpNode* node = pending.back();
    pending.pop_back();
    if (!seen->insert(node).second) Fail("a node is reached twice: the links make a cycle");
    if (const KelpElement* element = node->ToElement()) CheckAttributes(element);
    const KelpNode* first = node->FirstChild();
    const KelpNode* last = node->LastChild();
    if (!first != !last) Fail("a node has a first child but no last, or the reverse");
    if (first && first->PreviousSibling()) Fail("the first child has a previous sibling");
    if (last && last->NextSibling()) Fail("the last child has a next sibling");
    const KelpNode* previous = nullptr;
    size_t count = 0;
    for (const KelpNode* child = first; child; child = child->NextSibling()) {
      if (++count > kWalkLimit) Fail("a child list runs in a cycle");
      if (child->Parent() != node) Fail("a child's parent is another node");
      if (child->PreviousSibling() != previous) Fail("a previous-sibling link does not point back");
      pending.push_back(child);
      previous = child;
    }
    if (previous != last) Fail("the last child is not the end of the child list");
  }
}

inline bool HoldsNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// Whether copies of `node` (Clone, copy construction, assignment and the copying
// inserts) are meant to print as `node` does. Two things the library does on purpose
// make a copy differ, and trees holding them are left out of the comparison:
// - a document below the top of the subtree (ReplaceChild may put one there) is left
//   out of copies, because copying links each child with LinkEndChild, which refuses
//   documents;
// - an attribute with an empty name and an empty value in second or later place ends
//   the attribute list, so a copy has only the attributes before it;
// - text or an attribute holding '&' may spell a reference, written as one only in a
//   document that keeps such references (a legacy one, one with a document type
//   declaration), so a copy that lands elsewhere writes it escaped.
// Names and values holding a 0 byte are copied whole, so they are compared too.
inline bool CopiesPrintAlike(const KelpNode* node) {
  std::vector<const KelpNode*> pending{node};
  while (!pending.empty()) {
    const KelpNode* n = pending.back();
    pending.pop_back();
    if (n != node && n->ToDocument()) return false;
    if (const KelpElement* element = n->ToElement()) {
      for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (a->Next() == nullptr && a != element->LastAttribute()) return false;
        if (a->NameString().find('&') != std::string::npos) return false;
        if (a->ValueStr().find('&') != std::string::npos) return false;
      }
    }
    if (n->ToText() && n->ValueStr().find('&') != std::string::npos) return false;
    for (const KelpNode* child = n->FirstChild(); child; child = child->NextSibling())
      pending.push_back(child);
  }
  return true;
}

}  // namespace kelp_fuzz

#endif  // KELP_FUZZ_TREE_CHECK_H_
