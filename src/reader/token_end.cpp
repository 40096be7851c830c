#include "reader/token_end.h"

#include <cstring>

#include "model/char_tables.h"
#include "parser/doctype.h"
#include "parser/scan.h"

namespace kelp {

namespace {

// The position after a character reference's ';': the parse looks for it from the
// "&#" on, past any markup, so the finder does too.
inline const char* PastReference(const char* amp) {
  const char* semicolon = strchr(amp + 2, ';');
  return semicolon ? semicolon + 1 : nullptr;
}

// The position after `pattern` (of 3 bytes) found from `p` on, or null.
inline const char* PastPattern(const char* p, const char* pattern) {
  const char* at = strstr(p, pattern);
  return at ? at + 3 : nullptr;
}

}  // namespace

const char* TextEnd(const char* p) {
  for (;;) {
    p += strcspn(p, "<&");
    if (!*p) return nullptr;
    if (*p == '<') return p[1] ? p + 2 : nullptr;
    if (p[1] == '#') {
      if (!(p = PastReference(p))) return nullptr;
    } else {
      ++p;
    }
  }
}

const char* TagEnd(const char* p) {
  for (++p;;) {
    p += strcspn(p, "\"'>");
    const char quote = *p;
    if (!quote) return nullptr;
    if (quote == '>') return p + 1;
    // A quoted value: references are read inside it, and it ends at its own quote.
    for (++p;;) {
      const char* stop = strpbrk(p, quote == '"' ? "\"&" : "'&");
      if (!stop) return nullptr;
      if (*stop == quote) {
        p = stop + 1;
        break;
      }
      if (stop[1] == '#') {
        if (!(p = PastReference(stop))) return nullptr;
      } else {
        p = stop + 1;
      }
    }
  }
}

namespace {

// What a pseudo-attribute's read at `p` (a keyword) comes to: the position after its
// value, kMalformed where the read fails, or null where the terminator cuts it.
const char kMalformedMark = 0;
const char* const kMalformed = &kMalformedMark;

const char* PseudoAttributeEnd(const char* p, KelpEncoding encoding) {
  while (ClassOf(p) & kNameByte) ++p;
  if (!*p) return nullptr;
  p = SkipWhiteSpace(p, encoding);
  if (!p) return nullptr;
  if (*p != '=') return kMalformed;
  p = SkipWhiteSpace(p + 1, encoding);
  if (!p) return nullptr;
  const char quote = *p;
  if (quote == '"' || quote == '\'') {
    for (++p;;) {
      const char* stop = strpbrk(p, quote == '"' ? "\"&" : "'&");
      if (!stop) return nullptr;
      if (*stop == quote) return stop + 1;
      if (stop[1] == '#') {
        if (!(p = PastReference(stop))) return nullptr;
      } else {
        p = stop + 1;
      }
    }
  }
  for (; *p && !IsWhiteSpace(*p) && *p != '/' && *p != '>'; ++p)
    if (*p == '"' || *p == '\'') return kMalformed;
  return *p ? p : nullptr;
}

}  // namespace

const char* DeclarationEnd(const char* p, KelpEncoding encoding) {
  p += 5;  // "<?xml"
  const char* last = p;
  while (*p) {
    if (*p == '>') return p + 1;
    last = p;
    p = SkipWhiteSpace(p, encoding);
    if (!p) return nullptr;
    if (StringEqual(p, "version", true, encoding) || StringEqual(p, "encoding", true, encoding) ||
        StringEqual(p, "standalone", true, encoding)) {
      p = PseudoAttributeEnd(p, encoding);
      if (!p) return nullptr;
      if (p == kMalformed) {
        const char* close = strchr(last, '>');
        return close ? close + 1 : nullptr;
      }
    } else {
      while (*p && !IsWhiteSpace(*p) && *p != '>') ++p;
    }
  }
  return nullptr;
}

const char* EndTagEnd(const char* p) {
  const char* close = strchr(p, '>');
  return close ? close + 1 : nullptr;
}

const char* CommentEnd(const char* p) { return PastPattern(p + 4, "-->"); }

const char* CdataEnd(const char* p) { return PastPattern(p + 9, "]]>"); }

const char* UnknownEnd(const char* p) {
  static const char kDoctype[] = "!DOCTYPE";
  size_t same = 0;
  while (kDoctype[same] && p[1 + same] == kDoctype[same]) ++same;
  if (kDoctype[same]) {
    // Not a document type declaration, unless the window ends inside its keyword.
    if (!p[1 + same]) return nullptr;
    return EndTagEnd(p + 1);
  }
  DoctypeScanner scanner;
  for (const char* q = p + 1; *q; ++q)
    if (scanner.Feed(*q)) return q + 1;
  // It never closes in the window: at the end of the input the parse takes it to its
  // first '>' instead, and the whole input is in the window then.
  return nullptr;
}

}  // namespace kelp
