// The texts a benchmark run measures: files from a folder, or documents generated here
// when no folder is given, so the benchmark needs nothing outside the project.
#ifndef KELP_BENCH_INPUTS_H_
#define KELP_BENCH_INPUTS_H_

#include <stddef.h>

#include <string>
#include <vector>

namespace bench {

// One measured input: a single document, or a set of small ones (a folder of icons)
// that every operation goes through in turn and reports as one figure.
struct Input {
  std::string name;
  std::vector<std::string> docs;  // each the whole text of one document
  size_t bytes = 0;               // the sum of their sizes
  // Whether a timed loop makes glibc merge freed blocks after every document or once
  // after the whole set: for documents of a few bytes the merge would cost more than
  // the parse, and a host that reads many of them pays it no more often either.
  bool settle_each = true;
};

// Every regular file in `folder` that holds XML (its first non-blank byte is '<',
// after a byte-order mark) is an input of its own; every subfolder that directly holds
// such files is one set. Sorted by name. Prints a message and returns false on errors.
bool LoadFolder(const std::string& folder, std::vector<Input>* inputs);

// One input from `path`: the document in a file, or the set of documents directly in a
// folder (named as LoadFolder names them). Prints a message and returns false on errors.
bool LoadPath(const std::string& path, Input* in);

// Deterministic documents of a few shapes (records with attributes, prose with
// entities, deep nesting, many small documents), about `scale` bytes each.
std::vector<Input> Generate(size_t scale);

// Many small documents measured as sets: `<a/>` alone (small-a/) and documents of
// about 1 kB (small-1kb/), where the cost per document shows beside the cost per byte.
std::vector<Input> Small();

// Writes generated records of 1, 10, 100 and 1000 MB (records-1mb.xml ...) and 5 MB
// of chains 200 levels deep (deep-200.xml) into `folder`, one at a time.
bool WriteLarge(const std::string& folder);

// One element with `count` attributes: what the time to find repeated names grows with.
Input ManyAttributes(int count);

// Writes `inputs` into `folder` (created if needed) in the layout LoadFolder reads.
bool WriteInputs(const std::vector<Input>& inputs, const std::string& folder);

// Reads a whole file into *text; false when it cannot be read.
bool ReadFile(const std::string& path, std::string* text);

}  // namespace bench

#endif  // KELP_BENCH_INPUTS_H_
