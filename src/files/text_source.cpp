// The form is found from the first fill of the buffer, with the loads' own DetectTextForm:
// four bytes decide a wide form and three a UTF-8 mark, and a declaration that names a
// code page is looked for in what the buffer holds (a declaration longer than the buffer
// is not looked into further). The text is then decoded with the loads' decoder and folded
// with their folding, a piece at a time. UTF-8 is read straight into the caller's chunk
// and folded there: no copy is made of it.
#include "files/text_source.h"

#include <string.h>

#include <new>

namespace kelp {

namespace {

const size_t kBuffer = 64 * 1024;

}  // namespace

TextSource::TextSource(std::unique_ptr<ByteSource> inner, KelpEncoding encoding,
                       std::unique_ptr<char[]> buffer)
    : inner_(std::move(inner)), encoding_(encoding), buffer_(std::move(buffer)) {}

TextSource::~TextSource() = default;

void TextSource::End(int fault) {
  ended_ = true;
  if (fault && !fault_) fault_ = fault;
}

bool TextSource::Fill() {
  if (innerEnded_) return false;
  if (at_ > 0) {
    memmove(buffer_.get(), buffer_.get() + at_, have_ - at_);
    have_ -= at_;
    at_ = 0;
  }
  size_t want = kBuffer - have_;
  size_t got = inner_->Read(buffer_.get() + have_, want);
  have_ += got;
  if (got < want) {
    innerEnded_ = true;
    innerFault_ = inner_->Fault();
  }
  return got > 0;
}

bool TextSource::Begin() {
  if (begun_) return !fault_;
  begun_ = true;
  Fill();
  if (innerFault_ && have_ == 0) {
    End(innerFault_);
    return false;
  }
  try {
    form_ = DetectTextForm(buffer_.get(), have_, encoding_);
    if (form_.encoding != KELP_FILE_UTF8) {
      decoder_.reset(new TextDecoder(form_));
      if (decoder_->Usable()) {
        at_ = form_.markLength;  // the decoded text starts after the mark
      } else {
        // A C library without the code page's table: the bytes are read as they are, as
        // for any code page of one byte a character, and as a load reads them.
        decoder_.reset();
        form_ = TextForm();
      }
    }
  } catch (const std::bad_alloc&) {
    End(KELP_ERROR_OUT_OF_MEMORY);
    return false;
  }
  return true;
}

KelpEncoding TextSource::ParseEncoding() const { return decoder_ ? KELP_ENCODING_UTF8 : encoding_; }

bool TextSource::EncodingSettled() const {
  return ParseEncoding() != KELP_ENCODING_UNKNOWN || form_.mark;
}

size_t TextSource::DecodeInto(char* out, size_t size) {
  for (;;) {
    // Input that ended with a fault of its own reports that fault, not the character it
    // cut short.
    const bool last = innerEnded_ && !innerFault_;
    size_t used = 0, written = 0;
    TextDecoder::Step step =
        decoder_->Decode(buffer_.get() + at_, have_ - at_, last, out, size, &used, &written);
    at_ += used;
    if (step == TextDecoder::kFault) {
      pendingFault_ = KELP_ERROR_ENCODING;
      return written;
    }
    if (step == TextDecoder::kEnd) {
      textEnded_ = true;
      return written;
    }
    if (written > 0) return written;
    // Nothing came out: the rest of the buffer is at most a cut character, which more
    // input completes, or which the last piece makes a fault.
    if (!Fill()) {
      if (innerFault_) {
        pendingFault_ = innerFault_;
        return 0;
      }
      if (at_ == have_) {
        textEnded_ = true;
        return 0;
      }
    }
  }
}

size_t TextSource::Produce(char* out, size_t size) {
  if (smallAt_ < smallHave_) {  // decoded for a small chunk, before any end or fault
    size_t n = size < smallHave_ - smallAt_ ? size : smallHave_ - smallAt_;
    memcpy(out, small_ + smallAt_, n);
    smallAt_ += n;
    return n;
  }
  if (pendingFault_) {
    End(pendingFault_);
    return 0;
  }
  if (textEnded_) {
    Drain();
    return 0;
  }
  if (!decoder_) {
    if (at_ < have_) {  // the bytes read while the form was found
      size_t n = size < have_ - at_ ? size : have_ - at_;
      memcpy(out, buffer_.get() + at_, n);
      at_ += n;
      return n;
    }
    if (innerEnded_) {
      End(innerFault_);
      return 0;
    }
    size_t got = inner_->Read(out, size);
    if (got < size) {
      innerEnded_ = true;
      innerFault_ = inner_->Fault();
      if (got == 0) End(innerFault_);
    }
    return got;
  }
  if (size >= TextDecoder::kMinRoom) {
    size_t n = DecodeInto(out, size);
    return n ? n : Produce(out, size);  // none: the end or a fault, reported above
  }
  smallAt_ = 0;
  smallHave_ = DecodeInto(small_, sizeof small_);
  return Produce(out, size);
}

void TextSource::Drain() {
  at_ = have_ = 0;
  while (Fill()) at_ = have_;
  End(innerFault_);
}

size_t TextSource::Read(char* out, size_t size) {
  if (!begun_ && !Begin()) return 0;
  size_t got = 0;
  while (got < size && !ended_) {
    size_t n = Produce(out + got, size - got);
    if (n == 0) break;
    bool nul = false;
    got += folder_.Fold(out + got, n, &nul);
    if (nul) {
      textEnded_ = true;
      // Bytes decoded ahead of the NUL and not handed out yet are dropped with it.
      smallAt_ = smallHave_;
    }
  }
  return got;
}

std::unique_ptr<TextSource> MakeTextSource(std::unique_ptr<ByteSource> inner,
                                           KelpEncoding encoding) {
  if (!inner) return nullptr;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBuffer]);
  if (!buffer) return nullptr;
  return std::unique_ptr<TextSource>(new (std::nothrow)
                                         TextSource(std::move(inner), encoding, std::move(buffer)));
}

}  // namespace kelp
