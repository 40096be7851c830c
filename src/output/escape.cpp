// Escaping of stored text for output: text content and attribute names and values.
//
// Bytes are taken one at a time as unsigned values, so no encoding is assumed and
// UTF-8 sequences (all bytes 0x80 and above) pass through intact. In order:
// - "&#x" begins a hexadecimal character reference that the host wrote on purpose; it
//   is copied raw up to (not including) the next ';', or up to the last byte when no
//   ';' follows. Only the lower-case form is recognised.
// - & < > " and ' become the predefined entities, in text as well as in values.
// - Bytes below 0x20, line ends and tabs included, become "&#xHH;" so that a value
//   reads back with exactly the bytes it holds.
// - Everything else is copied. Runs of such bytes are copied with one write.
#include "output/escape.h"

#include <assert.h>

#include "output/sink.h"
#include "parser/chars.h"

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

struct StringOut {
  std::string* s;
  void Put(const char* p, size_t n) { s->append(p, n); }
};

struct SinkOut {
  Sink* sink;
  void Put(const char* p, size_t n) { sink->Put(p, n); }
};

template <typename Out>
void Escape(const char* s, size_t n, Out out) {
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char* of = kClasses.of;
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    while (i < n && of[static_cast<unsigned char>(s[i])] == 0) ++i;
    if (i > start) out.Put(s + start, i - start);
    if (i == n) break;

    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '&' && i + 2 < n && s[i + 1] == '#' && s[i + 2] == 'x') {
      // The ';' itself, or the last byte when there is none, is looked at again below.
      const void* semi = memchr(s + i + 1, ';', n - 1 - i);
      const size_t stop = semi ? static_cast<size_t>(static_cast<const char*>(semi) - s) : n - 1;
      out.Put(s + i, stop - i);
      i = stop;
      continue;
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

void EncodeString(const KELP_STRING& str, KELP_STRING* out) {
  Escape(str.data(), str.size(), StringOut{out});
}

void PutEscaped(Sink& out, const char* p, size_t n) { Escape(p, n, SinkOut{&out}); }

}  // namespace kelp
