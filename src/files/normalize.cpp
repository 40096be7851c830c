// Line ends are folded in place, in the buffer the file was read into, so a load holds
// the text only once. Folding never lengthens the text: the write position never gets
// ahead of the read position, and runs without a carriage return are moved as blocks
// (or not at all, in the common case of a file without any).
#include "files/normalize.h"

#include <assert.h>
#include <string.h>

namespace kelp {

namespace {

// Folds [buf, end), which holds no NUL; returns the end of the result. *afterCR says on
// entry whether the text before ended with a CR (so that an LF here is its pair) and on
// return whether this one does.
char* FoldRun(char* buf, const char* end, bool* afterCR) {
  const char* p = buf;  // read position
  char* out = buf;      // write position, never ahead of p
  if (*afterCR && p < end) {
    if (*p == '\n') ++p;
    *afterCR = false;
  }
  while (p < end) {
    const char* cr = static_cast<const char*>(memchr(p, '\r', static_cast<size_t>(end - p)));
    if (!cr) break;
    size_t run = static_cast<size_t>(cr - p);
    if (out != p) memmove(out, p, run);
    out += run;
    *out++ = '\n';
    p = cr + 1;
    if (p == end) {
      *afterCR = true;  // its LF, if any, comes with the next piece
      break;
    }
    if (*p == '\n') ++p;
  }
  size_t rest = static_cast<size_t>(end - p);
  if (out != p) memmove(out, p, rest);
  return out + rest;
}

}  // namespace

size_t NormalizeLineEnds(char* buf, size_t length) {
  assert(buf[length] == '\0');
  // A NUL byte inside the file ends the text, as it would end any C string built from it.
  const char* nul = static_cast<const char*>(memchr(buf, '\0', length));
  const char* end = nul ? nul : buf + length;
  bool afterCR = false;
  char* out = FoldRun(buf, end, &afterCR);
  *out = '\0';
  return static_cast<size_t>(out - buf);
}

size_t LineEndFolder::Fold(char* buf, size_t length, bool* ended) {
  const char* nul = static_cast<const char*>(memchr(buf, '\0', length));
  *ended = nul != nullptr;
  return static_cast<size_t>(FoldRun(buf, nul ? nul : buf + length, &afterCR_) - buf);
}

}  // namespace kelp
