// The form is found with the stream buffer's own single-byte operations: the first
// bytes are taken only as long as they may begin a wide form and are given back when
// they turn out not to, so a stream in UTF-8 is read exactly as before.
#include "parser/stream_decode.h"

#include <errno.h>
#include <iconv.h>

namespace kelp {

DecodingStreamBuf::DecodingStreamBuf(std::streambuf* source, KelpFileEncoding encoding,
                                     const std::string& taken, const std::string& codePage)
    : source_(source), encoding_(encoding), taken_(taken) {
  setg(out_, out_, out_);
  if (encoding != KELP_FILE_CODE_PAGE) return;
  const char* codec = MultiByteCodePage(codePage.data(), codePage.size());
  iconv_t cd = iconv_open("UTF-8", codec ? codec : codePage.c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_ = cd;
}

DecodingStreamBuf::~DecodingStreamBuf() {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

int DecodingStreamBuf::NextCodePageCharacter() {
  // A byte at a time until iconv has a whole character: no code page here takes more
  // than four.
  char in[4];
  size_t have = 0;
  for (;;) {
    int c = NextByte();
    if (c < 0) return have ? -1 : 0;
    in[have++] = static_cast<char>(c);
    char* from = in;
    size_t left = have;
    char* to = out_;
    size_t room = sizeof out_;
    if (iconv(static_cast<iconv_t>(iconv_), &from, &left, &to, &room) != static_cast<size_t>(-1))
      return static_cast<int>(to - out_);
    if (errno != EINVAL || have == sizeof in) return -1;  // EILSEQ: no character
  }
}

int DecodingStreamBuf::NextByte() {
  if (takenAt_ < taken_.size()) return static_cast<unsigned char>(taken_[takenAt_++]);
  int c = source_->sbumpc();
  return c == std::char_traits<char>::eof() ? -1 : c;
}

bool DecodingStreamBuf::NextUnit(unsigned long* code, bool* cut) {
  unsigned char unit[4];
  const size_t size = CodeUnitSize(encoding_);
  for (size_t i = 0; i < size; ++i) {
    int c = NextByte();
    if (c < 0) {
      *cut = i > 0;
      return false;
    }
    unit[i] = static_cast<unsigned char>(c);
  }
  *code = ReadCodeUnit(unit, encoding_);
  return true;
}

DecodingStreamBuf::int_type DecodingStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_ || faulted_) return traits_type::eof();
  if (encoding_ == KELP_FILE_CODE_PAGE) {
    int n = NextCodePageCharacter();
    if (n <= 0) {
      (n < 0 ? faulted_ : ended_) = true;
      return traits_type::eof();
    }
    setg(out_, out_, out_ + n);
    return traits_type::to_int_type(*gptr());
  }
  unsigned long code = 0;
  bool cut = false;
  bool fault = false;
  if (!NextUnit(&code, &cut)) {
    fault = cut;
    if (!fault) {
      ended_ = true;
      return traits_type::eof();
    }
  } else if (CodeUnitSize(encoding_) == 1) {
    // Bytes taken while looking for a wide form that turned out not to be one.
  } else if (code >= 0xD800 && code <= 0xDFFF) {
    unsigned long low = 0;
    fault = CodeUnitSize(encoding_) != 2 || code >= 0xDC00 || !NextUnit(&low, &cut) ||
            low < 0xDC00 || low > 0xDFFF;
    if (!fault) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  } else if (code > 0x10FFFF) {
    fault = true;
  }
  if (fault) {
    faulted_ = true;
    return traits_type::eof();
  }
  int n = 1;
  if (CodeUnitSize(encoding_) == 1)
    out_[0] = static_cast<char>(code);
  else
    n = PutUtf8(code, out_);
  setg(out_, out_, out_ + n);
  return traits_type::to_int_type(*gptr());
}

void StreamDecoding::Begin(std::istream& in, KelpDocument* doc) {
  if (!doc) return;
  doc_ = doc;
  doc->SetFileEncoding(KELP_FILE_UTF8, false);
  std::streambuf* source = in.rdbuf();
  if (!source || !in.good()) return;
  const int eof = std::char_traits<char>::eof();
  // A byte is taken only while the bytes so far may still begin a wide form, so the
  // first byte of a text in UTF-8 is at most looked at.
  unsigned char start[4];
  size_t taken = 0;
  while (taken < sizeof start) {
    int c = source->sgetc();
    if (c == eof) break;
    start[taken] = static_cast<unsigned char>(c);
    if (!MayBeginWideForm(start, taken + 1)) break;
    source->sbumpc();
    ++taken;
  }
  TextForm form = DetectWideForm(start, taken);
  if (form.encoding == KELP_FILE_UTF8) {
    // Given back, last first, for the node readers to read as they always have (or to
    // find a declaration that names a code page).
    while (taken > 0 && source->sputbackc(static_cast<char>(start[taken - 1])) != eof) --taken;
    if (taken == 0) {
      BeginCodePage(source, doc);
      return;
    }
    // A stream that cannot take a byte back: the rest is handed on from here.
  }
  doc->SetFileEncoding(form.encoding, form.mark);
  wide_ = form.encoding != KELP_FILE_UTF8;
  std::string rest(reinterpret_cast<const char*>(start) + form.markLength, taken - form.markLength);
  buf_.reset(new DecodingStreamBuf(source, form.encoding, rest));
  decoded_.reset(new std::istream(buf_.get()));
}

void StreamDecoding::BeginCodePage(std::streambuf* source, KelpDocument* doc) {
  // Only a declaration can name the code page: take "<?xml" and white space while they
  // come, then the declaration up to its '>', which the document reader would read
  // whole anyway.
  const int eof = std::char_traits<char>::eof();
  static const char kStart[] = "<?xml";
  std::string taken;
  for (size_t i = 0; i < 6; ++i) {
    int c = source->sgetc();
    bool match = i < 5 ? c == static_cast<unsigned char>(kStart[i])
                       : c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!match) break;
    taken.push_back(static_cast<char>(source->sbumpc()));
  }
  if (taken.size() == 6) {
    for (size_t i = 0; i < kMaxDeclaration; ++i) {
      int c = source->sbumpc();
      if (c == eof) break;
      taken.push_back(static_cast<char>(c));
      if (c == '>') break;
    }
  }
  TextForm form = taken.size() > 6
                      ? DetectTextForm(taken.data(), taken.size(), KELP_ENCODING_UNKNOWN)
                      : TextForm();
  if (form.encoding == KELP_FILE_CODE_PAGE) {
    std::unique_ptr<DecodingStreamBuf> buf(
        new DecodingStreamBuf(source, KELP_FILE_CODE_PAGE, taken, form.codePage));
    if (buf->Usable()) {
      doc->SetFileEncoding(KELP_FILE_CODE_PAGE, false, form.codePage.c_str());
      wide_ = true;
      buf_ = std::move(buf);
      decoded_.reset(new std::istream(buf_.get()));
      return;
    }
  }
  // Not a code page that needs decoding: the bytes go back, last first, or when the
  // stream cannot take them back they are handed on from a reader of their own.
  size_t left = taken.size();
  while (left > 0 && source->sputbackc(taken[left - 1]) != eof) --left;
  if (left == 0) return;
  buf_.reset(new DecodingStreamBuf(source, KELP_FILE_UTF8, taken.substr(0, left)));
  decoded_.reset(new std::istream(buf_.get()));
}

void StreamDecoding::End(std::istream& in, const std::string& tag) {
  if (doc_ && !wide_ && tag.compare(0, 3, "\xEF\xBB\xBF") == 0)
    doc_->SetFileEncoding(KELP_FILE_UTF8, true);
  if (!decoded_) return;
  if (Faulted())
    in.setstate(std::ios::failbit);
  else
    in.setstate(decoded_->rdstate());
}

}  // namespace kelp
