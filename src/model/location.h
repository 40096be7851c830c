// Rows and columns of one document parse, computed lazily: the tracker walks the input
// only up to the positions where a node, an attribute or an error needs a location.
#ifndef KELP_MODEL_LOCATION_H_
#define KELP_MODEL_LOCATION_H_

#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelpdll.h"
#include "model/memory_checker.h"

namespace kelp {

// One stamp's walk: counts the characters from `p` up to `now` into *row and *col, by
// the counting rules, with a tab size of 1 or more. Returns the position after the
// last character counted (past `now` when a line break pair or a character of several
// bytes straddles it), or null when the terminator comes first.
const char* WalkPositions(const char* p, const char* now, int tabsize, bool utf8, int64_t* row,
                          int64_t* col);
// The same walk, without the 16-byte blocks: the fallback where they are not built.
const char* WalkPositionsScalar(const char* p, const char* now, int tabsize, bool utf8,
                                int64_t* row, int64_t* col);

}  // namespace kelp

class KelpParsingData {
 public:
  // REQUIRES: start is not null.
  KelpParsingData(const char* start, int tabsize, int row, int col);

  // Advances the cursor to `now`; stamps only move forward.
  void Stamp(const char* now, KelpEncoding encoding) {
    if (!StampShortSpan(now, encoding)) StampAnySpan(now, encoding);
  }
  const KelpCursor& Cursor() const { return cursor; }

  // Where the tracker stands, to come back to: a reader that reads a token again from
  // its start puts the tracker back first.
  struct Place {
    KelpCursor cursor;
    const char* stamp;
  };
  Place Saved() const { return {cursor, stamp}; }
  void Restore(const Place& place) {
    cursor = place.cursor;
    stamp = place.stamp;
  }

  // The text moved by `shift` bytes in memory (a reader's window compacted or grown):
  // the tracker's place moves with it. REQUIRES: the bytes from the last stamp on moved.
  void Rebase(intptr_t shift) {
    stamp = reinterpret_cast<const char*>(reinterpret_cast<intptr_t>(stamp) + shift);
  }

  // The document being parsed, so that node parsers need not walk up to it for every
  // node; null when the tracker was made without one.
  void SetDocument(KelpDocument* doc) { document = doc; }
  KelpDocument* Document() const { return document; }

 private:
  KelpParsingData(const KelpParsingData&);
  void operator=(const KelpParsingData&);

  // Most stamps follow the last one by a few bytes, often with one line break: those
  // are counted here, inline, and false is returned for everything else.
  bool StampShortSpan(const char* now, KelpEncoding encoding);
  // The same for spans of 17 to 32 bytes (the bytes from a start tag's last attribute
  // over a line break to the next tag, or the lines of attributes an indent begins),
  // then the full walk. Out of line, with few registers, so that the spans it takes
  // never pay for the walk's setup.
  void StampAnySpan(const char* now, KelpEncoding encoding);
  bool StampTwoBlocks(const char* now, KelpEncoding encoding);
  void StampWalk(const char* now, KelpEncoding encoding);

  KelpCursor cursor;
  const char* stamp;
  int tabsize;
  KelpDocument* document = nullptr;
};

#if defined(__SSE2__)
namespace kelp {

// Whether the 16 bytes at `p` lie in `p`'s page (pages have 4096 bytes or more). The
// walks that read such blocks are not taken under a memory checker, which would report
// the bytes past the terminator (see memory_checker.h).
inline bool BlockInPage(const char* p) {
  return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16;
}

// The 16 bytes at `p`, in one load. REQUIRES: BlockInPage(p). They may lie past the
// terminator, but not in another page, so they are readable memory; AddressSanitizer
// would report them, so it does not check this function.
__attribute__((no_sanitize_address)) inline __m128i LoadBlock(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The bytes of a block that are not plain one-column bytes, as bits: the control bytes
// up to CR (among them the terminator, tab, LF and CR) and, in UTF-8 mode, the bytes of
// characters of several bytes.
inline unsigned SpecialBytes(__m128i v, bool utf8) {
  __m128i special = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x0D)), v);
  if (utf8) special = _mm_or_si128(special, v);
  return static_cast<unsigned>(_mm_movemask_epi8(special));
}

inline unsigned LineFeeds(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
}

}  // namespace kelp

// Takes spans of 1 to 16 bytes with nothing special in them but at most one LF, which
// the tabs that begin the next line may follow.
inline bool KelpParsingData::StampShortSpan(const char* now, KelpEncoding encoding) {
  const uintptr_t span = static_cast<uintptr_t>(now - stamp);
  if (span - 1 >= 16 || !kelp::BlockInPage(stamp) || tabsize < 1 || kelp::underMemoryChecker)
    return false;
  const __m128i v = kelp::LoadBlock(stamp);
  const unsigned inSpan = (1u << span) - 1;
  const unsigned specials = kelp::SpecialBytes(v, encoding == KELP_ENCODING_UTF8) & inSpan;
  const int64_t last = INT_MAX - 1;  // the largest row or column stored
  if (specials) {
    const unsigned at = static_cast<unsigned>(__builtin_ctz(specials));
    if ((kelp::LineFeeds(v) & inSpan) != 1u << at) return false;
    const unsigned after = specials >> (at + 1);
    unsigned indent = 0;
    if (after) {
      const unsigned tabs = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))) >> (at + 1));
      if ((after & (after + 1)) || (after & ~tabs)) return false;
      indent = static_cast<unsigned>(__builtin_ctz(~after));
    } else if (at + 1 == span && *now == '\r') {
      return false;  // LF CR: one break, for the full rules
    }
    cursor.row += cursor.row < last;
    const int64_t col =
        static_cast<int64_t>(indent) * tabsize + static_cast<int64_t>(span - 1 - at - indent);
    cursor.col = static_cast<int>(col < last ? col : last);
  } else {
    const int64_t col = cursor.col + static_cast<int64_t>(span);
    cursor.col = static_cast<int>(col < last ? col : last);
  }
  stamp = now;
  return true;
}
#else
inline bool KelpParsingData::StampShortSpan(const char*, KelpEncoding) { return false; }
#endif

#endif  // KELP_MODEL_LOCATION_H_
