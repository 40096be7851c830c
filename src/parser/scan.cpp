// Scanning primitives. Every node parser moves through the input only with these, so
// the rules for white space, names and text live here once.
//
// ReadText is the hot path of a parse. Its rules are stated per character (one GetChar
// at a time, the end tag tested before each), but most input is runs of plain bytes:
// no '&', no terminator, not the first byte of the end tag and, when condensing, no
// white space. Such a run is found with a table lookup per byte and appended in one
// step; the slow per-character path handles only the bytes that end a run. In UTF-8
// mode a lead byte takes the continuation bytes that follow it, as GetChar does, so a
// run never ends inside a character and never takes in markup after a broken one.
#include "parser/scan.h"

#include <cassert>
#include <cstring>

#include "parser/chars.h"

namespace kelp {

bool condenseWhiteSpace = true;

namespace {

// Bits of kByteClass.
const unsigned char kSpace = 1;     // white space
const unsigned char kNameByte = 2;  // may continue a name
const unsigned char kNameStart = 4;
const unsigned char kStop = 8;        // the terminator or '&': always leaves a text run
const unsigned char kValueStop = 16;  // kStop, tab, LF or CR: leaves an attribute value run

struct ByteClassTable {
  unsigned char bits[256];
  ByteClassTable() : bits() {
    for (int i = 0; i < 256; ++i) {
      unsigned char b = static_cast<unsigned char>(i);
      unsigned char v = 0;
      if (IsWhiteSpace(static_cast<char>(b))) v |= kSpace;
      if (IsAlphaNum(b, KELP_ENCODING_UNKNOWN) || b == '_' || b == '-' || b == '.' || b == ':')
        v |= kNameByte;
      if (IsAlpha(b, KELP_ENCODING_UNKNOWN) || b == '_') v |= kNameStart;
      if (b == 0 || b == '&') v |= kStop | kValueStop;
      if (b == '\t' || b == '\n' || b == '\r') v |= kValueStop;
      bits[i] = v;
    }
  }
};
const ByteClassTable kByteClass;

inline unsigned char ClassOf(const char* p) {
  return kByteClass.bits[static_cast<unsigned char>(*p)];
}

// End of the longest run at `p` that the per-character rules would append unchanged:
// bytes that are neither a stop byte, nor `first` (the end tag's first byte), nor
// white space when `spaceStops`. In UTF-8 mode every character is taken whole, up to
// the terminator. When condensing (white space stops a run), a single space between
// two bytes of the run stays in it: the rules would keep it as the one space they
// write before the next character anyway.
inline const char* PlainRun(const char* p, char first, unsigned char stopMask, bool utf8) {
  const bool condensing = stopMask & kSpace;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80 || !utf8) {
      if (!(ClassOf(p) & stopMask) && *p != first) {
        ++p;
        continue;
      }
      if (condensing && c == ' ' && !(ClassOf(p + 1) & stopMask) && p[1] != first) {
        p += 2;
        if (utf8 && static_cast<unsigned char>(p[-1]) >= 0x80) p = SkipUtf8Character(p - 1);
        continue;
      }
      return p;
    }
    if (*p == first) return p;
    p = SkipUtf8Character(p);
  }
}

inline bool AtEndTag(const char* p, const char* endTag, bool ignoreCase, KelpEncoding encoding) {
  if (!ignoreCase && *p != *endTag) return *endTag == 0 && *p;
  return StringEqual(p, endTag, ignoreCase, encoding);
}

// Appends the run of plain bytes at `p` that no byte of `stopMask` ends (no run when
// the mask is 0), or else one character with its reference decoded. Returns the position
// after what it took, or null for a malformed character reference.
inline const char* TakeRunOrChar(const char* p, KELP_STRING* text, unsigned char stopMask,
                                 char first, bool utf8, KelpEncoding encoding) {
  const char* run = stopMask ? PlainRun(p, first, stopMask, utf8) : p;
  if (run != p) {
    text->append(p, run - p);
    return run;
  }
  char cArr[kCharBytes];
  int len = 0;
  p = GetChar(p, cArr, &len, encoding);
  text->append(cArr, len);
  return p;
}

}  // namespace

const char* SkipWhiteSpaceAt(const char* p, KelpEncoding encoding) {
  if (!p || !*p) return 0;
  for (;;) {
    while (ClassOf(p) & kSpace) ++p;
    if (encoding != KELP_ENCODING_UTF8 || !IsSkippedSequence(p)) return p;
    p += 3;
  }
}

const char* ReadName(const char* p, KELP_STRING* name, KelpEncoding) {
  name->clear();
  assert(p);
  if (!(ClassOf(p) & kNameStart)) return 0;
  const char* start = p;
  ++p;
  while (ClassOf(p) & kNameByte) ++p;
  name->append(start, p - start);  // cheaper than assign into the string just cleared
  return p;
}

bool StringEqual(const char* p, const char* tag, bool ignoreCase, KelpEncoding encoding) {
  assert(p);
  assert(tag);
  if (!*p) return false;
  if (ignoreCase) {
    while (*p && *tag && ToLower(*p, encoding) == ToLower(*tag, encoding)) {
      ++p;
      ++tag;
    }
  } else {
    while (*p && *tag && *p == *tag) {
      ++p;
      ++tag;
    }
  }
  return *tag == 0;
}

bool EqualIgnoringCase(const char* p, const char* name) {
  while (*p && ToLower(*p, KELP_ENCODING_UNKNOWN) == ToLower(*name, KELP_ENCODING_UNKNOWN)) {
    ++p;
    ++name;
  }
  return !*p && !*name;
}

bool StartsDeclaration(const char* p) {
  if (!StringEqual(p, "<?xml", true, KELP_ENCODING_UNKNOWN)) return false;
  const char next = p[5];
  return !next || next == '?' || next == '>' || IsWhiteSpace(next);
}

const char* ReadAttributeValue(const char* p, KELP_STRING* value, char quote,
                               KelpEncoding encoding) {
  value->clear();
  for (;;) {
    const char* run = p;
    while (!(ClassOf(run) & kValueStop) && *run != quote) ++run;
    value->append(p, run - p);
    p = run;
    const char c = *p;
    if (c == quote) return p + 1;
    if (!c) return p;
    if (c == '&') {
      char cArr[kCharBytes];
      int len = 0;
      p = GetChar(p, cArr, &len, encoding);
      if (!p) return 0;
      value->append(cArr, len);
    } else {
      value->push_back(' ');  // a literal tab or line break
      p += (c == '\r' && p[1] == '\n') ? 2 : 1;
    }
  }
}

const char* ReadTextUntil(const char* p, KELP_STRING* text, bool trimWhiteSpace, const char* endTag,
                          bool ignoreCase, KelpEncoding encoding) {
  text->clear();
  const bool utf8 = encoding == KELP_ENCODING_UTF8;
  // With case folding the end tag may start with either case of its first byte; the
  // fast path then stops at every letter and leaves the test to the slow path.
  char first = *endTag;
  if (ignoreCase && IsAlpha(static_cast<unsigned char>(first), encoding)) first = 0;
  const bool anyByteMayEnd = ignoreCase && first == 0 && *endTag;

  if (!trimWhiteSpace || !condenseWhiteSpace) {
    while (p && *p && !AtEndTag(p, endTag, ignoreCase, encoding)) {
      p = TakeRunOrChar(p, text, anyByteMayEnd ? 0 : kStop, first, utf8, encoding);
    }
    return p;
  }

  p = SkipWhiteSpace(p, encoding);
  bool pendingSpace = false;
  while (p && *p && !AtEndTag(p, endTag, ignoreCase, encoding)) {
    if (ClassOf(p) & kSpace) {
      pendingSpace = true;
      ++p;
      continue;
    }
    if (pendingSpace) {
      text->push_back(' ');
      pendingSpace = false;
    }
    p = TakeRunOrChar(p, text, anyByteMayEnd ? 0 : kStop | kSpace, first, utf8, encoding);
  }
  return p;
}

const char* ReadText(const char* p, KELP_STRING* text, bool trimWhiteSpace, const char* endTag,
                     bool ignoreCase, KelpEncoding encoding) {
  p = ReadTextUntil(p, text, trimWhiteSpace, endTag, ignoreCase, encoding);
  if (p && *p) p += strlen(endTag);
  return p;
}

}  // namespace kelp
