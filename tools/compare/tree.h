// The common tree that both readers' results are turned into before they are compared.
//
// A Kelp tree and a libxml2 tree of one file differ in ways that are no fault of either:
// libxml2 splits namespace declarations off the attributes, keeps every run of white
// space and every blank text between elements, leaves references to the entities of a
// DTD as nodes of their own, and turns every document into UTF-8; Kelp condenses white
// space, drops blank text, keeps a reference it does not know as its text, and stores
// the document's bytes as they were. The builders (from_kelp.cpp, from_libxml2.cpp)
// remove those differences and note in `Normalised` which of them a file needed, so
// that what is left after them is a real difference.
#ifndef KELP_TOOLS_COMPARE_TREE_H_
#define KELP_TOOLS_COMPARE_TREE_H_

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace compare {

struct Node {
  enum Kind { kElement, kText, kCdata, kComment, kPi, kDoctype, kDeclaration, kOther };
  Kind kind = kOther;
  std::string name;   // element name (with its prefix), PI target, doctype's root name
  std::string value;  // text, CDATA, comment body, PI data, other markup
  std::vector<std::pair<std::string, std::string>> attributes;  // sorted by name
  std::vector<Node> children;
};

// The top-level nodes of a document. Kelp's leading XML declaration is not among them:
// libxml2 keeps it as fields of the document, not as a node.
struct Tree {
  std::vector<Node> nodes;
};

// The names of the normalisations a file needed, for the summary.
using Normalised = std::set<std::string>;

const char* KindName(Node::Kind kind);

// Condenses white space as Kelp does to text: runs of space, tab, line feed and
// carriage return become one space, and none stands at either end.
std::string Condense(const std::string& s);

// Condenses every text below `nodes` and drops the texts left empty, in place, noting
// in `normalised` what that changed.
void CondenseText(std::vector<Node>* nodes, Normalised* normalised);

// Joins adjacent CDATA sections, in place. Kelp writes a section that holds "]]>" as
// two sections, which read back as the same text.
void JoinCdata(std::vector<Node>* nodes);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_TREE_H_
