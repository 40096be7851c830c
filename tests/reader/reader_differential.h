// The pull reader held against the tree: for one input, the reader's events must equal
// a walk of the trees that KelpDocument::Parse builds from exactly the text each of the
// reader's documents took, whatever size the reader's chunks have.
//
// Plain C++ without the test framework, so that the fuzz target runs the same check.
#ifndef KELP_TESTS_READER_READER_DIFFERENTIAL_H_
#define KELP_TESTS_READER_READER_DIFFERENTIAL_H_

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

namespace kelp_test {

// What a run does at each start of an element of `depth`: reads on (kRead, and `depth`
// is unused), takes the element with ReadElement, or steps past it with Skip.
enum ReaderAction { kRead, kReadElement, kSkip };

struct ReaderRun {
  size_t chunk;  // bytes the reader takes from its input at a time
  ReaderAction action;
  int depth;
  // The input compressed with gzip and read from a std::istream: the chunks are then
  // of compressed bytes, the events those of the text inflated.
  bool gzip = false;
};

// The chunk sizes the differential runs an input of `size` bytes with: every size up to
// the whole input for inputs under 4 kB; else 1 to 64, then the powers of two below the
// size, then the whole input.
std::vector<size_t> FullChunkSizes(size_t size);

// A fixed, spread-out subset of FullChunkSizes for the costly builds and for the many
// cut and changed inputs: the smallest sizes, sizes around the powers of two, the whole.
std::vector<size_t> SomeChunkSizes(size_t size);

class ReaderDifferential {
 public:
  // `input` as a file holds it: plain or decoded as a load decodes it. The reader and
  // every tree keep white space when `keepWhiteSpace`, and count tabs with `tabSize`.
  ReaderDifferential(std::string input, bool keepWhiteSpace, int tabSize = 4);
  ~ReaderDifferential();
  ReaderDifferential(const ReaderDifferential&) = delete;
  ReaderDifferential& operator=(const ReaderDifferential&) = delete;

  // The first difference between this run and the trees, "" when there is none. The
  // report names the chunk size and the run, and shows the first differing event of
  // both sides; the caller adds the input's name.
  std::string Check(const ReaderRun& run);

  // The number of documents the reader found (after the first Check).
  size_t Documents() const;
  // Whether the input ends in an error.
  bool EndsInError() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A short, printable form of `bytes`: escapes for control bytes, cut after `limit`.
std::string Printable(const std::string& bytes, size_t limit = 60);

}  // namespace kelp_test

#endif  // KELP_TESTS_READER_READER_DIFFERENTIAL_H_
