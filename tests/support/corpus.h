// The files of a document corpus, such as the conformance suite that the corpus test
// binary is built with (KELP_CORPUS_DIR, defined only where the suite was found).
#ifndef KELP_TESTS_SUPPORT_CORPUS_H_
#define KELP_TESTS_SUPPORT_CORPUS_H_

#include <filesystem>
#include <vector>

namespace kelp_test {

// Every regular file below `dir`, sorted by path; a failure when there is none.
std::vector<std::filesystem::path> CorpusFiles(const char* dir);

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_CORPUS_H_
