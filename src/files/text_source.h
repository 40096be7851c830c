// The text a reader parses, read from a byte source in chunks: what a load hands the
// parser, made as the bytes come. Its form is found as a load finds it (a byte-order
// mark, a first '<' in UTF-16 or UTF-32, a declaration naming a code page of several
// bytes a character), it is decoded to UTF-8, its line ends are folded, and it ends at
// its first NUL (U+0000), all exactly as a load's whole buffer would be.
#ifndef KELP_FILES_TEXT_SOURCE_H_
#define KELP_FILES_TEXT_SOURCE_H_

#include <stddef.h>

#include <memory>

#include "files/byte_source.h"
#include "files/normalize.h"
#include "kelpdll.h"
#include "model/text_form.h"

namespace kelp {

class TextSource : public ByteSource {
 public:
  // `inner` read as a load given `encoding` reads its file. Use MakeTextSource.
  TextSource(std::unique_ptr<ByteSource> inner, KelpEncoding encoding,
             std::unique_ptr<char[]> buffer);
  ~TextSource() override;

  // Reads the first bytes and finds the form; Read does this first when it was not
  // called. False when the input failed before it could be found (Fault() says why).
  bool Begin();

  // The form found, as a load records it (KelpDocument::SetFileEncoding with its
  // encoding, mark and codePage): a code page the C library cannot decode reads as UTF-8
  // without a mark, as a load reads it. Valid after Begin.
  const TextForm& Form() const { return form_; }

  // The encoding to parse this text in, as a load passes it to KelpDocument::Parse:
  // UTF-8 for a text this decoded (its mark is not in the text then), the one it was
  // given otherwise. When that is KELP_ENCODING_UNKNOWN and Form() is UTF-8 with a mark,
  // the text begins with the mark's three bytes, as a loaded buffer does, and the parse
  // settles on UTF-8 there. Valid after Begin.
  KelpEncoding ParseEncoding() const;

  // Whether the encoding is known before anything is parsed: decoded text, an encoding
  // given by the caller, or a UTF-8 byte-order mark at the start. Otherwise the first
  // declaration settles it, as in KelpDocument::Parse. Valid after Begin.
  bool EncodingSettled() const;

  // The UTF-8 text, up to `size` bytes: `size` unless the text ends or fails. Bytes that
  // are no character end it with KELP_ERROR_ENCODING after everything before them has
  // been given (a load records the error at the end of that text); the input's own
  // faults come through as they are.
  size_t Read(char* out, size_t size) override;

 private:
  // Reads from `inner_` into the buffer after what it holds; false at the input's end.
  bool Fill();
  // Decodes into `out` (at least TextDecoder::kMinRoom bytes); the count.
  size_t DecodeInto(char* out, size_t size);
  // Unfolded UTF-8 into `out`, up to `size` bytes; 0 at the end or on a fault.
  size_t Produce(char* out, size_t size);
  // After the text ended at a NUL: reads the input to its end, so that a fault of it
  // further on is still reported, as a load that reads the whole file reports it.
  void Drain();
  void End(int fault);

  std::unique_ptr<ByteSource> inner_;
  KelpEncoding encoding_;
  std::unique_ptr<char[]> buffer_;  // bytes read ahead: the start, or input to decode
  size_t at_ = 0;                   // next unread byte of the buffer
  size_t have_ = 0;                 // bytes in the buffer
  bool innerEnded_ = false;
  int innerFault_ = 0;      // the input's own, once it ended
  bool textEnded_ = false;  // at a NUL (U+0000): what follows is not text
  bool begun_ = false;
  bool ended_ = false;
  int pendingFault_ = 0;  // reported once the text before it has been read
  TextForm form_;
  std::unique_ptr<TextDecoder> decoder_;  // for a text that is not UTF-8
  LineEndFolder folder_;
  char small_[TextDecoder::kMinRoom] = {};  // decoded bytes for a caller's chunk smaller than that
  size_t smallAt_ = 0;
  size_t smallHave_ = 0;
};

// Null when memory ran out.
std::unique_ptr<TextSource> MakeTextSource(std::unique_ptr<ByteSource> inner,
                                           KelpEncoding encoding);

}  // namespace kelp

#endif  // KELP_FILES_TEXT_SOURCE_H_
