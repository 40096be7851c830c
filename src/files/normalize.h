// Line-end handling shared by the plain and the compressed loads.
#ifndef KELP_FILES_NORMALIZE_H_
#define KELP_FILES_NORMALIZE_H_

#include <stddef.h>

namespace kelp {

// Rewrites the text in `buf` in place so that every line ends in a single line feed:
// CR LF and a lone CR both become LF. The text ends at the first NUL byte; anything
// after it is dropped. Writes a NUL after the result and returns its length.
// REQUIRES: buf[length] == '\0' (the buffer holds length + 1 bytes).
size_t NormalizeLineEnds(char* buf, size_t length);

}  // namespace kelp

#endif  // KELP_FILES_NORMALIZE_H_
