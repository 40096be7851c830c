// Line-end handling shared by the plain and the compressed loads, and by the text a
// reader takes in chunks.
#ifndef KELP_FILES_NORMALIZE_H_
#define KELP_FILES_NORMALIZE_H_

#include <stddef.h>

namespace kelp {

// Rewrites the text in `buf` in place so that every line ends in a single line feed:
// CR LF and a lone CR both become LF. The text ends at the first NUL byte; anything
// after it is dropped. Writes a NUL after the result and returns its length.
// REQUIRES: buf[length] == '\0' (the buffer holds length + 1 bytes).
size_t NormalizeLineEnds(char* buf, size_t length);

// The same folding over a text that arrives in pieces: the pieces folded one after
// another give what NormalizeLineEnds gives for them joined, a CR at the end of one piece
// and an LF at the start of the next being one line end.
class LineEndFolder {
 public:
  // Folds the `length` bytes at `buf` in place and returns how many are left. Stops at a
  // NUL byte, which ends the text: *ended is then set, and what follows is dropped.
  size_t Fold(char* buf, size_t length, bool* ended);

 private:
  bool afterCR_ = false;  // the last piece ended with a CR, already written as LF
};

}  // namespace kelp

#endif  // KELP_FILES_NORMALIZE_H_
