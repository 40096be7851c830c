// Escaping of text content and attribute names and values for output.
#ifndef KELP_OUTPUT_ESCAPE_H_
#define KELP_OUTPUT_ESCAPE_H_

#include <stddef.h>

#include "kelpdll.h"

namespace kelp {

class Sink;

// Which stored texts of the form of a reference are written as references. The parse
// keeps «&#x...;» as text only in a legacy document, and «&name;» only where a
// document type declaration may declare the name; anywhere else such text came from an
// escaped '&' (or a program) and its '&' is escaped again, so that it reads back as the
// same text.
struct References {
  bool character = false;  // «&#x...;»
  bool entity = false;     // «&name;», but for the five predefined names

  static References All() { return {true, true}; }
};

// Appends the escaped form of `str` to *out, keeping the references `keep` names.
void EncodeString(const KELP_STRING& str, KELP_STRING* out, References keep = References::All());
// Writes n bytes of stored text escaped for character data or an attribute value,
// exactly as EncodeString appends them.
void PutEscaped(Sink& out, const char* p, size_t n, References keep);
// How many bytes at the start of p[0, n) the escaping copies unchanged.
size_t PlainLength(const char* p, size_t n);

}  // namespace kelp

#endif  // KELP_OUTPUT_ESCAPE_H_
