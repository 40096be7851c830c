// UTF-8 is read strictly here, since the forms written cannot carry what is not a
// character: a stray byte, a surrogate's three bytes or a value past 0x10FFFF fails the
// save rather than being written as something a reader would refuse or misread. A
// character that a code page lacks is written as a character reference.
#include "model/text_encode.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>

#include "model/iconv_step.h"
#include "model/text_form.h"

namespace kelp {

namespace {

// The length of the UTF-8 character that `lead` begins, 0 for a byte that begins none.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of the complete `length`-byte sequence at `p`, or false when it is
// malformed, overlong, a surrogate or past 0x10FFFF.
bool DecodeSequence(const unsigned char* p, size_t length, unsigned long* code) {
  unsigned long value = length == 1   ? p[0]
                        : length == 2 ? p[0] & 0x1F
                        : length == 3 ? p[0] & 0x0F
                                      : p[0] & 0x07;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
    value = (value << 6) | (p[i] & 0x3F);
  }
  static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return false;
  *code = value;
  return true;
}

}  // namespace

TextEncoder::TextEncoder(KelpFileEncoding encoding, const char* codePage) : encoding_(encoding) {
  if (encoding != KELP_FILE_CODE_PAGE) return;
  const char* name = codePage ? codePage : "";
  const char* codec = MultiByteCodePage(name, strlen(name));
  iconv_t cd = iconv_open(codec ? codec : name, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ok_ = false;
    return;
  }
  iconv_ = cd;
}

TextEncoder::~TextEncoder() {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

char* TextEncoder::PutUnit(unsigned long value, char* w) const {
  switch (encoding_) {
    case KELP_FILE_UTF16LE:
      w[0] = static_cast<char>(value & 0xFF);
      w[1] = static_cast<char>(value >> 8);
      return w + 2;
    case KELP_FILE_UTF16BE:
      w[0] = static_cast<char>(value >> 8);
      w[1] = static_cast<char>(value & 0xFF);
      return w + 2;
    case KELP_FILE_UTF32LE:
      for (int i = 0; i < 4; ++i) w[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
      return w + 4;
    case KELP_FILE_UTF32BE:
      for (int i = 0; i < 4; ++i) w[i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
      return w + 4;
    case KELP_FILE_UTF8:
    case KELP_FILE_CODE_PAGE:
      break;
  }
  return w;
}

char* TextEncoder::PutCharacter(unsigned long code, char* w) const {
  const bool utf16 = encoding_ == KELP_FILE_UTF16LE || encoding_ == KELP_FILE_UTF16BE;
  if (utf16 && code >= 0x10000) {
    w = PutUnit(0xD800 + ((code - 0x10000) >> 10), w);
    return PutUnit(0xDC00 + ((code - 0x10000) & 0x3FF), w);
  }
  return PutUnit(code, w);
}

bool TextEncoder::EncodeWide(const unsigned char* p, size_t n, std::string* out) {
  // Written in place: a byte of UTF-8 gives at most two bytes of UTF-16 or four of
  // UTF-32, and the character cut at the end of the last piece at most four more.
  const bool utf16 = encoding_ == KELP_FILE_UTF16LE || encoding_ == KELP_FILE_UTF16BE;
  const size_t start = out->size();
  out->resize(start + (n + sizeof pending_) * (utf16 ? 2 : 4));
  char* const base = &(*out)[0];
  char* w = base + start;
  bool ok = true;
  size_t i = 0;
  // A character cut at the end of the last piece first.
  while (pendingLength_ > 0 && i < n) {
    pending_[pendingLength_++] = p[i++];
    size_t length = SequenceLength(pending_[0]);
    if (pendingLength_ < length && (pending_[pendingLength_ - 1] & 0xC0) == 0x80) continue;
    unsigned long code;
    if (pendingLength_ != length || !DecodeSequence(pending_, length, &code)) {
      ok = false;
      break;
    }
    pendingLength_ = 0;
    w = PutCharacter(code, w);
  }
  while (ok && i < n) {
    if (p[i] < 0x80) {
      w = PutUnit(p[i++], w);
      continue;
    }
    size_t length = SequenceLength(p[i]);
    if (length == 0) {
      ok = false;
    } else if (n - i < length) {
      // Cut by the end of the piece: kept, when what there is of it may still be whole.
      for (size_t k = 1; k < n - i; ++k)
        if ((p[i + k] & 0xC0) != 0x80) ok = false;
      if (ok) {
        memcpy(pending_, p + i, n - i);
        pendingLength_ = n - i;
      }
      break;
    } else {
      unsigned long code;
      ok = DecodeSequence(p + i, length, &code);
      if (ok) w = PutCharacter(code, w);
      i += length;
    }
  }
  out->resize(static_cast<size_t>(w - base));
  return ok;
}

bool TextEncoder::EncodeCodePage(const char* p, size_t n, std::string* out) {
  iconv_t cd = static_cast<iconv_t>(iconv_);
  // The bytes of a character cut at the end of the last piece go first, with enough of
  // this piece to complete it.
  std::string joined;
  if (pendingLength_ > 0) {
    joined.assign(reinterpret_cast<const char*>(pending_), pendingLength_);
    joined.append(p, n);
    p = joined.data();
    n = joined.size();
    pendingLength_ = 0;
  }
  char* in = const_cast<char*>(p);
  size_t left = n;
  while (left > 0) {
    size_t done = ConvertSome(cd, &in, &left, out);
    if (done != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno == EINVAL && left < sizeof pending_) {  // a character cut by the piece's end
      memcpy(pending_, in, left);
      pendingLength_ = left;
      return true;
    }
    // EILSEQ: not UTF-8, or a character the code page lacks. Such a character can only
    // have come from a character reference (the file's own text was in the code page),
    // so a reference is what it goes back to.
    const unsigned char* at = reinterpret_cast<const unsigned char*>(in);
    size_t length = SequenceLength(at[0]);
    unsigned long code;
    if (length == 0 || length > left || !DecodeSequence(at, length, &code)) return false;
    char reference[16];
    snprintf(reference, sizeof reference, "&#x%lX;", code);
    out->append(reference);
    in += length;
    left -= length;
  }
  return true;
}

bool TextEncoder::Encode(const char* p, size_t n, std::string* out) {
  if (!ok_) return false;
  bool ok = encoding_ == KELP_FILE_CODE_PAGE ? EncodeCodePage(p, n, out)
            : encoding_ == KELP_FILE_UTF8
                ? (out->append(p, n), true)
                : EncodeWide(reinterpret_cast<const unsigned char*>(p), n, out);
  if (!ok) ok_ = false;
  return ok;
}

const char* SavedMark(KelpFileEncoding encoding, bool hadMark) {
  switch (encoding) {
    case KELP_FILE_UTF16LE:
    case KELP_FILE_UTF16BE:
      return "\xEF\xBB\xBF";
    case KELP_FILE_UTF32LE:
    case KELP_FILE_UTF32BE:
      return hadMark ? "\xEF\xBB\xBF" : "";
    case KELP_FILE_UTF8:
    case KELP_FILE_CODE_PAGE:
      break;
  }
  return "";
}

}  // namespace kelp
