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
#include "model/location.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>

#include "model/chars.h"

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

}  // namespace

// The largest row or column stored.
const int64_t kLastPosition = INT_MAX - 1;

KelpParsingData::KelpParsingData(const char* start, int _tabsize, int row, int col) {
  assert(start);
  cursor.Clear();
  stamp = start;
  tabsize = _tabsize;
  cursor.row = static_cast<int>(std::min<int64_t>(row, kLastPosition));
  cursor.col = static_cast<int>(std::min<int64_t>(col, kLastPosition));
}

namespace {

// The first byte at or after `p`, and before `now`, that is not a plain one-column byte
// (see kStampClass; `mask` picks the classes that count).
const char* EndOfPlainRun(const char* p, const char* now, unsigned char mask, bool utf8) {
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
  while (p < now && !(kStampClass.bits[static_cast<unsigned char>(*p)] & mask)) ++p;
  return p;
}

// Counts the special byte at `p` (tab, line break, a UTF-8 character of several bytes,
// the skipped sequences) into `row` and `col`; returns the position after it. Not for
// the terminator.
const char* CountSpecialByte(const char* p, int64_t* row, int64_t* col, int tabsize, bool utf8) {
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

}  // namespace

void KelpParsingData::Stamp(const char* now, KelpEncoding encoding) {
  assert(now);
  if (tabsize < 1) return;

  assert(stamp);
  assert(cursor.row >= -1);
  assert(cursor.col >= -1);
  // Counted wide, so that a text with more lines or longer lines than an int can count
  // never overflows; what is stored stops one short of INT_MAX, where the 1-based
  // accessors still fit.
  int64_t row = cursor.row;
  int64_t col = cursor.col;
  const char* p = stamp;

  const bool utf8 = encoding == KELP_ENCODING_UTF8;
  const unsigned char mask = utf8 ? (kBreak | kMultiByte) : kBreak;
  while (p < now) {
    const char* run = EndOfPlainRun(p, now, mask, utf8);
    col += run - p;
    p = run;
    if (p >= now) break;
    if (!*p) return;  // the terminator: this walk is dropped
    p = CountSpecialByte(p, &row, &col, tabsize, utf8);
  }

  cursor.row = static_cast<int>(std::min<int64_t>(row, kLastPosition));
  cursor.col = static_cast<int>(std::min<int64_t>(col, kLastPosition));
  stamp = p;
}
