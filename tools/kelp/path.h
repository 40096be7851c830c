// The paths of kelp get, a small part of XPath:
//   path  := ["/" | "//"] step (("/" | "//") step)*
//   step  := (NAME | "*") pred* | "@" NAME | "text()"
//   pred  := "[" N "]" | "[@" NAME "]" | "[@" NAME "=" ("'" VALUE "'" | '"' VALUE '"') "]"
// A path starts at the document, so its first step names the root element; "//" reaches
// every depth below ("//a[2]": every a that is the second a child of its parent). An
// attribute or text() step comes last, and "NAME@attr" reads as "NAME/@attr".
#ifndef KELP_TOOLS_KELP_PATH_H_
#define KELP_TOOLS_KELP_PATH_H_

#include <string>
#include <vector>

#include "kelpdll.h"

namespace kelp_tool {

struct Predicate {
  enum Kind { kPosition, kHasAttribute, kAttributeEquals } kind;
  int position = 0;  // kPosition: from 1, among the nodes the step selects for one parent
  std::string attribute, value;
};

struct PathStep {
  enum Kind { kElement, kAttribute, kText } kind = kElement;
  bool any_depth = false;  // "//" before it: from every node below the previous step's too
  std::string name;        // "*" for any element
  std::vector<Predicate> predicates;
};

struct Path {
  std::vector<PathStep> steps;  // never empty
};

// Reads `text` as a path. False with `error` set when it is malformed.
bool ParsePath(const std::string& text, Path* path, std::string* error);

// One node a path selects: an element or a text node, or an attribute of an element.
struct PathMatch {
  const KelpNode* node;
  const KelpAttribute* attribute;  // set when the match is this attribute of `node`
};

// Every match of `path` in `doc`, in document order, each once. A path with "//" numbers
// the nodes in their user data, which it overwrites.
std::vector<PathMatch> FindAll(KelpDocument* doc, const Path& path);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_PATH_H_
