// Inflating one gzip member after another as the bytes come: the step a gzip source
// repeats, behind which zlib and ISA-L stand in for each other.
#ifndef KELP_FILES_STREAM_INFLATER_H_
#define KELP_FILES_STREAM_INFLATER_H_

#include <stddef.h>

#include <memory>

namespace kelp {

class StreamInflater {
 public:
  enum Result {
    kProgress,   // took input or gave output; call again with more of either
    kMemberEnd,  // a member ended, its check values matched; Restart for the next one
    kDamaged,    // not a gzip member, or its data or check values are wrong
    kNoMemory,
  };
  virtual ~StreamInflater() = default;
  // Makes ready for a new member, its header first. False when memory ran out.
  virtual bool Restart() = 0;
  // Inflates from `*in` (`*inLeft` bytes) into `*out` (`*outLeft` bytes of room), moving
  // both on. Stops when either runs out or the member ends.
  virtual Result Inflate(const unsigned char** in, size_t* inLeft, char** out, size_t* outLeft) = 0;
};

// Null when memory ran out.
std::unique_ptr<StreamInflater> MakeZlibInflater();
// Null when memory ran out or the build has no ISA-L.
std::unique_ptr<StreamInflater> MakeIsalInflater();

}  // namespace kelp

#endif  // KELP_FILES_STREAM_INFLATER_H_
