// STUB: placeholder definitions so the library links; replaced by the real code.
#include "output/escape.h"

namespace kelp {
void EncodeString(const KELP_STRING&, KELP_STRING*) {}
}  // namespace kelp
