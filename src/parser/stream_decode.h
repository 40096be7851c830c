// Stream input of a document in UTF-16, UTF-32 or a code page of several bytes a
// character: the stream's first bytes are looked at for a byte-order mark or a first
// '<' of a wide form, or for a declaration that names such a code page, and when they
// show one the document is streamed through a reader that hands the node readers UTF-8,
// a character at a time, so that the caller's stream is left just after the last
// character read.
#ifndef KELP_PARSER_STREAM_DECODE_H_
#define KELP_PARSER_STREAM_DECODE_H_

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "kelpdll.h"
#include "model/text_form.h"

namespace kelp {

// Decodes one wide form, or a code page through iconv, from `source` into UTF-8, one
// character per refill. The bytes already taken from the source while the form was being
// found come first.
class DecodingStreamBuf : public std::streambuf {
 public:
  // `codePage` names the code page for KELP_FILE_CODE_PAGE.
  DecodingStreamBuf(std::streambuf* source, KelpFileEncoding encoding, const std::string& taken,
                    const std::string& codePage = std::string());
  ~DecodingStreamBuf() override;
  DecodingStreamBuf(const DecodingStreamBuf&) = delete;
  DecodingStreamBuf& operator=(const DecodingStreamBuf&) = delete;

  // False when the code page is unknown to iconv.
  bool Usable() const { return encoding_ != KELP_FILE_CODE_PAGE || iconv_; }

  // A unit that is no character was met; the reader saw the end of the input there.
  bool Faulted() const { return faulted_; }

 protected:
  int_type underflow() override;

 private:
  // The next byte of the source, the taken ones first; EOF at its end.
  int NextByte();
  // Reads one code unit into *code; false at a clean end (no byte of it).
  bool NextUnit(unsigned long* code, bool* cut);
  // Decodes the next character of the code page into out_; its length, 0 at a clean
  // end, -1 at a fault.
  int NextCodePageCharacter();

  std::streambuf* source_;
  KelpFileEncoding encoding_;
  std::string taken_;
  size_t takenAt_ = 0;
  char out_[8];
  void* iconv_ = nullptr;  // iconv_t, for a code page
  bool faulted_ = false;
  bool ended_ = false;
};

// One stream read into a node: finds the form (for a document), and gives the node
// readers the stream to read from.
class StreamDecoding {
 public:
  // Looks at the first bytes of `in` when `doc` is not null, records the form found on
  // it, and sets up the decoding when it is a wide one. May throw std::bad_alloc.
  void Begin(std::istream& in, KelpDocument* doc);
  // The stream the node readers read: `in` itself, or the decoding one.
  std::istream* Stream(std::istream& in) { return decoded_ ? decoded_.get() : &in; }
  // Hands the end-of-stream and failure state of the decoding stream back to `in`, and
  // records a UTF-8 mark that the collected text `tag` begins with.
  void End(std::istream& in, const std::string& tag);
  // The encoding the collected text is parsed in.
  KelpEncoding ParseEncoding() const { return wide_ ? KELP_ENCODING_UTF8 : KELP_ENCODING_UNKNOWN; }
  // Whether the decoding met a fault; the text before it is what was collected.
  bool Faulted() const { return buf_ && buf_->Faulted(); }

 private:
  // Looks for a declaration that names a code page of several bytes a character and
  // sets up its decoding; otherwise gives every byte it looked at back (or, where the
  // stream cannot take them, hands them on from a reader of their own).
  void BeginCodePage(std::streambuf* source, KelpDocument* doc);

  // The longest declaration looked into; one longer is read as it comes.
  static const size_t kMaxDeclaration = 1024;

  std::unique_ptr<DecodingStreamBuf> buf_;
  std::unique_ptr<std::istream> decoded_;
  KelpDocument* doc_ = nullptr;
  bool wide_ = false;
};

}  // namespace kelp

#endif  // KELP_PARSER_STREAM_DECODE_H_
