// The end tag an element's content ends with: "</" name ">", white space allowed
// before the '>'. The tree's parse and the pull reader check it with the same code.
#ifndef KELP_PARSER_END_TAG_H_
#define KELP_PARSER_END_TAG_H_

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelpdll.h"
#include "model/char_tables.h"
#include "model/memory_checker.h"

namespace kelp {

// True when `name` stands at `p`. A name holds no 0 byte, so a match never passes the
// terminator.
//
// Names are short: one or two bytes are compared in place, and one 16-byte comparison
// decides most others without a call. It reads 16 bytes at `p` only when they lie in
// one page, and 16 bytes of the name's buffer, which is never shorter (a string's
// buffer holds its capacity, at least 15, and the terminator). Bytes past the
// terminator of either are read and ignored, which AddressSanitizer would report, so
// it does not check this one function.
__attribute__((no_sanitize_address)) inline bool NameAt(const char* p, const KELP_STRING& name) {
  const size_t n = name.size();
  if (n < 3) return n == 0 || (p[0] == name[0] && (n == 1 || p[1] == name[1]));
#if defined(__SSE2__)
  if (n < 16 && (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16 && !underMemoryChecker) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data()));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(in, own)));
    const unsigned all = (1u << n) - 1;
    return (same & all) == all;
  }
#endif
  return strncmp(p, name.c_str(), n) == 0;
}

// The position after the end tag "</" name ">" at p, white space allowed before the
// '>'; null when p holds another tag. Never reads past the terminator.
inline const char* PastEndTag(const char* p, const KELP_STRING& name) {
  if (p[0] != '<' || p[1] != '/') return 0;
  if (!NameAt(p + 2, name)) return 0;
  p += 2 + name.size();
  while (IsWhiteSpace(*p)) ++p;
  return *p == '>' ? p + 1 : 0;
}

}  // namespace kelp

#endif  // KELP_PARSER_END_TAG_H_
