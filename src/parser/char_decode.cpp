// One character of input with its references decoded, and UTF-8 encoding of a code
// point.
//
// Character references are decoded leniently: the digits are read backwards from the
// ';' to the '#' (or 'x') and any code point below 0x200000 is encoded. An '&' that
// starts no known reference is kept as it is.
#include "parser/char_decode.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace kelp {

namespace {

const int kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

inline bool IsDigit(unsigned char c) { return unsigned(c - '0') < 10u; }

// Reads the digits of a character reference backwards from just before `semicolon`
// down to `stop`; false when a byte in between is not a digit of `base`.
bool ReadReference(const char* stop, const char* semicolon, uint32_t base, uint32_t* code) {
  uint32_t ucs = 0;
  uint32_t mult = 1;
  for (const char* q = semicolon - 1; q != stop; --q) {
    unsigned char c = static_cast<unsigned char>(*q);
    uint32_t digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (base == 16 && unsigned((c | 0x20) - 'a') < 6u) {
      digit = 10 + ((c | 0x20) - 'a');
    } else {
      return false;
    }
    ucs += mult * digit;
    mult *= base;
  }
  *code = ucs;
  return true;
}

}  // namespace

const char* GetChar(const char* p, char* value, int* length, KelpEncoding encoding) {
  assert(p);
  if (encoding != KELP_ENCODING_UTF8 || static_cast<unsigned char>(*p) < 0x80) {
    *length = 1;
    if (*p == '&') return GetEntity(p, value, length, encoding);
    value[0] = *p;
    return p + 1;
  }
  // A lead byte takes only the continuation bytes that follow it, so a broken sequence
  // never takes in the markup, quote or terminator after it.
  const char* next = SkipUtf8Character(p);
  *length = static_cast<int>(next - p);
  memcpy(value, p, *length);
  return next;
}

namespace {

// Writes the reference text "&#x%X;" for `code` (upper-case digits, no leading zeros).
int WriteHexReference(uint32_t code, char* out) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[code & 0xF];
    code >>= 4;
  } while (code);
  int length = 0;
  out[length++] = '&';
  out[length++] = '#';
  out[length++] = 'x';
  while (n) out[length++] = digits[--n];
  out[length++] = ';';
  return length;
}

// Stores a character reference's code point as the encoding in force can hold it. While
// the encoding is unknown, XML's default, UTF-8, is the best guess. A single-byte code
// page keeps ASCII as it is; any other code point, which its bytes may not mean, stays
// a reference that a save writes back unchanged. Latin-1's bytes are its first 256 code
// points, so there those are stored as bytes.
void StoreCodePoint(uint32_t code, char* value, int* length, KelpEncoding encoding) {
  if (encoding == KELP_ENCODING_UTF8 || encoding == KELP_ENCODING_UNKNOWN) {
    ConvertUTF32ToUTF8(code, value, length);
  } else if (code < 0x80 || (encoding == kEncodingLatin1 && code < 0x100)) {
    *value = static_cast<char>(code);
    *length = 1;
  } else {
    *length = WriteHexReference(code, value);
  }
}

}  // namespace

const char* GetEntity(const char* p, char* value, int* length, KelpEncoding encoding) {
  *length = 0;

  if (p[1] == '#' && p[2]) {
    uint32_t ucs = 0;
    const char* semicolon;
    if (p[2] == 'x') {
      if (!p[3]) return 0;
      semicolon = strchr(p + 3, ';');
      if (!semicolon) return 0;
      // The backward scan stops at the nearest 'x', which may lie after p[2].
      const char* stop = semicolon - 1;
      while (*stop != 'x') --stop;
      if (!ReadReference(stop, semicolon, 16, &ucs)) return 0;
    } else {
      semicolon = strchr(p + 2, ';');
      if (!semicolon) return 0;
      const char* stop = semicolon - 1;
      while (*stop != '#') --stop;
      if (!ReadReference(stop, semicolon, 10, &ucs)) return 0;
    }
    StoreCodePoint(ucs, value, length, encoding);
    return semicolon + 1;
  }

  for (int i = 0; i < kEntityCount; ++i) {
    if (strncmp(entity[i].str, p, entity[i].strLength) == 0) {
      assert(strlen(entity[i].str) == static_cast<size_t>(entity[i].strLength));
      *value = entity[i].chr;
      *length = 1;
      return p + entity[i].strLength;
    }
  }

  // Not a reference we know (an entity of the document's own, a stray '&'): the '&' is
  // kept and the bytes after it read as text, so that nothing is lost.
  *value = '&';
  *length = 1;
  return p + 1;
}

void ConvertUTF32ToUTF8(unsigned long input, char* output, int* length) {
  const unsigned long kByteMask = 0xBF;
  const unsigned long kByteMark = 0x80;

  if (input < 0x80)
    *length = 1;
  else if (input < 0x800)
    *length = 2;
  else if (input < 0x10000)
    *length = 3;
  else if (input < 0x200000)
    *length = 4;
  else {
    *length = 0;
    return;
  }

  output += *length;
  switch (*length) {
    case 4:
      *--output = static_cast<char>((input | kByteMark) & kByteMask);
      input >>= 6;
      [[fallthrough]];
    case 3:
      *--output = static_cast<char>((input | kByteMark) & kByteMask);
      input >>= 6;
      [[fallthrough]];
    case 2:
      *--output = static_cast<char>((input | kByteMark) & kByteMask);
      input >>= 6;
      [[fallthrough]];
    case 1:
      *--output = static_cast<char>(input | kFirstByteMark[*length]);
  }
}

}  // namespace kelp
