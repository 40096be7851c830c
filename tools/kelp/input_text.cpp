#include "input_text.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "files/normalize.h"
#include "input.h"
#include "progress.h"

namespace kelp_tool {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

// What a diagnostic keeps of the text before the clean point: enough to quote the
// start of the line a fault lies on.
const size_t kKeepBeforeMark = 512;

const int kTabSize = 4;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The position just past the `n` bytes at `p` (line ends folded to LF), from `at`.
TextPosition Advance(TextPosition at, const char* p, size_t n) {
  const char* end = p + n;
  const char* line = p;
  for (const char* lf; (lf = static_cast<const char*>(memchr(line, '\n', end - line)));) {
    ++at.row;
    at.col = 1;
    line = lf + 1;
  }
  int col = at.col - 1;
  for (const char* c = line; c < end; ++c) {
    if (*c == '\t')
      col = (col / kTabSize + 1) * kTabSize;
    else if (!IsContinuation(*c))
      ++col;
  }
  at.col = col + 1;
  return at;
}

}  // namespace

InputText::~InputText() {
  EndTap();
  if (gz_) gzclose(gz_);
}

bool InputText::Open(const std::string& name, const std::string& display, size_t limit,
                     bool progress, std::string* reason) {
  display_ = display;
  limit_ = limit;
  progress_ = progress;
  gz_ = OpenInput(name, &stored_size_, reason);
  if (!gz_) return false;
  gzbuffer(gz_, 128u << 10);
  if (progress_) Progress::Tool().BeginInput(display_, stored_size_);
  return true;
}

void InputText::SetFault(Fault fault, const std::string& reason) {
  if (fault_ == kNoFault) {
    fault_ = fault;
    reason_ = reason;
  }
  eof_ = true;
  EndTap();
}

void InputText::EndTap() {
  if (tap_ && !tap_ended_) {
    tap_ended_ = true;
    tap_(nullptr, 0);
  }
}

bool InputText::ReadRaw() {
  raw_.clear();
  if (eof_) return false;
  size_t want = kChunk;
  if (limit_ && limit_ - std::min<uint64_t>(limit_, text_size_) < want)
    want = static_cast<size_t>(limit_ - std::min<uint64_t>(limit_, text_size_)) + 1;
  raw_.resize(want);
  int n = gzread(gz_, &raw_[0], static_cast<unsigned>(want));
  if (text_size_ == 0) compressed_ = gzdirect(gz_) == 0;
  if (n < 0) {
    int errnum = Z_OK;
    const char* message = gzerror(gz_, &errnum);
    if (errnum == Z_DATA_ERROR) {
      SetFault(kDamaged);
    } else if (errnum == Z_ERRNO) {
      SetFault(kReadError, strerror(errno));
    } else {
      // zlib puts "<fd:N>: " before its messages; ours carry the name already.
      std::string text = message ? message : "read error";
      size_t colon = text.find(">: ");
      if (text.compare(0, 4, "<fd:") == 0 && colon != std::string::npos) text.erase(0, colon + 3);
      SetFault(kReadError, text);
    }
    raw_.clear();
    return false;
  }
  raw_.resize(static_cast<size_t>(n));
  text_size_ += static_cast<uint64_t>(n);
  if (limit_ && text_size_ > limit_) {
    SetFault(kTooLarge);
    raw_.clear();
    return false;
  }
  if (n == 0) {
    eof_ = true;
    // A cut gzip stream ends the data without a read error; say so.
    int errnum = Z_OK;
    gzerror(gz_, &errnum);
    if (errnum == Z_BUF_ERROR) SetFault(kDamaged);
    EndTap();
    return false;
  }
  if (tap_) tap_(raw_.data(), raw_.size());
  if (progress_) {
    Progress::Tool().Advance(stored_size_ ? static_cast<uint64_t>(gzoffset(gz_)) : text_size_,
                             text_size_);
  }
  return true;
}

void InputText::Append(const char* p, size_t n) {
  if (ended_) return;
  // The text ends at a NUL byte, as the library's loads end it.
  if (const void* nul = memchr(p, 0, n)) {
    n = static_cast<size_t>(static_cast<const char*>(nul) - p);
    ended_ = true;
  }
  if (pending_cr_ && n > 0 && *p == '\n') ++p, --n;
  pending_cr_ = false;
  if (!memchr(p, '\r', n)) {
    window_.append(p, n);
    return;
  }
  for (const char* end = p + n; p < end;) {
    const char* cr = static_cast<const char*>(memchr(p, '\r', static_cast<size_t>(end - p)));
    if (!cr) {
      window_.append(p, static_cast<size_t>(end - p));
      break;
    }
    window_.append(p, static_cast<size_t>(cr - p));
    window_ += '\n';
    p = cr + 1;
    if (p == end)
      pending_cr_ = true;
    else if (*p == '\n')
      ++p;
  }
}

void InputText::Take(const char* p, size_t n, bool last) {
  if (!decoder_) {
    Append(p, n);
    return;
  }
  undecoded_.append(p, n);
  // UTF-8 takes at most three bytes for two of UTF-16, and no more than a code page's
  // character takes (but for one byte: three at most).
  std::string out(undecoded_.size() * 3 + kelp::TextDecoder::kMinRoom, '\0');
  size_t at = 0;
  for (;;) {
    size_t used = 0, written = 0;
    kelp::TextDecoder::Step step = decoder_->Decode(undecoded_.data() + at, undecoded_.size() - at,
                                                    last, &out[0], out.size(), &used, &written);
    Append(out.data(), written);
    at += used;
    if (step == kelp::TextDecoder::kEnd) {
      ended_ = true;  // a U+0000 ends the text, as it ends a decoded load
      break;
    }
    if (step == kelp::TextDecoder::kFault) {
      SetFault(kEncoding);
      break;
    }
    if ((used == 0 && written == 0) || at == undecoded_.size()) break;
  }
  undecoded_.erase(0, at);
}

void InputText::Start(KelpEncoding encoding) {
  try {
    ReadRaw();
    form_ = kelp::DetectTextForm(raw_.data(), raw_.size(), encoding);
    if (form_.encoding == KELP_FILE_UTF8) {
      form_.mark = raw_.compare(0, 3, kBom) == 0;
      Append(raw_.data(), raw_.size());
      return;
    }
    decoder_.reset(new kelp::TextDecoder(form_));
    if (!decoder_->Usable()) {
      decoder_.reset();
      form_ = kelp::TextForm();  // read as a code page of one byte a character
      form_.mark = raw_.compare(0, 3, kBom) == 0;
      Append(raw_.data(), raw_.size());
      return;
    }
    // Served as UTF-8, whatever the declaration names.
    decoded_ = true;
    size_t mark = std::min(form_.markLength, raw_.size());
    Take(raw_.data() + mark, raw_.size() - mark, eof_);
  } catch (const std::bad_alloc&) {
    SetFault(kOutOfMemory);
    window_.clear();
  }
}

void InputText::Drop(size_t n) {
  if (window_base_ == 0 && window_start_.row == 1 && window_start_.col == 1 &&
      window_.compare(0, 3, kBom) == 0 && !decoded_) {
    // The byte-order mark takes no column.
    window_start_ = Advance(window_start_, window_.data() + 3, n - 3);
  } else {
    window_start_ = Advance(window_start_, window_.data(), n);
  }
  window_.erase(0, n);
  window_base_ += n;
  served_ -= n;
  given_ -= n;
  mark_ -= n;
}

TextPosition InputText::PositionAt(uint64_t offset) const {
  if (offset < window_base_ || offset - window_base_ > window_.size()) return TextPosition{0, 0};
  if (known_offset_ < window_base_ || known_offset_ > offset) {
    known_offset_ = window_base_;
    known_ = window_start_;
    if (window_base_ == 0 && window_.compare(0, 3, kBom) == 0 && !decoded_ && offset >= 3)
      known_offset_ = 3;  // the mark takes no column
  }
  size_t from = static_cast<size_t>(known_offset_ - window_base_);
  known_ = Advance(known_, window_.data() + from, static_cast<size_t>(offset - known_offset_));
  known_offset_ = offset;
  return known_;
}

void InputText::Mark(uint64_t offset, const std::vector<TrailTag>& open) {
  if (offset < window_base_ || offset - window_base_ > window_.size()) return;
  mark_ = static_cast<size_t>(offset - window_base_);
  mark_open_ = open;
}

InputText::int_type InputText::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  served_ = given_;  // the reader took everything it was given
  try {
    if (mark_ > kWindowSlack) Drop(mark_ - kKeepBeforeMark);
    while (!ended_ && ReadRaw()) {
      Take(raw_.data(), raw_.size(), false);
      if (window_.size() > served_) break;
    }
    // What a decoder still holds is a character the end of the input cut.
    if (decoder_ && eof_ && !ended_ && fault_ == kNoFault) Take(nullptr, 0, true);
    // What follows a NUL byte is read all the same, as a load reads it: a damaged gzip
    // stream or a text over the limit is reported whatever it holds.
    if (ended_) {
      while (ReadRaw()) {
      }
    }
  } catch (const std::bad_alloc&) {
    SetFault(kOutOfMemory);
  }
  if (window_.size() == served_) {
    if (progress_) Progress::Tool().Clear();
    return traits_type::eof();
  }
  char* base = &window_[0];
  given_ = window_.size();
  setg(base + served_, base + served_, base + given_);
  return traits_type::to_int_type(*gptr());
}

TextWindow InputText::Window() const {
  TextWindow window;
  window.text = &window_;
  window.start = window_start_;
  window.at_end = eof_ || ended_;
  window.trail_from = mark_;
  window.open = mark_open_;
  return window;
}

}  // namespace kelp_tool
