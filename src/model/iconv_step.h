// One step of a conversion through the C library's iconv into a growing string, for the
// encoder of the saves.
#ifndef KELP_MODEL_ICONV_STEP_H_
#define KELP_MODEL_ICONV_STEP_H_

#include <errno.h>
#include <iconv.h>
#include <stddef.h>

#include <string>

namespace kelp {

// Converts what fits of the `*left` bytes at `*in` into a local buffer and appends it to
// `out`, moving both on. Returns what iconv returned, with its errno kept across the
// append: (size_t)-1 and E2BIG only mean the buffer was full, so call again. The append
// may throw std::bad_alloc.
inline size_t ConvertSome(iconv_t cd, char** in, size_t* left, std::string* out) {
  char chunk[8192];
  char* to = chunk;
  size_t room = sizeof chunk;
  size_t done = iconv(cd, in, left, &to, &room);
  int stop = errno;
  out->append(chunk, static_cast<size_t>(to - chunk));
  errno = stop;
  return done;
}

}  // namespace kelp

#endif  // KELP_MODEL_ICONV_STEP_H_
