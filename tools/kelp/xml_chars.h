// The character classes of XML 1.0 (fifth edition) and a strict UTF-8 decoder, for the
// well-formedness scan of kelp check --strict. The library itself reads bytes leniently;
// these say exactly what a conforming parser accepts.
#ifndef KELP_TOOLS_KELP_XML_CHARS_H_
#define KELP_TOOLS_KELP_XML_CHARS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace kelp_tool {

// Decodes the UTF-8 character at `p` (before `end`) into *code and returns its length
// in bytes, or 0 when the bytes there are not a shortest-form encoding of a scalar value
// (a stray continuation byte, a truncated sequence, an overlong form, a surrogate, a
// value past U+10FFFF).
int DecodeUtf8(const char* p, const char* end, uint32_t* code);

// Appends `code` to `out` in UTF-8.
void AppendUtf8(uint32_t code, std::string* out);

// Char: tab, line feed, carriage return and the scalar values from U+0020 except
// U+FFFE and U+FFFF.
bool IsXmlChar(uint32_t code);
bool IsXmlSpace(uint32_t code);  // S: space, tab, line feed, carriage return
bool IsNameStartChar(uint32_t code);
bool IsNameChar(uint32_t code);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_XML_CHARS_H_
