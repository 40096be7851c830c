// A source told apart by its first two bytes: gzip's 1f 8b are inflated, member after
// member, anything else passes through. After a member, bytes that do not begin another
// one are ignored, as zlib's own gzip reader (and so LoadFileGZ) ignores them; a stream
// that ends inside a member, or whose data or check values are wrong, is a fault.
//
// The compressed bytes go through one buffer of fixed size; the inflater writes straight
// into the caller's chunk.
#include <string.h>

#include <new>

#include "files/byte_source.h"
#include "files/stream_inflater.h"
#include "kelpdll.h"

namespace kelp {

namespace {

const size_t kInputBuffer = 64 * 1024;

bool StartsMember(const unsigned char* p, size_t n) {
  return n >= 2 && p[0] == 0x1f && p[1] == 0x8b;
}

class DetectingSource : public ByteSource {
 public:
  DetectingSource(std::unique_ptr<ByteSource> raw, std::unique_ptr<unsigned char[]> buffer)
      : raw_(std::move(raw)), buffer_(std::move(buffer)) {}

  // Reads the first bytes and decides. False when memory ran out.
  bool Begin(Inflater choice) {
    Refill();
    if (!StartsMember(next_, left_)) return true;
    if (choice != Inflater::kZlib) inflater_ = MakeIsalInflater();
    if (!inflater_) inflater_ = MakeZlibInflater();
    return inflater_ != nullptr;
  }

  size_t Read(char* out, size_t size) override {
    if (done_) return 0;
    size_t got = inflater_ ? Inflate(out, size) : PassOn(out, size);
    // Bytes made before a fault are dropped with it: a damaged input is not read on.
    if (fault_) return 0;
    return got;
  }

 private:
  // Moves what is left of the buffer to its front and fills the rest from the source.
  void Refill() {
    if (rawEnded_) return;
    if (left_ && next_ != buffer_.get()) memmove(buffer_.get(), next_, left_);
    next_ = buffer_.get();
    size_t want = kInputBuffer - left_;
    size_t got = raw_->Read(reinterpret_cast<char*>(buffer_.get()) + left_, want);
    left_ += got;
    if (got < want) {
      rawEnded_ = true;
      if (raw_->Fault()) Fail(raw_->Fault());
    }
  }

  void Fail(int fault) {
    if (!fault_) fault_ = fault;
    done_ = true;
  }

  // A plain input: the first bytes from the buffer, the rest straight from the source.
  size_t PassOn(char* out, size_t size) {
    size_t got = 0;
    if (left_) {
      got = size < left_ ? size : left_;
      memcpy(out, next_, got);
      next_ += got;
      left_ -= got;
    }
    if (got < size && !rawEnded_) {
      size_t want = size - got;
      size_t more = raw_->Read(out + got, want);
      got += more;
      if (more < want) {
        rawEnded_ = true;
        if (raw_->Fault()) Fail(raw_->Fault());
      }
    }
    if (got < size) done_ = true;
    return got;
  }

  size_t Inflate(char* out, size_t size) {
    char* to = out;
    size_t room = size;
    while (room > 0 && !done_) {
      if (memberEnded_) {
        // Another member, or the end: the magic bytes decide, as zlib's reader does.
        if (left_ < 2) Refill();
        if (done_) break;
        if (!StartsMember(next_, left_)) {
          done_ = true;
          break;
        }
        if (!inflater_->Restart()) {
          Fail(KELP_ERROR_OUT_OF_MEMORY);
          break;
        }
        memberEnded_ = false;
      }
      if (left_ == 0) {
        Refill();
        if (done_) break;
        if (left_ == 0) {  // the input ended inside a member
          Fail(KELP_ERROR_COMPRESSED_DATA);
          break;
        }
      }
      const size_t hadIn = left_, hadOut = room;
      const unsigned char* in = next_;
      StreamInflater::Result result = inflater_->Inflate(&in, &left_, &to, &room);
      next_ = in;
      switch (result) {
        case StreamInflater::kProgress:
          // With input and room both left, an inflater that moves neither is stuck on
          // data it cannot read.
          if (left_ == hadIn && room == hadOut) Fail(KELP_ERROR_COMPRESSED_DATA);
          break;
        case StreamInflater::kMemberEnd:
          memberEnded_ = true;
          break;
        case StreamInflater::kDamaged:
          Fail(KELP_ERROR_COMPRESSED_DATA);
          break;
        case StreamInflater::kNoMemory:
          Fail(KELP_ERROR_OUT_OF_MEMORY);
          break;
      }
    }
    return size - room;
  }

  std::unique_ptr<ByteSource> raw_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::unique_ptr<StreamInflater> inflater_;  // null for a plain input
  const unsigned char* next_ = nullptr;
  size_t left_ = 0;
  bool rawEnded_ = false;
  bool memberEnded_ = false;
  bool done_ = false;
};

}  // namespace

bool HaveIsal() {
#ifdef KELP_HAVE_ISAL
  return true;
#else
  return false;
#endif
}

std::unique_ptr<ByteSource> GzipDetectingSource(std::unique_ptr<ByteSource> raw,
                                                Inflater inflater) {
  if (!raw) return nullptr;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kInputBuffer]);
  if (!buffer) return nullptr;
  std::unique_ptr<DetectingSource> source(new (std::nothrow)
                                              DetectingSource(std::move(raw), std::move(buffer)));
  if (!source || !source->Begin(inflater)) return nullptr;
  return std::unique_ptr<ByteSource>(source.release());
}

}  // namespace kelp
