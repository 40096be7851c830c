// The first difference between two common trees, named by its kind.
#ifndef KELP_TOOLS_COMPARE_DIFF_H_
#define KELP_TOOLS_COMPARE_DIFF_H_

#include <string>

#include "tree.h"

namespace compare {

struct Difference {
  std::string kind;    // what differs, with no names or values in it, for counting
  std::string detail;  // where, and the two texts around the first differing byte
};

// Compares `got` (Kelp's tree) with `want` (the reference); false and the first
// difference in document order when they differ. `gotName` and `wantName` label the
// two sides in the detail.
bool FirstDifference(const Tree& got, const Tree& want, const char* gotName, const char* wantName,
                     Difference* out);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_DIFF_H_
