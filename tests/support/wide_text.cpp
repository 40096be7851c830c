/*
 * Builds the bytes of a text in a chosen file encoding. Encode turns UTF-8 into code points,
 * splits those from U+10000 up into surrogates for UTF-16, and lets Unit lay out each value in the
 * byte order asked for. Mark sends U+FEFF through Unit too, so the mark and the text share one
 * byte order.
 */
#include "support/wide_text.h"

#include <gtest/gtest.h>

namespace kelp_test {

namespace {

// The code points of well-formed UTF-8.
std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the length, so the input must be well-formed. C3 A9 has n = 2:
    // 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is U+00E9.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t code = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(code);
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace

std::string Unit(unsigned long value, KelpFileEncoding encoding) {
  std::string out;
  switch (encoding) {
    case KELP_FILE_UTF16LE:
      out += static_cast<char>(value & 0xFF);
      out += static_cast<char>((value >> 8) & 0xFF);
      break;
    case KELP_FILE_UTF16BE:
      out += static_cast<char>((value >> 8) & 0xFF);
      out += static_cast<char>(value & 0xFF);
      break;
    case KELP_FILE_UTF32LE:
      for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
      break;
    case KELP_FILE_UTF32BE:
      for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
      break;
    case KELP_FILE_UTF8:
    case KELP_FILE_CODE_PAGE:
      ADD_FAILURE() << "not a wide form";
      break;
  }
  return out;
}

std::string Mark(KelpFileEncoding encoding) {
  if (encoding == KELP_FILE_UTF8) return "\xEF\xBB\xBF";
  return Unit(0xFEFF, encoding);
}

std::string Encode(const std::string& utf8, KelpFileEncoding encoding, bool mark) {
  std::string out = mark ? Mark(encoding) : "";
  if (encoding == KELP_FILE_UTF8) return out + utf8;
  const bool utf16 = encoding == KELP_FILE_UTF16LE || encoding == KELP_FILE_UTF16BE;
  for (char32_t code : CodePoints(utf8)) {
    // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
    // 0x200, give DE00.
    if (utf16 && code >= 0x10000) {
      out += Unit(0xD800 + ((code - 0x10000) >> 10), encoding);
      out += Unit(0xDC00 + ((code - 0x10000) & 0x3FF), encoding);
    } else {
      out += Unit(code, encoding);
    }
  }
  return out;
}

}  // namespace kelp_test
