// The counting rules of the location tracker applied one byte (or one UTF-8 character)
// at a time, as the oracle of the tests that hold the tracker and the parser to them.
#ifndef KELP_TESTS_PARSER_REFERENCE_CURSOR_H_
#define KELP_TESTS_PARSER_REFERENCE_CURSOR_H_

#include "kelpdll.h"
#include "model/char_tables.h"

namespace kelp_test {

struct ReferenceCursor {
  int row = 0;
  int col = 0;
  const char* stamp;

  void Stamp(const char* now, int tabsize, KelpEncoding encoding) {
    if (tabsize < 1) return;
    int r = row;
    int c = col;
    const char* p = stamp;
    while (p < now) {
      const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
      if (*u == 0) return;
      if (*u == '\t') {
        ++p;
        c = (c / tabsize + 1) * tabsize;
      } else if (*u == '\n' || *u == '\r') {
        const char other = (*u == '\n') ? '\r' : '\n';
        ++r;
        c = 0;
        ++p;
        if (*p == other) ++p;
      } else if (encoding == KELP_ENCODING_UTF8 && *u == 0xEF &&
                 ((u[1] == 0xBB && u[2] == 0xBF) ||
                  (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
        p += 3;  // the mark and the two non-characters take no column
      } else if (encoding == KELP_ENCODING_UTF8) {
        // A lead byte and the continuation bytes that follow it, up to its length.
        int n = kelp::utf8ByteTable[*u];
        ++p;
        while (--n > 0 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
        ++c;
      } else {
        ++p;
        ++c;
      }
    }
    row = r;
    col = c;
    stamp = p;
  }
};

}  // namespace kelp_test

#endif  // KELP_TESTS_PARSER_REFERENCE_CURSOR_H_
