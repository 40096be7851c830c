// See memory_checker.h.
#include "model/memory_checker.h"

#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define KELP_HAVE_VALGRIND 1
#endif
#endif

namespace kelp {

bool underMemoryChecker = false;

namespace {

// Early, so that it is settled before the constructors of a host linked statically.
// Only memcheck answers the request for the definedness bits of a byte (with 1); the
// other tools of valgrind, the profilers among them, leave the library as it is.
__attribute__((constructor(101))) void DetectMemoryChecker() {
#if defined(KELP_HAVE_VALGRIND)
  if (!RUNNING_ON_VALGRIND) return;
  char probe = 0;
  unsigned char bits = 0;
  underMemoryChecker = VALGRIND_GET_VBITS(&probe, &bits, 1) == 1;
#endif
}

}  // namespace
}  // namespace kelp
