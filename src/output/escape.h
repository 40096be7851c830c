// Escaping of text content and attribute names and values for output.
#ifndef KELP_OUTPUT_ESCAPE_H_
#define KELP_OUTPUT_ESCAPE_H_

#include <stddef.h>

#include "kelpdll.h"

namespace kelp {

class Sink;

// Appends the escaped form of `str` to *out.
void EncodeString(const KELP_STRING& str, KELP_STRING* out);
// Writes n bytes of stored text escaped for character data or an attribute value,
// exactly as EncodeString appends them.
void PutEscaped(Sink& out, const char* p, size_t n);
// How many bytes at the start of p[0, n) the escaping copies unchanged.
size_t PlainLength(const char* p, size_t n);

}  // namespace kelp

#endif  // KELP_OUTPUT_ESCAPE_H_
