// The element paths of kelp get: "catalog/book[2]/title", "catalog/book[1]@id".
#ifndef KELP_TOOLS_KELP_PATH_H_
#define KELP_TOOLS_KELP_PATH_H_

#include <string>
#include <vector>

#include "kelpdll.h"

namespace kelp_tool {

struct PathStep {
  std::string name;
  int index;  // from 1 among the same-named child elements
};

struct Path {
  std::vector<PathStep> steps;  // from the root element down; never empty
  std::string attribute;        // empty: the element's text
  bool has_attribute = false;
};

// Reads `text` as a path: NAME[N] steps separated by '/', an optional leading '/', and
// an optional final "@NAME" (or "/@NAME"). False with `error` set when it is malformed.
bool ParsePath(const std::string& text, Path* path, std::string* error);

// The element the steps address in `doc`, or null.
const KelpElement* FindElement(const KelpDocument& doc, const Path& path);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_PATH_H_
