// ISA-L's inflate, about 2.7 times zlib's speed, reading the gzip wrapper and
// checking the trailer itself (crc_flag ISAL_GZIP). Its state holds its own window and
// output buffer (87 kB), made once per source.
#include "files/stream_inflater.h"

#ifdef KELP_HAVE_ISAL

#include <stdint.h>

#include <new>

#include <isa-l/igzip_lib.h>

namespace kelp {

namespace {

class IsalInflater : public StreamInflater {
 public:
  IsalInflater() { Start(); }

  bool Restart() override {
    Start();
    return true;
  }

  Result Inflate(const unsigned char** in, size_t* inLeft, char** out, size_t* outLeft) override {
    uint32_t inStep = *inLeft < UINT32_MAX ? static_cast<uint32_t>(*inLeft) : UINT32_MAX;
    uint32_t outStep = *outLeft < UINT32_MAX ? static_cast<uint32_t>(*outLeft) : UINT32_MAX;
    state_.next_in = const_cast<uint8_t*>(*in);
    state_.avail_in = inStep;
    state_.next_out = reinterpret_cast<uint8_t*>(*out);
    state_.avail_out = outStep;
    int ret = isal_inflate(&state_);
    // At a member's end the bytes it had read ahead into its bit buffer are given back,
    // so what follows (the next member) starts at next_in.
    size_t took = inStep - state_.avail_in;
    size_t gave = outStep - state_.avail_out;
    *in += took;
    *inLeft -= took;
    *out += gave;
    *outLeft -= gave;
    if (ret != ISAL_DECOMP_OK) return kDamaged;
    return state_.block_state == ISAL_BLOCK_FINISH ? kMemberEnd : kProgress;
  }

 private:
  void Start() {
    isal_inflate_init(&state_);
    state_.crc_flag = ISAL_GZIP;
  }

  inflate_state state_;
};

}  // namespace

std::unique_ptr<StreamInflater> MakeIsalInflater() {
  return std::unique_ptr<StreamInflater>(new (std::nothrow) IsalInflater());
}

}  // namespace kelp

#else  // a build without ISA-L

namespace kelp {

std::unique_ptr<StreamInflater> MakeIsalInflater() { return nullptr; }

}  // namespace kelp

#endif
