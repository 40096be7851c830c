// Writing UTF-8 text in another form: UTF-16, UTF-32 or a code page of several bytes a
// character, the forms a document may have been read in. The writers lay their text out
// in UTF-8; a save of such a document turns it back into the form it came in.
#ifndef KELP_MODEL_TEXT_ENCODE_H_
#define KELP_MODEL_TEXT_ENCODE_H_

#include <stddef.h>

#include <string>

#include "kelpdll.h"

namespace kelp {

// Encodes UTF-8 piece by piece; a character cut between two pieces waits for the rest.
class TextEncoder {
 public:
  // `codePage` names the code page for KELP_FILE_CODE_PAGE.
  TextEncoder(KelpFileEncoding encoding, const char* codePage);
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  // Appends the encoded form of the `n` bytes at `p` to *out; a character the code page
  // lacks becomes a hexadecimal character reference, as it was read. False from the
  // first bytes that are no UTF-8 character (a surrogate's bytes among them), or when the
  // code page is unknown to iconv; nothing more is encoded then. May throw
  // std::bad_alloc.
  bool Encode(const char* p, size_t n, std::string* out);
  // False when the text ended inside a character, or an Encode failed.
  bool Finish() const { return ok_ && pendingLength_ == 0; }

 private:
  bool EncodeWide(const unsigned char* p, size_t n, std::string* out);
  bool EncodeCodePage(const char* p, size_t n, std::string* out);
  // Write one unit, or one character (a UTF-16 pair for one past 0xFFFF), at `w`;
  // return the position after it.
  char* PutUnit(unsigned long value, char* w) const;
  char* PutCharacter(unsigned long code, char* w) const;

  KelpFileEncoding encoding_;
  void* iconv_ = nullptr;  // iconv_t for a code page
  unsigned char pending_[4];
  size_t pendingLength_ = 0;
  bool ok_ = true;
};

// The byte-order mark that a save writes before text in `encoding` (UTF-16 always,
// UTF-32 when the file had one), as the UTF-8 of U+FEFF for the encoder to turn into
// the form's own bytes; empty when there is none. UTF-8 marks are the document's
// UseBom() affair.
const char* SavedMark(KelpFileEncoding encoding, bool hadMark);

}  // namespace kelp

#endif  // KELP_MODEL_TEXT_ENCODE_H_
