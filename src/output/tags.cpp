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

void PutStartTag(const KelpElement& element, const KelpAttribute* first, Sink& out) {
  out.Put('<');
  PutCString(out, element.ValueStr());
  for (const KelpAttribute* a = first; a; a = a->Next()) {
    out.Put(' ');
    PutAttribute(*a, out);
  }
}

void PutEndTag(const KelpNode& element, Sink& out) {
  PutBetween(out, "</", element.ValueStr(), ">");
}

void PutComment(const KelpNode& comment, Sink& out) {
  PutBetween(out, "<!--", comment.ValueStr(), "-->");
}

void PutUnknown(const KelpNode& unknown, Sink& out) {
  PutBetween(out, "<", unknown.ValueStr(), ">");
}

void PutCdata(const KelpText& text, Sink& out) {
  const KELP_STRING& v = text.ValueStr();
  std::string_view rest(v.c_str(), strlen(v.c_str()));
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

void PutPlainText(const KelpText& text, Sink& out) {
  const KELP_STRING& v = text.ValueStr();
  PutEscaped(out, v.data(), v.size());
}

void PutAttribute(const KelpAttribute& attribute, Sink& out) {
  const KELP_STRING& value = attribute.ValueStr();
  const KELP_STRING& name = attribute.NameString();
  PutEscaped(out, name.data(), name.size());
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
  PutEscaped(out, value.data(), value.size());
  out.Put(quote);
}

void PutDeclaration(const KelpDeclaration& declaration, Sink& out) {
  out.Put("<?xml ", 6);
  PutField(out, "version", 7, declaration.Version());
  PutField(out, "encoding", 8, declaration.Encoding());
  PutField(out, "standalone", 10, declaration.Standalone());
  out.Put("?>", 2);
}

}  // namespace kelp
