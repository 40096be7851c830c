// The text is parsed straight from the buffer it was read and folded in, so at its peak
// a load holds the file once plus the tree being built from it.
#include "files/load_text.h"

#include "files/normalize.h"
#include "model/error.h"

namespace kelp {

bool ParseLoadedText(KelpDocument* doc, char* buf, size_t length, KelpEncoding encoding) {
  buf[length] = '\0';
  NormalizeLineEnds(buf, length);
  // Where the parse stopped does not matter here: text after the last top-level node is
  // ignored. But a parse can fail without recording why (a root element whose content
  // runs to the end of the file through white space), and a load has no other way to
  // tell its caller: a file cut short must not load as a whole document.
  const char* end = doc->Parse(buf, 0, encoding);
  if (!end && !doc->Error()) kelp::RecordError(doc, KELP_ERROR);
  return !doc->Error();
}

}  // namespace kelp
