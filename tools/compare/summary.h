// Counting records by kind of difference.
#ifndef KELP_TOOLS_COMPARE_SUMMARY_H_
#define KELP_TOOLS_COMPARE_SUMMARY_H_

#include <cstdio>
#include <string>
#include <vector>

namespace compare {

// Reads the records of `files` and prints to `out`: the totals, then for each stage
// (Kelp's load, the tree against libxml2's, the saved text, its reload, its meaning
// for libxml2) every kind of difference with its count and example files, then how
// many files each normalisation served. Returns false when a file cannot be read.
bool Summarise(const std::vector<std::string>& files, FILE* out);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_SUMMARY_H_
