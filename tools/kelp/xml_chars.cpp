/*
 * Converts between UTF-8 bytes and code points and sorts code points into XML character classes.
 * Decoding checks only the encoding, so U+0000 decodes normally and it takes the separate Char
 * test to reject it. The name tests share a linear search over constant tables, and no state is
 * kept between calls.
 */
#include "xml_chars.h"

namespace kelp_tool {

namespace {

bool IsContinuation(const char* p) { return (static_cast<unsigned char>(*p) & 0xC0) == 0x80; }

struct Range {
  uint32_t first, last;
};

bool InRanges(uint32_t code, const Range* ranges, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (code >= ranges[i].first && code <= ranges[i].last) return true;
  return false;
}

// Both ends of a range are included. The gaps matter: 0xD7 and 0xF7, the multiplication and
// division signs, cannot start a name.
const Range kNameStartRanges[] = {
    {':', ':'},       {'A', 'Z'},       {'_', '_'},       {'a', 'z'},
    {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},
    {0x37F, 0x1FFF},  {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
    {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};

const Range kNameOnlyRanges[] = {
    {'-', '-'}, {'.', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
};

}  // namespace

// Reads *p before looking at `end`, so p must be below end. *code may hold a partial value after a
// return of 0.
int DecodeUtf8(const char* p, const char* end, uint32_t* code) {
  unsigned char lead = static_cast<unsigned char>(*p);
  int length;
  uint32_t min;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, *code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, *code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, *code = lead & 0x07;
  } else {
    return 0;
  }
  if (end - p < length) return 0;
  for (int i = 1; i < length; ++i) {
    if (!IsContinuation(p + i)) return 0;
    *code = (*code << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
  }
  // Catches what the lead byte cannot: E0 80 80 yields 0, below the minimum 0x800, and F4 90 80 80
  // yields 0x110000.
  if (*code < min || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return 0;
  return length;
}

// Does no validation, so `code` must already be a scalar value. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsXmlChar(uint32_t code) {
  if (code < 0x20) return code == 0x9 || code == 0xA || code == 0xD;
  return code <= 0xD7FF || (code >= 0xE000 && code <= 0xFFFD) ||
         (code >= 0x10000 && code <= 0x10FFFF);
}

bool IsXmlSpace(uint32_t code) {
  return code == ' ' || code == '\t' || code == '\n' || code == '\r';
}

bool IsNameStartChar(uint32_t code) {
  return InRanges(code, kNameStartRanges, sizeof kNameStartRanges / sizeof *kNameStartRanges);
}

// A digit misses the first table and matches the second, so it can continue a name but not start
// one.
bool IsNameChar(uint32_t code) {
  return IsNameStartChar(code) ||
         InRanges(code, kNameOnlyRanges, sizeof kNameOnlyRanges / sizeof *kNameOnlyRanges);
}

}  // namespace kelp_tool
