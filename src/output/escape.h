// Escaping of text content and attribute names and values for output.
#ifndef KELP_OUTPUT_ESCAPE_H_
#define KELP_OUTPUT_ESCAPE_H_

#include "kelpdll.h"

namespace kelp {

// Appends the escaped form of `str` to *out.
void EncodeString(const KELP_STRING& str, KELP_STRING* out);

}  // namespace kelp

#endif  // KELP_OUTPUT_ESCAPE_H_
