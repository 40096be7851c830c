// Random documents for the differential run: a seeded generator of XML-like text that
// reaches every reader path (markup of every kind, references, line ends, byte-order
// marks, broken UTF-8, cut-off and damaged text), and the options a case is read with.
// The same seed and index give the same case on every build, so an old and a new build
// of the library can be fed identical input without files in between.
#ifndef KELP_DIFFERENTIAL_GENERATE_H_
#define KELP_DIFFERENTIAL_GENERATE_H_

#include <cstdint>
#include <string>

namespace differential {

// How one case is read.
struct CaseOptions {
  bool keepWhiteSpace = false;
  int encoding = 0;  // a KelpEncoding value
  int tabSize = 4;
};

struct Case {
  std::string text;  // may hold NUL bytes: Parse stops there, LoadFile and >> do not
  CaseOptions options;
};

// The case `index` of the run seeded with `seed`.
Case Generate(uint64_t seed, uint64_t index);

}  // namespace differential

#endif  // KELP_DIFFERENTIAL_GENERATE_H_
