// The first difference between two common trees, named by its kind.
#ifndef KELP_TOOLS_COMPARE_DIFF_H_
#define KELP_TOOLS_COMPARE_DIFF_H_

#include <string>
#include <vector>

#include "tree.h"

namespace compare {

struct Difference {
  std::string kind;    // what differs, with no names or values in it, for counting
  std::string detail;  // where, and the two texts around the first differing byte
};

// Printable, short: control bytes as \n, \t, \r or \xNN, at most 60 bytes around `at`.
std::string Excerpt(const std::string& s, size_t at);

// The length of the common start of `a` and `b`.
size_t Mismatch(const std::string& a, const std::string& b);

// Compares `got` (Kelp's tree) with `want` (the reference); true when they agree.
// `out` receives the first difference of each kind, in document order. A name or value
// that differs does not stop the walk; a list of children is compared up to the first
// node that one side lacks (or that is of another kind, when the lists differ in
// length), since what follows no longer pairs up. `gotName` and `wantName` label the
// two sides in the details.
bool Differences(const Tree& got, const Tree& want, const char* gotName, const char* wantName,
                 std::vector<Difference>* out);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_DIFF_H_
