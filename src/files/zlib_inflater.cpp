// zlib's inflate, reading the gzip wrapper itself (window bits 15 + 16).
#include <limits.h>
#include <zlib.h>

#include <new>

#include "files/stream_inflater.h"

namespace kelp {

namespace {

class ZlibInflater : public StreamInflater {
 public:
  ZlibInflater() = default;
  ~ZlibInflater() override {
    if (ready_) inflateEnd(&stream_);
  }
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;

  bool Restart() override {
    if (ready_) return inflateReset(&stream_) == Z_OK;
    ready_ = inflateInit2(&stream_, 15 + 16) == Z_OK;
    return ready_;
  }

  Result Inflate(const unsigned char** in, size_t* inLeft, char** out, size_t* outLeft) override {
    // zlib counts in uInt; a larger buffer is simply taken in parts by the caller's loop.
    uInt inStep = *inLeft < UINT_MAX ? static_cast<uInt>(*inLeft) : UINT_MAX;
    uInt outStep = *outLeft < UINT_MAX ? static_cast<uInt>(*outLeft) : UINT_MAX;
    stream_.next_in = const_cast<Bytef*>(*in);
    stream_.avail_in = inStep;
    stream_.next_out = reinterpret_cast<Bytef*>(*out);
    stream_.avail_out = outStep;
    int ret = inflate(&stream_, Z_NO_FLUSH);
    size_t took = inStep - stream_.avail_in;
    size_t gave = outStep - stream_.avail_out;
    *in += took;
    *inLeft -= took;
    *out += gave;
    *outLeft -= gave;
    switch (ret) {
      case Z_OK:
      case Z_BUF_ERROR:  // no progress possible with what it was given: the caller decides
        return kProgress;
      case Z_STREAM_END:
        return kMemberEnd;
      case Z_MEM_ERROR:
        return kNoMemory;
      default:  // Z_DATA_ERROR, Z_NEED_DICT (no gzip member asks for one), Z_STREAM_ERROR
        return kDamaged;
    }
  }

 private:
  z_stream stream_ = {};
  bool ready_ = false;
};

}  // namespace

std::unique_ptr<StreamInflater> MakeZlibInflater() {
  std::unique_ptr<StreamInflater> inflater(new (std::nothrow) ZlibInflater());
  if (inflater && !inflater->Restart()) inflater.reset();
  return inflater;
}

}  // namespace kelp
