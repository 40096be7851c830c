// The pieces of markup that both layouts write the same way: Print's indented layout
// (layout.cpp) and the printer's (printer.cpp) differ only in where they put
// indentation and line breaks around these.
//
// Names, comment bodies, CDATA content, unknown markup and declaration values are
// written as stored, up to an embedded NUL; text and attributes go through the
// escaping, which writes a NUL as a character reference.
#ifndef KELP_OUTPUT_TAGS_H_
#define KELP_OUTPUT_TAGS_H_

#include "kelpdll.h"
#include "output/sink.h"

namespace kelp {

// "<name" and " name=\"value\"" for each attribute from `first` on; the caller closes
// the tag with " />" or ">".
void PutStartTag(const KelpElement& element, const KelpAttribute* first, Sink& out);
// "</name>".
void PutEndTag(const KelpNode& element, Sink& out);
// "<!--body-->".
void PutComment(const KelpNode& comment, Sink& out);
// "<content>".
void PutUnknown(const KelpNode& unknown, Sink& out);
// "<![CDATA[content]]>".
void PutCdata(const KelpText& text, Sink& out);
// The text, escaped.
void PutPlainText(const KelpText& text, Sink& out);
// name="value", both escaped; apostrophes when the stored value holds a double quote.
void PutAttribute(const KelpAttribute& attribute, Sink& out);
// <?xml version="..." encoding="..." standalone="..." ?> with the empty fields left out.
void PutDeclaration(const KelpDeclaration& declaration, Sink& out);

}  // namespace kelp

#endif  // KELP_OUTPUT_TAGS_H_
