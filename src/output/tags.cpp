#include "output/tags.h"

#include <string.h>

#include <string_view>

#include "output/escape.h"

namespace kelp {

namespace {

// The length of `s` up to its first NUL, which ends what is written of it. Names are
// short: those are looked at in place rather than through a library call.
size_t WrittenLength(const KELP_STRING& s) {
  const size_t n = s.size();
  if (n > 32) return strlen(s.c_str());
  const char* p = s.data();
  for (size_t i = 0; i < n; ++i)
    if (p[i] == '\0') return i;
  return n;
}

// open, the stored string as written, close; the lengths are those of literals. One
// write into the sink's buffer when they fit, as a short name's tag does.
template <size_t OpenSize, size_t CloseSize>
void PutBetween(Sink& out, const char (&open)[OpenSize], const KELP_STRING& s,
                const char (&close)[CloseSize]) {
  const size_t n = WrittenLength(s);
  const size_t total = OpenSize - 1 + n + CloseSize - 1;
  if (char* at = out.Room(total)) {
    memcpy(at, open, OpenSize - 1);
    Sink::Copy(at + OpenSize - 1, s.data(), n);
    memcpy(at + OpenSize - 1 + n, close, CloseSize - 1);
    out.Commit(total);
    return;
  }
  out.Put(open, OpenSize - 1);
  out.Put(s.data(), n);
  out.Put(close, CloseSize - 1);
}

// " name=\"value\"" of an attribute in a start tag: one write into the sink's buffer
// when neither needs escaping, as most do.
void PutAttributeInTag(const KelpAttribute& attribute, References keep, Sink& out) {
  const KELP_STRING& name = attribute.NameString();
  const KELP_STRING& value = attribute.ValueStr();
  const size_t nameSize = name.size();
  const size_t valueSize = value.size();
  if (PlainLength(name.data(), nameSize) == nameSize &&
      PlainLength(value.data(), valueSize) == valueSize) {
    if (char* at = out.Room(nameSize + valueSize + 4)) {
      at[0] = ' ';
      Sink::Copy(at + 1, name.data(), nameSize);
      at[nameSize + 1] = '=';
      at[nameSize + 2] = '"';
      Sink::Copy(at + nameSize + 3, value.data(), valueSize);
      at[nameSize + valueSize + 3] = '"';
      out.Commit(nameSize + valueSize + 4);
      return;
    }
  }
  out.Put(' ');
  PutAttribute(attribute, keep, out);
}

void PutField(Sink& out, const char* name, size_t nameLength, const char* value) {
  if (!*value) return;
  out.Put(name, nameLength);
  out.Put("=\"", 2);
  out.Put(value);
  out.Put("\" ", 2);
}

}  // namespace

SpaceRule PutStartTag(const KELP_STRING& name, const KelpAttribute* first, References keep,
                      Sink& out) {
  const size_t n = WrittenLength(name);
  if (char* at = out.Room(n + 1)) {
    at[0] = '<';
    Sink::Copy(at + 1, name.data(), n);
    out.Commit(n + 1);
  } else {
    out.Put('<');
    out.Put(name.data(), n);
  }
  SpaceRule rule = SpaceRule::kNone;
  for (const KelpAttribute* a = first; a; a = a->Next()) {
    PutAttributeInTag(*a, keep, out);
    if (rule == SpaceRule::kNone) rule = SpaceRuleOf(*a);
  }
  return rule;
}

void PutEndTag(const KELP_STRING& name, Sink& out) { PutBetween(out, "</", name, ">"); }

void PutComment(const KELP_STRING& body, Sink& out) { PutBetween(out, "<!--", body, "-->"); }

void PutUnknown(const KELP_STRING& content, Sink& out) { PutBetween(out, "<", content, ">"); }

void PutCdata(const KELP_STRING& content, Sink& out) {
  std::string_view rest(content.c_str(), strlen(content.c_str()));
  out.Put("<![CDATA[", 9);
  // A section ends at its first "]]>". One held in the text is split after its "]]"
  // into two sections, which read back as the same text.
  for (size_t end; (end = rest.find("]]>")) != std::string_view::npos;) {
    out.Put(rest.data(), end + 2);
    out.Put("]]><![CDATA[", 12);
    rest.remove_prefix(end + 2);
  }
  out.Put(rest.data(), rest.size());
  out.Put("]]>", 3);
}

void PutPlainText(const KELP_STRING& text, References keep, Sink& out) {
  PutEscaped(out, text.data(), text.size(), keep);
}

void PutAttribute(const KelpAttribute& attribute, References keep, Sink& out) {
  const KELP_STRING& value = attribute.ValueStr();
  const KELP_STRING& name = attribute.NameString();
  PutEscaped(out, name.data(), name.size(), keep);
  out.Put('=');
  // Most values need no escaping, and so hold no double quote: one scan decides both.
  if (PlainLength(value.data(), value.size()) == value.size()) {
    out.Put('"');
    out.Put(value.data(), value.size());
    out.Put('"');
    return;
  }
  const char quote = value.find('"') == KELP_STRING::npos ? '"' : '\'';
  out.Put(quote);
  PutEscaped(out, value.data(), value.size(), keep);
  out.Put(quote);
}

void PutDeclaration(const char* version, const char* encoding, const char* standalone, Sink& out) {
  out.Put("<?xml ", 6);
  PutField(out, "version", 7, version);
  PutField(out, "encoding", 8, encoding);
  PutField(out, "standalone", 10, standalone);
  out.Put("?>", 2);
}

}  // namespace kelp
