#include "output/tags.h"

#include <string.h>

#include <string_view>

#include "output/escape.h"

namespace kelp {

namespace {

void PutCString(Sink& out, const KELP_STRING& s) { out.Put(s.c_str(), strlen(s.c_str())); }

// open, the stored string as written, close; the lengths are those of literals.
template <size_t OpenSize, size_t CloseSize>
void PutBetween(Sink& out, const char (&open)[OpenSize], const KELP_STRING& s,
                const char (&close)[CloseSize]) {
  out.Put(open, OpenSize - 1);
  PutCString(out, s);
  out.Put(close, CloseSize - 1);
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
  out.Put('<');
  PutCString(out, name);
  SpaceRule rule = SpaceRule::kNone;
  for (const KelpAttribute* a = first; a; a = a->Next()) {
    out.Put(' ');
    PutAttribute(*a, keep, out);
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
