// Scanning primitives. Every node parser moves through the input only with these, so
// the rules for white space, names and text live here once.
//
// ReadText is the hot path of a parse. Its rules are stated per character (one GetChar
// at a time, the end tag tested before each), but most input is runs of plain bytes:
// no '&', no terminator, not the first byte of the end tag and, when condensing, no
// white space. Such a run is found with a table lookup per byte and appended in one
// step; the slow per-character path handles only the bytes that end a run. In UTF-8
// mode a lead byte takes the continuation bytes that follow it, as GetChar does, so a
// run never ends inside a character and never takes in markup after a broken one.
#include "parser/scan.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/memory_checker.h"
#include "parser/char_decode.h"

namespace kelp {

bool condenseWhiteSpace = true;

namespace {

// One step of the run rules at `p`: the position after the bytes a run takes there,
// or `p` itself when the run ends at `p`. A plain byte is taken alone, a single space
// before a plain byte when condensing (the rules would keep it as the one space they
// write before the next character anyway), a UTF-8 character whole.
inline const char* RunStep(const char* p, char first, unsigned char stopMask, bool utf8) {
  const unsigned char c = static_cast<unsigned char>(*p);
  if (c < 0x80 || !utf8) {
    if (!(ClassOf(p) & stopMask) && *p != first) return p + 1;
    if ((stopMask & kSpace) && c == ' ' && !(ClassOf(p + 1) & stopMask) && p[1] != first) {
      p += 2;
      if (utf8 && static_cast<unsigned char>(p[-1]) >= 0x80) p = SkipUtf8Character(p - 1);
    }
    return p;
  }
  if (*p == first) return p;
  return SkipUtf8Character(p);
}

#if defined(__SSE2__)
// The first position at or after `p` whose byte `stopsIn` marks: it maps each 16-byte
// block to a mask with one bit per byte that stops the scan.
//
// The scanner does not know where the input ends, so it reads whole 16-byte blocks at
// 16-byte boundaries: such a block never crosses a page, and every caller's mask marks
// the terminator, so no block after the one holding it is read. With `probeFirst` it
// first reads the 16 bytes at `p` unaligned when they lie in one page, which finds a
// short run's end in one step. The bytes around the string inside its first and last
// block are read and ignored; AddressSanitizer would report them, so it does not
// check this one function (its callers stay checked).
//
// Under a memory checker the blocks are copied byte by byte up to the terminator, which
// reads nothing past the text.
template <bool probeFirst, typename StopsIn>
__attribute__((no_sanitize_address)) inline const char* FirstStop(const char* p, StopsIn stopsIn) {
  if (__builtin_expect(underMemoryChecker, 0)) {
    for (;; p += 16) {
      alignas(16) char block[16] = {};
      for (int i = 0; i < 16 && (block[i] = p[i]) != 0; ++i) {
      }
      const unsigned mask = stopsIn(_mm_load_si128(reinterpret_cast<const __m128i*>(block)));
      if (mask) return p + __builtin_ctz(mask);
    }
  }
  if (probeFirst && (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16) {
    const unsigned mask = stopsIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (mask) return p + __builtin_ctz(mask);
    p += 16;
  }
  const uintptr_t offset = reinterpret_cast<uintptr_t>(p) & 15;
  const char* block = p - offset;
  unsigned mask =
      stopsIn(_mm_load_si128(reinterpret_cast<const __m128i*>(block))) & (~0u << offset);
  while (!mask) {
    block += 16;
    mask = stopsIn(_mm_load_si128(reinterpret_cast<const __m128i*>(block)));
  }
  return block + __builtin_ctz(mask);
}

inline unsigned MaskOf(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }

// The bytes of a block that are white space: ' ', or tab to carriage return.
inline unsigned WhiteSpaceIn(__m128i v) {
  const __m128i fromTab = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
  const __m128i tabToCr =
      _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8('\r' - '\t')), fromTab);
  return MaskOf(_mm_or_si128(tabToCr, _mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
}

// First position at or after `p` whose byte may need the per-byte rules: the
// terminator, '&', `first`, any byte up to ' ' when condensing (white space and the
// rarer control bytes) except a single space before a plain byte, and any byte from
// 0x80 when `highStops`. Every byte it steps over is one RunStep would take, alone or
// inside a UTF-8 character.
const char* SkipPlainBytes(const char* p, char first, bool condensing, bool highStops) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i firstByte = _mm_set1_epi8(first);
  const __m128i space = _mm_set1_epi8(' ');
  const unsigned highMask = highStops ? 0xFFFFu : 0u;
  return FirstStop<false>(p, [&](__m128i v) {
    __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, amp));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(v, firstByte));
    unsigned mask = MaskOf(stops) | (MaskOf(v) & highMask);
    if (condensing) {
      mask |= MaskOf(_mm_cmpeq_epi8(_mm_min_epu8(v, space), v));
      // A space whose next byte is plain is taken with it; the next byte of the last
      // one lies in the next block, so that space stays a stop.
      const unsigned nextPlain = ~((mask | 0x10000u) >> 1);
      mask &= ~(MaskOf(_mm_cmpeq_epi8(v, space)) & nextPlain);
    }
    return mask;
  });
}
#endif

// The first byte at or after `p` that is not white space (the terminator is none).
// Runs of white space are mostly short: a line break and an indentation.
inline const char* WhiteSpaceRunEnd(const char* p) {
#if defined(__SSE2__)
  return FirstStop<true>(p, [](__m128i v) { return ~WhiteSpaceIn(v) & 0xFFFFu; });
#else
  while (ClassOf(p) & kSpace) ++p;
  return p;
#endif
}

// End of the longest run at `p` that the per-character rules would append unchanged:
// bytes that are neither a stop byte, nor `first` (the end tag's first byte), nor
// white space when `spaceStops`. In UTF-8 mode every character is taken whole, up to
// the terminator. When condensing (white space stops a run), a single space between
// two bytes of the run stays in it.
inline const char* PlainRunScalar(const char* p, char first, unsigned char stopMask, bool utf8) {
  for (;;) {
    const char* next = RunStep(p, first, stopMask, utf8);
    if (next == p) return p;
    p = next;
  }
}

// PlainRunScalar, stepping over plain bytes 16 at a time where it can. A byte that
// stops the block scan goes through the per-byte rules.
//
// In UTF-8 mode the block scan steps over every byte from 0x80 as well: a character
// takes only continuation bytes, which are never a stop, so taking its bytes one by
// one ends the run at the same ASCII byte as taking it whole. That fails only for an
// end tag whose first byte is itself >= 0x80 (a continuation byte would be taken
// inside a character but stop a byte-wise scan); then bytes from 0x80 go through the
// per-byte rules, and the block scan starts again only after a plain byte, so text of
// mostly multi-byte characters does not pay for a block scan per character.
inline const char* PlainRun(const char* p, char first, unsigned char stopMask, bool utf8) {
#if defined(__SSE2__)
  const bool condensing = stopMask & kSpace;
  const bool highStops = utf8 && static_cast<unsigned char>(first) >= 0x80;
  for (;;) {
    const char* next = RunStep(p, first, stopMask, utf8);
    if (next == p) return p;
    p = next == p + 1 || !highStops ? SkipPlainBytes(next, first, condensing, highStops) : next;
  }
#else
  return PlainRunScalar(p, first, stopMask, utf8);
#endif
}

}  // namespace

const char* TextRunEnd(const char* p, char first, bool condensing, bool utf8) {
  return PlainRun(p, first, condensing ? kStop | kSpace : kStop, utf8);
}

const char* TextRunEndScalar(const char* p, char first, bool condensing, bool utf8) {
  return PlainRunScalar(p, first, condensing ? kStop | kSpace : kStop, utf8);
}

namespace {

inline bool AtEndTag(const char* p, const char* endTag, bool ignoreCase, KelpEncoding encoding) {
  if (!ignoreCase) {
    if (*p != *endTag) return *endTag == 0 && *p;
    if (*endTag && !endTag[1]) return true;  // a one-byte end tag, the common "<"
  }
  return StringEqual(p, endTag, ignoreCase, encoding);
}

// Appends the run of plain bytes at `p` that no byte of `stopMask` ends (no run when
// the mask is 0), or else one character with its reference decoded. Returns the position
// after what it took, or null for a malformed character reference.
inline const char* TakeRunOrChar(const char* p, KELP_STRING* text, unsigned char stopMask,
                                 char first, bool utf8, KelpEncoding encoding) {
  const char* run = stopMask ? PlainRun(p, first, stopMask, utf8) : p;
  if (run != p) {
    text->append(p, run - p);
    return run;
  }
  char cArr[kCharBytes];
  int len = 0;
  p = GetChar(p, cArr, &len, encoding);
  text->append(cArr, len);
  return p;
}

}  // namespace

const char* SkipWhiteSpaceAt(const char* p, KelpEncoding encoding) {
  if (!p || !*p) return 0;
  return SkipWhiteSpaceRun(p, encoding);
}

const char* SkipWhiteSpaceRun(const char* p, KelpEncoding encoding) {
  for (;;) {
    p = WhiteSpaceRunEnd(p);
    if (encoding != KELP_ENCODING_UTF8 || !IsSkippedSequence(p)) return p;
    p += 3;
  }
}

bool StringEqual(const char* p, const char* tag, bool ignoreCase, KelpEncoding encoding) {
  assert(p);
  assert(tag);
  if (!*p) return false;
  if (ignoreCase) {
    while (*p && *tag && ToLower(*p, encoding) == ToLower(*tag, encoding)) {
      ++p;
      ++tag;
    }
  } else {
    while (*p && *tag && *p == *tag) {
      ++p;
      ++tag;
    }
  }
  return *tag == 0;
}

bool EqualIgnoringCase(const char* p, const char* name) {
  while (*p && ToLower(*p, KELP_ENCODING_UNKNOWN) == ToLower(*name, KELP_ENCODING_UNKNOWN)) {
    ++p;
    ++name;
  }
  return !*p && !*name;
}

bool StartsDeclaration(const char* p) {
  if (!StringEqual(p, "<?xml", true, KELP_ENCODING_UNKNOWN)) return false;
  const char next = p[5];
  return !next || next == '?' || next == '>' || IsWhiteSpace(next);
}

const char* ReadAttributeValueRest(const char* p, KELP_STRING* value, char quote,
                                   KelpEncoding encoding) {
  for (;;) {
    const char c = *p;
    if (c == quote) return p + 1;
    if (!c) return p;
    if (c == '&') {
      char cArr[kCharBytes];
      int len = 0;
      p = GetChar(p, cArr, &len, encoding);
      if (!p) return 0;
      value->append(cArr, len);
    } else {
      value->push_back(' ');  // a literal tab or line break
      p += (c == '\r' && p[1] == '\n') ? 2 : 1;
    }
    const char* run = ValueRunEnd(p, quote);
    value->append(p, run - p);
    p = run;
  }
}

// The least work per text. It follows the per-character rules as the general loop
// does: each inner run of white space becomes one space, and the runs at the edges are
// dropped or, with `siblingEdges`, kept as one space where they meet a sibling. With
// '<' ending runs, a run of plain bytes ends at the same byte in UTF-8 mode or not. One
// body for both kinds of text, so that the run scan is inlined once.
const char* ReadCondensedText(const char* p, KELP_STRING* text, KelpEncoding encoding,
                              bool siblingEdges) {
  text->clear();
  const char* start = p;
  p = SkipWhiteSpace(p, encoding);
  if (!p) return p;
  if (siblingEdges && p != start) text->push_back(' ');
  for (;;) {
    const char* run = PlainRun(p, '<', kStop | kSpace, false);
    if (run != p) {
      text->append(p, run - p);
      p = run;
    }
    // A run ends at the terminator, '<', white space or '&'.
    if (!*p || *p == '<') return p;
    if (ClassOf(p) & kSpace) {
      do ++p;
      while (ClassOf(p) & kSpace);
      if (!*p) return p;
      if (*p == '<') {
        // Only an end tag closes the text's own element; any other markup is a sibling.
        if (siblingEdges && p[1] != '/') text->push_back(' ');
        return p;
      }
      text->push_back(' ');
      continue;
    }
    char cArr[kCharBytes];
    int len = 0;
    p = GetChar(p, cArr, &len, encoding);
    if (!p) return 0;
    text->append(cArr, len);
  }
}

const char* ReadTextUntilAny(const char* p, KELP_STRING* text, bool trimWhiteSpace,
                             const char* endTag, bool ignoreCase, KelpEncoding encoding) {
  text->clear();
  const bool utf8 = encoding == KELP_ENCODING_UTF8;
  // With case folding the end tag may start with either case of its first byte; the
  // fast path then stops at every letter and leaves the test to the slow path.
  char first = *endTag;
  if (ignoreCase && IsAlpha(static_cast<unsigned char>(first), encoding)) first = 0;
  const bool anyByteMayEnd = ignoreCase && first == 0 && *endTag;

  if (!trimWhiteSpace || !condenseWhiteSpace) {
    while (p && *p && !AtEndTag(p, endTag, ignoreCase, encoding)) {
      p = TakeRunOrChar(p, text, anyByteMayEnd ? 0 : kStop, first, utf8, encoding);
    }
    return p;
  }

  p = SkipWhiteSpace(p, encoding);
  bool pendingSpace = false;
  while (p && *p && !AtEndTag(p, endTag, ignoreCase, encoding)) {
    if (ClassOf(p) & kSpace) {
      pendingSpace = true;
      ++p;
      continue;
    }
    if (pendingSpace) {
      text->push_back(' ');
      pendingSpace = false;
    }
    p = TakeRunOrChar(p, text, anyByteMayEnd ? 0 : kStop | kSpace, first, utf8, encoding);
  }
  return p;
}

const char* ReadText(const char* p, KELP_STRING* text, bool trimWhiteSpace, const char* endTag,
                     bool ignoreCase, KelpEncoding encoding) {
  p = ReadTextUntil(p, text, trimWhiteSpace, endTag, ignoreCase, encoding);
  if (p && *p) p += strlen(endTag);
  return p;
}

}  // namespace kelp
