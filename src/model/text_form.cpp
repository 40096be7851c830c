// UTF-16 and UTF-32 are decoded here, a unit at a time; code pages go through iconv,
// which knows their tables. A fault stops the decoding where it stands, so that the error
// names the first character that could not be read and nothing after it is guessed at.
#include "model/text_form.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

namespace kelp {

namespace {

bool IsAsciiSpace(int c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D; }

// A character that may stand first in a document: its '<', or white space before it.
bool MayStartDocument(int c) { return c == '<' || IsAsciiSpace(c); }

TextForm Form(KelpFileEncoding encoding, size_t markLength) {
  TextForm form;
  form.encoding = encoding;
  form.mark = markLength > 0;
  form.markLength = markLength;
  return form;
}

int AsciiLower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool SameName(const char* a, size_t length, const char* b) {
  if (strlen(b) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (AsciiLower(static_cast<unsigned char>(a[i])) !=
        AsciiLower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The encoding name the XML declaration at the start of `p` gives, or false. Only the
// ASCII bytes of the declaration are read, which every code page here shares.
bool DeclaredEncoding(const char* p, size_t n, const char** name, size_t* length) {
  if (n < 6 || memcmp(p, "<?xml", 5) != 0 || !IsAsciiSpace(static_cast<unsigned char>(p[5])))
    return false;
  const char* end = p + n;
  for (const char* q = p + 5; q + 1 < end && !(q[0] == '?' && q[1] == '>'); ++q) {
    if (static_cast<size_t>(end - q) < 8 || memcmp(q, "encoding", 8) != 0) continue;
    if (!IsAsciiSpace(static_cast<unsigned char>(q[-1]))) continue;
    const char* r = q + 8;
    while (r < end && IsAsciiSpace(static_cast<unsigned char>(*r))) ++r;
    if (r == end || *r != '=') continue;
    ++r;
    while (r < end && IsAsciiSpace(static_cast<unsigned char>(*r))) ++r;
    if (r == end || (*r != '"' && *r != '\'')) return false;
    const char quote = *r++;
    const char* close = static_cast<const char*>(memchr(r, quote, static_cast<size_t>(end - r)));
    if (!close) return false;
    *name = r;
    *length = static_cast<size_t>(close - r);
    return true;
  }
  return false;
}

}  // namespace

bool MayBeginWideForm(const unsigned char* p, size_t n) {
  // The starts DetectWideForm knows; 'S' stands for '<' or white space.
  struct Start {
    const char* bytes;
    size_t length;
  };
  static const Start kStarts[] = {
      {"\xFE\xFF", 2}, {"\xFF\xFE\x00\x00", 4}, {"\x00\x00\xFE\xFF", 4}, {"\x00\x00\x00S", 4},
      {"\x00S", 2},    {"S\x00\x00\x00", 4}};
  for (const Start& start : kStarts) {
    if (n > start.length) continue;
    bool match = true;
    for (size_t i = 0; i < n && match; ++i) {
      unsigned char want = static_cast<unsigned char>(start.bytes[i]);
      match = want == 'S' ? MayStartDocument(p[i]) : p[i] == want;
    }
    if (match) return true;
  }
  return false;
}

TextForm DetectWideForm(const unsigned char* p, size_t n) {
  if (n >= 4 && p[0] == 0x00 && p[1] == 0x00 && p[2] == 0xFE && p[3] == 0xFF)
    return Form(KELP_FILE_UTF32BE, 4);
  if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0x00 && p[3] == 0x00)
    return Form(KELP_FILE_UTF32LE, 4);
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return Form(KELP_FILE_UTF16BE, 2);
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return Form(KELP_FILE_UTF16LE, 2);
  if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && MayStartDocument(p[3]))
    return Form(KELP_FILE_UTF32BE, 0);
  if (n >= 4 && MayStartDocument(p[0]) && p[1] == 0 && p[2] == 0 && p[3] == 0)
    return Form(KELP_FILE_UTF32LE, 0);
  if (n >= 2 && p[0] == 0 && MayStartDocument(p[1])) return Form(KELP_FILE_UTF16BE, 0);
  if (n >= 2 && MayStartDocument(p[0]) && p[1] == 0) return Form(KELP_FILE_UTF16LE, 0);
  return TextForm();
}

TextForm DetectTextForm(const char* p, size_t n, KelpEncoding encoding) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
  TextForm form = DetectWideForm(bytes, n);
  if (form.encoding != KELP_FILE_UTF8) return form;
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    form.mark = true;  // left in the text: the parse reads it
    return form;
  }
  const char* name;
  size_t length;
  if (encoding == KELP_ENCODING_UNKNOWN && DeclaredEncoding(p, n, &name, &length) &&
      MultiByteCodePage(name, length)) {
    form.encoding = KELP_FILE_CODE_PAGE;
    form.codePage.assign(name, length);
  }
  return form;
}

const char* MultiByteCodePage(const char* name, size_t length) {
  struct Alias {
    const char* name;
    const char* codec;
  };
  static const Alias kAliases[] = {
      {"shift_jis", "SHIFT_JIS"}, {"shift-jis", "SHIFT_JIS"},
      {"sjis", "SHIFT_JIS"},      {"x-sjis", "SHIFT_JIS"},
      {"ms_kanji", "SHIFT_JIS"},  {"csshiftjis", "SHIFT_JIS"},
      {"windows-31j", "CP932"},   {"cp932", "CP932"},
      {"ms932", "CP932"},         {"big5", "BIG5"},
      {"csbig5", "BIG5"},         {"big5-hkscs", "BIG5-HKSCS"},
      {"cp950", "CP950"},         {"gbk", "GBK"},
      {"cp936", "GBK"},           {"windows-936", "GBK"},
      {"gb18030", "GB18030"},
  };
  for (const Alias& alias : kAliases)
    if (SameName(name, length, alias.name)) return alias.codec;
  return nullptr;
}

size_t CodeUnitSize(KelpFileEncoding encoding) {
  switch (encoding) {
    case KELP_FILE_UTF16LE:
    case KELP_FILE_UTF16BE:
      return 2;
    case KELP_FILE_UTF32LE:
    case KELP_FILE_UTF32BE:
      return 4;
    case KELP_FILE_UTF8:
    case KELP_FILE_CODE_PAGE:
      break;
  }
  return 1;
}

unsigned long ReadCodeUnit(const unsigned char* u, KelpFileEncoding encoding) {
  switch (encoding) {
    case KELP_FILE_UTF16LE:
      return u[0] | (static_cast<unsigned long>(u[1]) << 8);
    case KELP_FILE_UTF16BE:
      return u[1] | (static_cast<unsigned long>(u[0]) << 8);
    case KELP_FILE_UTF32LE:
      return u[0] | (static_cast<unsigned long>(u[1]) << 8) |
             (static_cast<unsigned long>(u[2]) << 16) | (static_cast<unsigned long>(u[3]) << 24);
    case KELP_FILE_UTF32BE:
      return u[3] | (static_cast<unsigned long>(u[2]) << 8) |
             (static_cast<unsigned long>(u[1]) << 16) | (static_cast<unsigned long>(u[0]) << 24);
    case KELP_FILE_UTF8:
    case KELP_FILE_CODE_PAGE:
      break;
  }
  return u[0];
}

int PutUtf8(unsigned long code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

TextDecoder::TextDecoder(const TextForm& form, bool wholeText)
    : encoding_(form.encoding), wholeText_(wholeText) {
  if (encoding_ != KELP_FILE_CODE_PAGE) return;
  const char* codec = MultiByteCodePage(form.codePage.data(), form.codePage.size());
  iconv_t cd = iconv_open("UTF-8", codec ? codec : form.codePage.c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_ = cd;
}

TextDecoder::~TextDecoder() {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

bool TextDecoder::Usable() const { return encoding_ != KELP_FILE_CODE_PAGE || iconv_; }

TextDecoder::Step TextDecoder::Decode(const char* p, size_t n, bool last, char* out, size_t room,
                                      size_t* used, size_t* written) {
  if (encoding_ == KELP_FILE_CODE_PAGE) return DecodeCodePage(p, n, last, out, room, used, written);
  if (CodeUnitSize(encoding_) > 1)
    return DecodeWide(reinterpret_cast<const unsigned char*>(p), n, last, out, room, used, written);
  size_t take = n < room ? n : room;
  memcpy(out, p, take);
  *used = *written = take;
  return kMore;
}

TextDecoder::Step TextDecoder::DecodeWide(const unsigned char* p, size_t n, bool last, char* out,
                                          size_t room, size_t* used, size_t* written) {
  const size_t unit = CodeUnitSize(encoding_);
  const bool utf16 = unit == 2;
  char* w = out;
  char* const stop = out + room;  // each character needs at most four bytes of it
  Step step = kMore;
  size_t i = 0;
  for (; i + unit <= n && stop - w >= 4; i += unit) {
    unsigned long code = ReadCodeUnit(p + i, encoding_);
    if (code < 0x80) {
      if (code == 0 && !wholeText_) {  // the text ends at U+0000, as at a NUL byte
        step = kEnd;
        break;
      }
      *w++ = static_cast<char>(code);
      continue;
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      // A UTF-16 high surrogate takes the low one that follows; anything else unpaired
      // (and any surrogate value in UTF-32) cannot be a character.
      unsigned long low = 0;
      if (utf16 && code < 0xDC00) {
        if (i + 2 * unit <= n)
          low = ReadCodeUnit(p + i + unit, encoding_);
        else if (!last)
          break;  // its low half comes with the next piece
      }
      if (low < 0xDC00 || low > 0xDFFF) {
        step = kFault;
        break;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += unit;
    } else if (code > 0x10FFFF) {
      step = kFault;
      break;
    }
    w += PutUtf8(code, w);
  }
  // A last unit cut short: an odd byte of UTF-16, one to three bytes of UTF-32.
  if (step == kMore && last && i + unit > n && i != n) step = kFault;
  *used = i;
  *written = static_cast<size_t>(w - out);
  return step;
}

TextDecoder::Step TextDecoder::DecodeCodePage(const char* p, size_t n, bool last, char* out,
                                              size_t room, size_t* used, size_t* written) {
  // A NUL byte ends the text here as in UTF-8: no code page here uses it in a character.
  const char* nul = wholeText_ ? nullptr : static_cast<const char*>(memchr(p, '\0', n));
  size_t length = nul ? static_cast<size_t>(nul - p) : n;
  char* in = const_cast<char*>(p);
  size_t left = length;
  char* to = out;
  size_t space = room;
  size_t done = iconv(static_cast<iconv_t>(iconv_), &in, &left, &to, &space);
  int stop = errno;
  *used = length - left;
  *written = room - space;
  if (done != static_cast<size_t>(-1)) return nul ? kEnd : kMore;
  if (stop == E2BIG) return kMore;
  // EINVAL: the piece ends inside a character, which the next one may complete unless
  // the text ends here; EILSEQ: no character.
  if (stop == EINVAL && !last && !nul) return kMore;
  return kFault;
}

DecodeResult DecodeToUtf8(const char* p, size_t n, const TextForm& form, std::string* out,
                          bool wholeText) {
  if (CodeUnitSize(form.encoding) == 1 && form.encoding != KELP_FILE_CODE_PAGE) {
    out->append(p, n);
    return kDecoded;
  }
  TextDecoder decoder(form, wholeText);
  if (!decoder.Usable()) return kDecodeNoCodec;
  TextDecoder::Step step = TextDecoder::kMore;
  if (form.encoding != KELP_FILE_CODE_PAGE) {
    // Written in place, with room for the most each unit can give: three bytes for one
    // of UTF-16 (a pair of four bytes gives four), four for one of UTF-32.
    const size_t unit = CodeUnitSize(form.encoding);
    const size_t start = out->size();
    out->resize(start + n / unit * (unit == 4 ? 4 : 3) + 4);
    size_t used = 0, written = 0;
    step = decoder.Decode(p, n, true, &(*out)[start], out->size() - start, &used, &written);
    out->resize(start + written);
  } else {
    char chunk[8192];
    while (step == TextDecoder::kMore && n > 0) {
      size_t used = 0, written = 0;
      step = decoder.Decode(p, n, true, chunk, sizeof chunk, &used, &written);
      out->append(chunk, written);
      p += used;
      n -= used;
    }
  }
  return step == TextDecoder::kFault ? kDecodeFault : kDecoded;
}

}  // namespace kelp
