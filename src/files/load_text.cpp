// The text is parsed straight from the buffer it was read and folded in, so at its peak
// a load holds the file once plus the tree being built from it.
#include "files/load_text.h"

#include "files/normalize.h"

namespace kelp {

bool ParseLoadedText(KelpDocument* doc, char* buf, size_t length, KelpEncoding encoding) {
  buf[length] = '\0';
  NormalizeLineEnds(buf, length);
  // A parse that fails always records why, so the error state is the verdict.
  doc->Parse(buf, 0, encoding);
  return !doc->Error();
}

}  // namespace kelp
