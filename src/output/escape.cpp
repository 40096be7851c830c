// Escaping of stored text for output: text content and attribute names and values.
//
// Bytes are taken one at a time as unsigned values, so no encoding is assumed and
// UTF-8 sequences (all bytes 0x80 and above) pass through intact. In order:
// - Where character references are kept (a legacy document, whose parse keeps
//   references above its code page as text), "&#x" begins one; it is copied raw up to
//   (not including) the next ';', or up to the last byte when no ';' follows. Only the
//   lower-case form is recognised.
// - Where entity references are kept (a document with a document type declaration),
//   '&', an XML name and ';' is one, copied as it is: the parser keeps references it
//   does not expand («&nbsp;», an entity of the internal subset) as text, and a save
//   must write them back as they were read. The five predefined names are the
//   exception: a parse always decodes them, so stored «&lt;» came from «&amp;lt;» (or
//   a caller who could have stored '<') and is written so again.
// - Elsewhere a stored '&' can only have been read from «&amp;» (or stored by a
//   program), and is written «&amp;» whatever follows it.
// - & < > " and ' become the predefined entities, in text as well as in values.
// - Bytes below 0x20, line ends and tabs included, become "&#xHH;" so that a value
//   reads back with exactly the bytes it holds.
// - Everything else is copied. Runs of such bytes are copied with one write.
#include "output/escape.h"

#include <assert.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/char_tables.h"
#include "output/sink.h"

#if defined(__GNUC__)
#define KELP_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KELP_ALWAYS_INLINE inline
#endif

namespace kelp {

namespace {

// For each byte: 0 when it is copied as it is, 1 for a control byte, 2 + the row of
// the entity table for the five special characters (table order: & < > " ').
struct ByteClasses {
  unsigned char of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 0x20; ++c) of[c] = 1;
    of[static_cast<unsigned char>('&')] = 2;
    of[static_cast<unsigned char>('<')] = 3;
    of[static_cast<unsigned char>('>')] = 4;
    of[static_cast<unsigned char>('"')] = 5;
    of[static_cast<unsigned char>('\'')] = 6;
  }
};

constexpr ByteClasses kClasses;

// The bytes of an XML name, taken bytewise: every byte of 0x80 and above may belong to
// a multi-byte name character. 1: may start a name; 2: may continue one.
struct NameBytes {
  unsigned char of[256];
  constexpr NameBytes() : of() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] = of[c - 'a' + 'A'] = 3;
    for (int c = 0x80; c < 0x100; ++c) of[c] = 3;
    of[static_cast<unsigned char>('_')] = of[static_cast<unsigned char>(':')] = 3;
    for (int c = '0'; c <= '9'; ++c) of[c] = 2;
    of[static_cast<unsigned char>('-')] = of[static_cast<unsigned char>('.')] = 2;
  }
};

constexpr NameBytes kNameBytes;

// The index just past the ';' of the entity reference at s[i] == '&', or 0 when no
// name and ';' follow.
size_t EntityReferenceEnd(const char* s, size_t i, size_t n) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  size_t j = i + 1;
  if (j >= n || !(kNameBytes.of[u[j]] & 1)) return 0;
  for (++j; j < n && (kNameBytes.of[u[j]] & 2); ++j) {
  }
  if (j >= n || s[j] != ';') return 0;
  for (const Entity& e : entity) {
    // e.str is "&name;": a predefined name is no reference to keep.
    const size_t length = static_cast<size_t>(e.strLength);
    if (j + 1 - i == length && memcmp(s + i, e.str, length) == 0) return 0;
  }
  return j + 1;
}

struct StringOut {
  std::string* s;
  void Put(const char* p, size_t n) { s->append(p, n); }
};

struct SinkOut {
  Sink* sink;
  void Put(const char* p, size_t n) { sink->Put(p, n); }
};

#if defined(__SSE2__)
// One bit per byte of v that needs escaping: below 0x20 (unsigned) or one of the five
// special characters.
KELP_ALWAYS_INLINE unsigned Hits(__m128i v) {
  const __m128i control = _mm_set1_epi8(0x1F);
  __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(v, control), v);
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))));
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

size_t First(unsigned mask) { return static_cast<size_t>(__builtin_ctz(mask)); }
#endif

// The index of the first byte at or after i that needs escaping, or n. Reads only
// bytes inside [i, n), or inside [0, n) for the last sixteen.
KELP_ALWAYS_INLINE size_t SkipPlain(const char* s, size_t i, size_t n, const unsigned char* of) {
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const unsigned mask = Hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    if (mask) return i + First(mask);
  }
  // The rest, fewer than sixteen bytes: most names and values are that short. Loads
  // that overlap bytes already known to be plain cover it without a byte loop.
  const size_t left = n - i;
  if (left == 0) return n;
  if (n >= 16) {
    const unsigned mask =
        Hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16))) >> (16 - left);
    return mask ? i + First(mask) : n;
  }
  if (left >= 8) {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8));
    const unsigned mask = Hits(_mm_unpacklo_epi64(lo, hi));
    if (mask & 0xFF) return i + First(mask & 0xFF);
    return mask ? n - 8 + First(mask >> 8) : n;
  }
  if (left >= 4) {
    int lo, hi;
    memcpy(&lo, s + i, 4);
    memcpy(&hi, s + n - 4, 4);
    // The upper eight lanes are zero, which counts as a hit: only the lower eight count.
    const unsigned mask =
        Hits(_mm_unpacklo_epi32(_mm_cvtsi32_si128(lo), _mm_cvtsi32_si128(hi))) & 0xFF;
    if (mask & 0xF) return i + First(mask & 0xF);
    return mask ? n - 4 + First(mask >> 4) : n;
  }
#endif
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  while (i + 4 <= n && (of[u[i]] | of[u[i + 1]] | of[u[i + 2]] | of[u[i + 3]]) == 0) i += 4;
  while (i < n && of[u[i]] == 0) ++i;
  return i;
}

template <typename Out>
void Escape(const char* s, size_t n, References keep, Out out) {
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char* of = kClasses.of;
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    i = SkipPlain(s, i, n, of);
    if (i > start) out.Put(s + start, i - start);
    if (i == n) break;

    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '&' && keep.character && i + 2 < n && s[i + 1] == '#' && s[i + 2] == 'x') {
      // The ';' itself, or the last byte when there is none, is looked at again below.
      const void* semi = memchr(s + i + 1, ';', n - 1 - i);
      const size_t stop = semi ? static_cast<size_t>(static_cast<const char*>(semi) - s) : n - 1;
      out.Put(s + i, stop - i);
      i = stop;
      continue;
    }
    if (c == '&' && keep.entity) {
      if (const size_t end = EntityReferenceEnd(s, i, n)) {
        out.Put(s + i, end - i);
        i = end;
        continue;
      }
    }
    const unsigned char kind = of[c];
    if (kind >= 2) {
      const Entity& e = entity[kind - 2];
      assert(e.chr == static_cast<char>(c));
      out.Put(e.str, static_cast<size_t>(e.strLength));
    } else {
      const char ref[6] = {'&', '#', 'x', kHex[c >> 4], kHex[c & 0xF], ';'};
      out.Put(ref, sizeof(ref));
    }
    ++i;
  }
}

}  // namespace

void EncodeString(const KELP_STRING& str, KELP_STRING* out, References keep) {
  Escape(str.data(), str.size(), keep, StringOut{out});
}

void PutEscaped(Sink& out, const char* p, size_t n, References keep) {
  Escape(p, n, keep, SinkOut{&out});
}

size_t PlainLength(const char* p, size_t n) { return SkipPlain(p, 0, n, kClasses.of); }

}  // namespace kelp
