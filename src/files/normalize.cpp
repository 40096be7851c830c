// Line ends are folded in place, in the buffer the file was read into, so a load holds
// the text only once. Folding never lengthens the text: the write position never gets
// ahead of the read position, and runs without a carriage return are moved as blocks
// (or not at all, in the common case of a file without any).
#include "files/normalize.h"

#include <assert.h>
#include <string.h>

namespace kelp {

size_t NormalizeLineEnds(char* buf, size_t length) {
  assert(buf[length] == '\0');
  // A NUL byte inside the file ends the text, as it would end any C string built from it.
  const char* nul = static_cast<const char*>(memchr(buf, '\0', length));
  const char* end = nul ? nul : buf + length;

  const char* p = buf;  // read position
  char* out = buf;      // write position, never ahead of p
  while (p < end) {
    const char* cr = static_cast<const char*>(memchr(p, '\r', static_cast<size_t>(end - p)));
    if (!cr) break;
    size_t run = static_cast<size_t>(cr - p);
    if (out != p) memmove(out, p, run);
    out += run;
    p = cr;
    // clang-format off
    assert(p < (buf+length));
    // clang-format on
    *out++ = '\n';
    // *end is NUL, so looking one byte past the carriage return stays inside the buffer.
    p += (p[1] == '\n') ? 2 : 1;
    // clang-format off
    assert(p <= (buf+length));
    // clang-format on
  }
  size_t rest = static_cast<size_t>(end - p);
  if (out != p) memmove(out, p, rest);
  out += rest;
  *out = '\0';
  return static_cast<size_t>(out - buf);
}

}  // namespace kelp
