// Rows and columns, counted from 0, computed only where a node, an attribute or an error
// asks for one. Each stamp walks the bytes since the previous stamp, so one parse walks
// its input at most once, and the scanners keep no per-byte bookkeeping.
//
// Counting rules: a tab moves to the next multiple of the tab size; LF, CR, CR LF and
// LF CR are one line break each; in UTF-8 mode a character of several bytes is one
// column and the byte-order mark, U+FFFE and U+FFFF take none. A tab size below 1 turns
// counting off, so everything reports the start location. A walk that meets the
// terminator before its target is dropped whole, which keeps the cursor from running
// past the end of the input.
//
// The walk takes 16 bytes at a time where it can: runs of plain bytes, line breaks and
// the tabs that begin a line, and well-formed UTF-8. Everything else (other tabs, CR,
// the terminator, the sequences that take no column, broken sequences) is counted one
// character at a time by the rules as written.
#include "model/location.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/char_tables.h"

namespace {

// Bytes that end a run of plain one-column bytes: the terminator, tab, LF and CR, and
// in UTF-8 mode (second bit) every byte of 0x80 and above.
const unsigned char kBreak = 1;
const unsigned char kMultiByte = 2;

struct StampClassTable {
  unsigned char bits[256];
  StampClassTable() : bits() {
    bits[0] = bits[0x09] = bits[0x0A] = bits[0x0D] = kBreak;  // NUL, tab, LF, CR
    for (int i = 0x80; i < 256; ++i) bits[i] = kMultiByte;
  }
};
const StampClassTable kStampClass;

// The largest row or column stored.
const int64_t kLastPosition = INT_MAX - 1;

inline int Stored(int64_t position) { return static_cast<int>(std::min(position, kLastPosition)); }

// The first byte at or after `p`, and before `now`, that is not a plain one-column byte
// (see kStampClass).
const char* EndOfPlainRun(const char* p, const char* now, bool utf8) {
  // Eight bytes at a time while none can be special: no byte below 0x0E (which covers
  // the terminator, tab, LF and CR) and, in UTF-8 mode, none of 0x80 and above. The
  // bound `now` lies inside the input, so these reads stay inside it.
  const uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t highMask = utf8 ? kHigh : 0;
  while (now - p >= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    const uint64_t hit = ((w - kOnes * 0x0E) & ~w & kHigh) | (w & highMask);
    if (hit != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      // A borrow only marks bytes above a marked one, so the lowest mark is a real
      // candidate: every byte before it is plain and need not be looked at again.
      p += __builtin_ctzll(hit) >> 3;
#endif
      break;
    }
    p += 8;
  }
  const unsigned char mask = utf8 ? (kBreak | kMultiByte) : kBreak;
  while (p < now && !(kStampClass.bits[static_cast<unsigned char>(*p)] & mask)) ++p;
  return p;
}

// Counts the special byte at `p` (tab, line break, a UTF-8 character of several bytes,
// the skipped sequences) into `row` and `col`; returns the position after it. Not for
// the terminator.
inline const char* CountSpecialByte(const char* p, int64_t* row, int64_t* col, int tabsize,
                                    bool utf8) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  switch (*u) {
    case '\t':
      *col = (*col / tabsize + 1) * tabsize;
      return p + 1;
    case '\n':
    case '\r': {
      // LF CR and CR LF are one break each; two of the same kind are two.
      const char other = *p == '\n' ? '\r' : '\n';
      ++*row;
      *col = 0;
      ++p;
      return *p == other ? p + 1 : p;
    }
    case 0xEF:
      if (utf8 && kelp::IsSkippedSequence(p)) return p + 3;
      break;
    default:
      break;
  }
  // A character of several bytes is one column, stepped over as the text readers step
  // over it; in single-byte mode every byte is one.
  ++*col;
  return utf8 ? kelp::SkipUtf8Character(p) : p + 1;
}

// The walk one plain run and one special byte at a time, up to `now`.
const char* WalkScalar(const char* p, const char* now, int tabsize, bool utf8, int64_t* row,
                       int64_t* col) {
  while (p < now) {
    const char* run = EndOfPlainRun(p, now, utf8);
    *col += run - p;
    p = run;
    if (p >= now) break;
    if (!*p) return nullptr;
    p = CountSpecialByte(p, row, col, tabsize, utf8);
  }
  return p;
}

#if defined(__SSE2__)

struct BitCountTable {
  unsigned char n[256];
  BitCountTable() : n() {
    for (int i = 1; i < 256; ++i) n[i] = static_cast<unsigned char>((i & 1) + n[i >> 1]);
  }
};
const BitCountTable kBitCount;

// Set bits of a 16-bit mask (baseline x86-64 has no population count instruction).
inline int BitCount16(unsigned mask) { return kBitCount.n[mask & 0xFF] + kBitCount.n[mask >> 8]; }

inline unsigned Mask(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }

// The bytes of `v` above `byte`, among those of 0x80 and above (`high`): as signed bytes
// these are the lowest, in their order.
inline unsigned Above(__m128i v, unsigned high, int byte) {
  return high & Mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(byte))));
}

// Continuation bytes (0x80-0xBF) of `v`.
inline unsigned Continuations(__m128i v) {
  return Mask(_mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(0xC0)), v));
}

// The multi-byte characters of a block, given its bytes of 0x80 and above (`high`). The
// odd bytes are those the block counting leaves to the rules: 0xC0, 0xC1 and 0xF5-0xFF,
// characters of one byte, and 0xEF, which may begin a sequence that takes no column.
struct Utf8Shape {
  unsigned continuation;  // the continuation bytes
  unsigned leads;         // the lead bytes of 2 to 4 bytes
  unsigned expected;      // where the leads expect their continuation bytes
  unsigned odd;
};

inline Utf8Shape ShapeOf(__m128i v, unsigned high) {
  Utf8Shape s;
  s.continuation = Continuations(v) & high;
  s.leads = high & ~s.continuation;
  s.expected = (s.leads << 1) | (Above(v, high, 0xDF) << 2) | (Above(v, high, 0xEF) << 3);
  const __m128i odd =
      _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))),
                                  _mm_set1_epi8(static_cast<char>(0xC0))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF))),
                                _mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xF4)))));
  s.odd = Mask(odd) & high;
  return s;
}

// Counts the block at `p` (its bytes up to `now`, at most 16) as far as no byte needs
// the byte-by-byte rules, then the one byte that does, and returns the position after
// them (null at the terminator). The rules are needed for control bytes but LF and the
// tabs that begin a line, for CR and an LF a CR follows, and in UTF-8 mode for the odd
// bytes (see Utf8Shape), lone continuation bytes, cut sequences and a character that
// runs past the block.
__attribute__((noinline)) const char* CountMixedBlock(const char* p, const char* now, int tabsize,
                                                      bool utf8, int64_t* row, int64_t* col) {
  const ptrdiff_t left = now - p;
  const unsigned limit = left < 16 ? static_cast<unsigned>(left) : 16u;
  const unsigned range = (1u << limit) - 1;
  const __m128i v = kelp::LoadBlock(p);
  // Bytes up to CR, the only ASCII ones that count other than one column.
  const unsigned control = Mask(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x0D)), v));
  const unsigned lf = kelp::LineFeeds(v);
  const unsigned tab = Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  // The tabs that directly follow an LF: adding each LF's next bit to the tabs carries
  // through the run of tabs there and clears it.
  const unsigned leadingTabs = tab & ~(tab + (lf << 1));
  unsigned stop = control & ~lf & ~leadingTabs;
  if (lf & range) {
    // An LF with a CR after it is one break with it, for the byte-by-byte rules to take.
    const unsigned crAfter = Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))) >> 1;
    stop |= lf & (limit == 16 && p[16] == '\r' ? crAfter | 0x8000u : crAfter);
  }
  unsigned columns = range & ~leadingTabs;
  unsigned first = limit;
  const unsigned high = utf8 ? Mask(v) & range : 0u;
  if (high) {
    const Utf8Shape s = ShapeOf(v, high);
    stop |= s.odd | (s.continuation ^ s.expected);
    // The last character runs past the block: the rules step over it whole.
    if (s.expected >> limit) first = 31 - __builtin_clz(s.leads);
    columns &= ~s.continuation;
  }
  stop &= range;
  if (stop) first = std::min<unsigned>(first, __builtin_ctz(stop));
  const unsigned taken = (1u << first) - 1;
  const unsigned breaks = lf & taken;
  columns &= taken;
  if (breaks) {
    *row += BitCount16(breaks);
    const unsigned afterLast = ~0u << (32 - __builtin_clz(breaks));
    *col = static_cast<int64_t>(BitCount16(leadingTabs & taken & afterLast)) * tabsize;
    columns &= afterLast;
  }
  *col += BitCount16(columns);
  p += first;
  if (first == limit && (first == 16 || p >= now)) return p;
  if (!*p) return nullptr;
  return CountSpecialByte(p, row, col, tabsize, utf8);
}

// The walk up to the next page (or `now`), past the last blocks that fit in this one.
__attribute__((noinline)) const char* WalkToNextPage(const char* p, const char* now, int tabsize,
                                                     bool utf8, int64_t* row, int64_t* col) {
  const char* pageEnd = p + (4096 - (reinterpret_cast<uintptr_t>(p) & 4095));
  return WalkScalar(p, std::min(now, pageEnd), tabsize, utf8, row, col);
}

// A walk that the block loop cannot take on is handed to `walk`, which takes the cursor
// from memory; the loop itself keeps it in registers.
template <typename Walker>
inline const char* HandOver(Walker walk, const char* p, const char* now, int tabsize, bool utf8,
                            int64_t* row, int64_t* col) {
  int64_t r = *row;
  int64_t c = *col;
  p = walk(p, now, tabsize, utf8, &r, &c);
  *row = r;
  *col = c;
  return p;
}

#endif

// The walk of WalkPositions, inlined into the stamp. Blocks of plain bytes, of line
// breaks and indents, and of well-formed UTF-8 are counted here; the rest is handed over.
__attribute__((always_inline)) inline const char* Walk(const char* p, const char* now, int tabsize,
                                                       bool utf8, int64_t* rowOut,
                                                       int64_t* colOut) {
#if defined(__SSE2__)
  // Under a memory checker, byte by byte (see memory_checker.h).
  if (__builtin_expect(kelp::underMemoryChecker, 0))
    return WalkScalar(p, now, tabsize, utf8, rowOut, colOut);
  int64_t row = *rowOut;
  int64_t col = *colOut;
  while (p < now) {
    if (!kelp::BlockInPage(p)) {
      p = HandOver(WalkToNextPage, p, now, tabsize, utf8, &row, &col);
      if (!p) return nullptr;
      continue;
    }
    const ptrdiff_t left = now - p;
    unsigned limit = 16;
    unsigned range = 0xFFFFu;
    if (left < 16) {
      limit = static_cast<unsigned>(left);
      range = (1u << limit) - 1;
    }
    const __m128i v = kelp::LoadBlock(p);
    const unsigned specials = kelp::SpecialBytes(v, utf8) & range;
    if (!specials) {
      col += limit;
      p += limit;
      continue;
    }
    const unsigned lf = kelp::LineFeeds(v) & range;
    const unsigned tab = specials == lf ? 0u : Mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))) & range;
    // The tabs that begin a line or the block: adding the bit after each LF (and the
    // first bit) to the tabs carries through the run of tabs there and clears it.
    const unsigned leadingTabs = tab & ~(tab + ((lf << 1) | 1));
    if (specials == (lf | leadingTabs)) {
      // Line breaks and indents, as between most nodes. Such a run of tabs moves to the
      // tab stop as many stops on; a line is counted from its break, and a break at the
      // end of the block may pair with a CR after it.
      if (!lf) {
        const unsigned indent = static_cast<unsigned>(__builtin_ctz(~tab));
        col = (col / tabsize + indent) * tabsize + (limit - indent);
        p += limit;
        continue;
      }
      const unsigned last = 31 - __builtin_clz(lf);
      if (last + 1 < limit || p[limit] != '\r') {
        row += (lf & (lf - 1)) ? BitCount16(lf) : 1;
        const unsigned indent = static_cast<unsigned>(__builtin_ctz(~(tab >> (last + 1))));
        col = static_cast<int64_t>(indent) * tabsize + (limit - 1 - last - indent);
        p += limit;
        continue;
      }
    } else if (!(specials & ~Mask(v))) {
      // Only characters of several bytes. Well formed, each is one column at its lead
      // byte; the last one may run on into the next block, which then starts with it.
      const Utf8Shape s = ShapeOf(v, specials);
      if (!s.odd && s.continuation == (s.expected & range)) {
        const unsigned counted = (s.expected >> limit) ? 31 - __builtin_clz(s.leads) : limit;
        if (counted) {
          col += BitCount16(range & ~s.continuation & ((1u << counted) - 1));
          p += counted;
          continue;
        }
      }
    }
    p = HandOver(CountMixedBlock, p, now, tabsize, utf8, &row, &col);
    if (!p) return nullptr;
  }
  *rowOut = row;
  *colOut = col;
  return p;
#else
  return WalkScalar(p, now, tabsize, utf8, rowOut, colOut);
#endif
}

}  // namespace

namespace kelp {

const char* WalkPositionsScalar(const char* p, const char* now, int tabsize, bool utf8,
                                int64_t* row, int64_t* col) {
  return WalkScalar(p, now, tabsize, utf8, row, col);
}

const char* WalkPositions(const char* p, const char* now, int tabsize, bool utf8, int64_t* row,
                          int64_t* col) {
  return Walk(p, now, tabsize, utf8, row, col);
}

}  // namespace kelp

KelpParsingData::KelpParsingData(const char* start, int _tabsize, int row, int col) {
  assert(start);
  cursor.Clear();
  stamp = start;
  tabsize = _tabsize;
  cursor.row = Stored(row);
  cursor.col = Stored(col);
}

void KelpParsingData::StampAnySpan(const char* now, KelpEncoding encoding) {
  if (!StampTwoBlocks(now, encoding)) StampWalk(now, encoding);
}

// StampShortSpan over two blocks, with masks of 32 bits.
inline bool KelpParsingData::StampTwoBlocks(const char* now, KelpEncoding encoding) {
#if defined(__SSE2__)
  const uintptr_t span = static_cast<uintptr_t>(now - stamp);
  if (span - 17 >= 16 || (reinterpret_cast<uintptr_t>(stamp) & 4095) > 4096 - 32 || tabsize < 1 ||
      kelp::underMemoryChecker)
    return false;
  const bool utf8 = encoding == KELP_ENCODING_UTF8;
  const __m128i v = kelp::LoadBlock(stamp);
  const __m128i w = kelp::LoadBlock(stamp + 16);
  const uint32_t inSpan = 0xFFFFFFFFu >> (32 - span);
  const uint32_t specials =
      (kelp::SpecialBytes(v, utf8) | kelp::SpecialBytes(w, utf8) << 16) & inSpan;
  if (specials) {
    const unsigned at = static_cast<unsigned>(__builtin_ctz(specials));
    const uint32_t lf = kelp::LineFeeds(v) | kelp::LineFeeds(w) << 16;
    if ((lf & inSpan) != 1u << at) return false;
    // Shifted in two steps, as `at` may be 31.
    const uint32_t after = (specials >> at) >> 1;
    unsigned indent = 0;
    if (after) {
      const __m128i tab = _mm_set1_epi8('\t');
      const uint32_t tabs = Mask(_mm_cmpeq_epi8(v, tab)) | Mask(_mm_cmpeq_epi8(w, tab)) << 16;
      if ((after & (after + 1)) || (after & ~((tabs >> at) >> 1))) return false;
      indent = static_cast<unsigned>(__builtin_ctz(~after));
    } else if (at + 1 == span && *now == '\r') {
      return false;  // LF CR: one break, for the full rules
    }
    cursor.row = Stored(static_cast<int64_t>(cursor.row) + 1);
    cursor.col = Stored(static_cast<int64_t>(indent) * tabsize +
                        static_cast<int64_t>(span - 1 - at - indent));
  } else {
    cursor.col = Stored(static_cast<int64_t>(cursor.col) + static_cast<int64_t>(span));
  }
  stamp = now;
  return true;
#else
  (void)now;
  (void)encoding;
  return false;
#endif
}

__attribute__((noinline)) void KelpParsingData::StampWalk(const char* now, KelpEncoding encoding) {
  assert(now);
  // Counting is off, or the stamp is not ahead of the last one: nothing moves.
  if (tabsize < 1 || now <= stamp) return;

  assert(stamp);
  assert(cursor.row >= -1);
  assert(cursor.col >= -1);
  // Counted wide, so that a text with more lines or longer lines than an int can count
  // never overflows; what is stored stops one short of INT_MAX, where the 1-based
  // accessors still fit.
  int64_t row = cursor.row;
  int64_t col = cursor.col;
  const char* p = Walk(stamp, now, tabsize, encoding == KELP_ENCODING_UTF8, &row, &col);
  if (!p) return;  // the terminator: this walk is dropped
  cursor.row = Stored(row);
  cursor.col = Stored(col);
  stamp = p;
}
