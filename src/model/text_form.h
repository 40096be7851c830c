// Text that does not arrive as UTF-8 or as single bytes: UTF-16 and UTF-32, found by
// their byte-order mark or by their first '<', and the code pages of several bytes a
// character whose trail bytes can look like markup, named by the declaration. Each is
// decoded to UTF-8 before the parse, which then reads UTF-8 whatever the declaration
// says: the parser itself only ever sees bytes where '<' and '&' are markup.
#ifndef KELP_MODEL_TEXT_FORM_H_
#define KELP_MODEL_TEXT_FORM_H_

#include <stddef.h>

#include <string>

#include "kelpdll.h"

namespace kelp {

// The form a text was found in.
struct TextForm {
  KelpFileEncoding encoding = KELP_FILE_UTF8;
  bool mark = false;
  size_t markLength = 0;  // bytes of the mark at the start of the text
  std::string codePage;   // the declared name, for KELP_FILE_CODE_PAGE
};

// The UTF-16 or UTF-32 form the first `n` bytes at `p` show, by a byte-order mark or by
// a first character that is '<' or white space in that form; KELP_FILE_UTF8 (no mark)
// when they show neither. Four bytes are enough to decide; fewer are looked at as far
// as they go.
TextForm DetectWideForm(const unsigned char* p, size_t n);

// Whether the `n` bytes at `p` (1 to 4) may still be the start of a wide form, by a mark
// or a first character: a reader that has them can stop taking bytes once this is false.
bool MayBeginWideForm(const unsigned char* p, size_t n);

// The form of the whole text `p`, `n` bytes, as a load reads it: a wide form always; a
// code page of several bytes a character named by the XML declaration when `encoding`
// leaves the choice to the text (KELP_ENCODING_UNKNOWN); otherwise UTF-8 with a mark
// when it begins with EF BB BF.
TextForm DetectTextForm(const char* p, size_t n, KelpEncoding encoding);

// The name iconv knows a code page of several bytes a character by, for a name a
// declaration may give it (any ASCII case); null when it is none of those.
const char* MultiByteCodePage(const char* name, size_t length);

// The size in bytes of one code unit of a wide form (2 or 4), 1 otherwise.
size_t CodeUnitSize(KelpFileEncoding encoding);

enum DecodeResult {
  kDecoded,       // the whole text
  kDecodeFault,   // a fault of the text: *out holds what came before it
  kDecodeNoCodec  // the code page is unknown to iconv
};

// Appends the UTF-8 form of the `n` bytes at `p`, read in `form` (its mark already
// skipped), to *out. A U+0000 character ends the text, as a NUL byte ends a UTF-8 one,
// unless `wholeText` asks for every character. May throw std::bad_alloc.
DecodeResult DecodeToUtf8(const char* p, size_t n, const TextForm& form, std::string* out,
                          bool wholeText = false);

// Decodes a text that arrives in pieces, with the same result as DecodeToUtf8 over the
// pieces joined: DecodeToUtf8 is one call of it. A character may be split anywhere
// between two pieces.
class TextDecoder {
 public:
  enum Step {
    kMore,   // took what it could; give it more input, or more room
    kEnd,    // the text ended at U+0000 (or a NUL byte of a code page): ignore the rest
    kFault,  // no character: *used stops where it begins
  };
  // The room `out` needs for any progress: the longest character in UTF-8.
  static const size_t kMinRoom = 8;

  // `form` as DetectTextForm found it (its mark skipped by the caller); U+0000 ends the
  // text unless `wholeText` asks for every character, as for DecodeToUtf8.
  explicit TextDecoder(const TextForm& form, bool wholeText = false);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // False when the code page is unknown to iconv.
  bool Usable() const;

  // Decodes from the `n` bytes at `p` into `out`, `room` bytes, setting how many of the
  // bytes it took (*used) and wrote (*written). Unless `last` says no bytes follow, the
  // bytes of a character cut at the end are not taken: the caller gives them again with
  // the next piece. With `last` they are a fault.
  Step Decode(const char* p, size_t n, bool last, char* out, size_t room, size_t* used,
              size_t* written);

 private:
  Step DecodeWide(const unsigned char* p, size_t n, bool last, char* out, size_t room, size_t* used,
                  size_t* written);
  Step DecodeCodePage(const char* p, size_t n, bool last, char* out, size_t room, size_t* used,
                      size_t* written);

  KelpFileEncoding encoding_;
  bool wholeText_;
  void* iconv_ = nullptr;  // iconv_t, for a code page
};

// Decodes one code point of a wide form from `unit` (CodeUnitSize bytes); for UTF-16 a
// surrogate comes back as itself, to be paired by the caller.
unsigned long ReadCodeUnit(const unsigned char* unit, KelpFileEncoding encoding);

// Writes `code` as UTF-8 into `out` (4 bytes of room); returns the byte count.
int PutUtf8(unsigned long code, char* out);

}  // namespace kelp

#endif  // KELP_MODEL_TEXT_FORM_H_
