// The text is parsed straight from the buffer it was read and folded in, so at its peak
// a load holds the file once plus the tree being built from it. Text in UTF-16, UTF-32
// or a code page of several bytes a character is first decoded into a UTF-8 copy, which
// is then folded and parsed as UTF-8.
#include "files/load_text.h"

#include <new>
#include <string>

#include "files/normalize.h"
#include "model/error.h"
#include "model/text_form.h"

namespace kelp {

namespace {

bool ParseText(KelpDocument* doc, char* text, size_t length, KelpEncoding encoding) {
  NormalizeLineEnds(text, length);
  // A parse that fails always records why, so the error state is the verdict.
  doc->Parse(text, 0, encoding);
  return !doc->Error();
}

bool ParseDecoded(KelpDocument* doc, char* raw, size_t length, const TextForm& form,
                  KelpEncoding encoding) {
  std::string decoded;
  DecodeResult result =
      DecodeToUtf8(raw + form.markLength, length - form.markLength, form, &decoded);
  if (result == kDecodeNoCodec) {
    // A C library without the code page's table: the bytes are read as they are, as
    // for any code page of one byte a character.
    doc->SetFileEncoding(KELP_FILE_UTF8, false);
    return ParseText(doc, raw, length, encoding);
  }
  decoded.resize(NormalizeLineEnds(&decoded[0], decoded.size()));
  if (result == kDecodeFault) {
    RecordEncodingFault(doc, decoded);
    return false;
  }
  return ParseText(doc, &decoded[0], decoded.size(), KELP_ENCODING_UTF8);
}

}  // namespace

bool ParseLoadedText(KelpDocument* doc, char* buf, size_t length, KelpEncoding encoding) {
  buf[length] = '\0';
  try {
    TextForm form = DetectTextForm(buf, length, encoding);
    if (!doc->SetFileEncoding(form.encoding, form.mark, form.codePage.c_str()))
      throw std::bad_alloc();
    if (form.encoding == KELP_FILE_UTF8) return ParseText(doc, buf, length, encoding);
    return ParseDecoded(doc, buf, length, form, encoding);
  } catch (const std::bad_alloc&) {
    // Only the form and the decoded copy are made here; the parse catches its own.
    kelp::RecordError(doc, KELP_ERROR_OUT_OF_MEMORY);
    return false;
  }
}

}  // namespace kelp
