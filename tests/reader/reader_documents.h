// Inputs made from a seed for the reader's differential: one to three documents in one
// input, with what makes a reader's chunk edges hard (references, CDATA, comments,
// instructions, a document type declaration whose internal subset holds '>', kept and
// condensed white space, CR LF, tabs, characters of several bytes), and the same inputs
// cut short and with single bytes changed, for every error.
#ifndef KELP_TESTS_READER_READER_DOCUMENTS_H_
#define KELP_TESTS_READER_READER_DOCUMENTS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace kelp_test {

// The same seed gives the same input on every platform.
std::string GeneratedInput(uint64_t seed);

// `count` prefixes of `input`, cut at positions spread over it (a different spread per
// seed), shortest first.
std::vector<std::string> CutInputs(const std::string& input, size_t count, uint64_t seed);

// `count` copies of `input`, each with one byte replaced, removed or added at a position
// and by a byte that the seed picks, among them the bytes markup is made of.
std::vector<std::string> ChangedInputs(const std::string& input, size_t count, uint64_t seed);

}  // namespace kelp_test

#endif  // KELP_TESTS_READER_READER_DOCUMENTS_H_
