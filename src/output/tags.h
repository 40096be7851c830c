// The pieces of markup that every layout writes the same way: the indented layout
// (indented_layout.cpp) and the printer's (printer_layout.cpp) differ only in where
// they put indentation and line breaks around these.
//
// Names, comment bodies, CDATA content, unknown markup and declaration values are
// written as stored, up to an embedded NUL; text and attributes go through the
// escaping, which writes a NUL as a character reference.
#ifndef KELP_OUTPUT_TAGS_H_
#define KELP_OUTPUT_TAGS_H_

#include "kelpdll.h"
#include "output/escape.h"
#include "output/events.h"
#include "output/sink.h"

namespace kelp {

// "<name" and " name=\"value\"" for each attribute from `first` on; the caller closes
// the tag with " />" or ">". Returns the xml:space rule the attributes set, which the
// layouts need next.
SpaceRule PutStartTag(const KELP_STRING& name, const KelpAttribute* first, References keep,
                      Sink& out);
// The xml:space rule `attribute` sets: kNone unless it is xml:space and its value is
// "preserve" or "default".
inline SpaceRule SpaceRuleOf(const KelpAttribute& attribute) {
  const KELP_STRING& name = attribute.NameString();
  if (name.size() != 9 || name[0] != 'x' || name.compare("xml:space") != 0) return SpaceRule::kNone;
  const KELP_STRING& value = attribute.ValueStr();
  if (value == "preserve") return SpaceRule::kPreserve;
  if (value == "default") return SpaceRule::kDefault;
  return SpaceRule::kNone;
}
// "</name>".
void PutEndTag(const KELP_STRING& name, Sink& out);
// "<!--body-->".
void PutComment(const KELP_STRING& body, Sink& out);
// "<content>".
void PutUnknown(const KELP_STRING& content, Sink& out);
// "<![CDATA[content]]>".
void PutCdata(const KELP_STRING& content, Sink& out);
// The text, escaped, keeping the references `keep` names.
void PutPlainText(const KELP_STRING& text, References keep, Sink& out);
// name="value", both escaped as text is; apostrophes when the stored value holds a
// double quote.
void PutAttribute(const KelpAttribute& attribute, References keep, Sink& out);
// <?xml version="..." encoding="..." standalone="..." ?> with the empty fields left out.
void PutDeclaration(const char* version, const char* encoding, const char* standalone, Sink& out);

}  // namespace kelp

#endif  // KELP_OUTPUT_TAGS_H_
