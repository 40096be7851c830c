// KelpPrinter: the visitor that prints into a string, and the two output operators.
//
// Every node goes on a line of its own, indented by `indent` per level and ended by
// `lineBreak`; the one exception is an element whose only child is plain text, which
// keeps the text and both tags on one line. With both strings empty (the stream
// layout of the operators) the output has no added white space at all.
#include <string.h>

#include <ostream>

#include "kelpdll.h"
#include "output/escape.h"

namespace {

void AppendCString(KELP_STRING* out, const KELP_STRING& s) {
  out->append(s.c_str(), strlen(s.c_str()));
}

}  // namespace

bool KelpPrinter::VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) {
  AppendIndent();
  buffer += '<';
  AppendCString(&buffer, element.ValueStr());
  for (const KelpAttribute* a = firstAttribute; a; a = a->Next()) {
    buffer += ' ';
    a->Print(0, 0, &buffer);
  }
  const KelpNode* first = element.FirstChild();
  if (!first) {
    buffer += " />";
    AppendLineBreak();
  } else {
    buffer += '>';
    const KelpText* text = first->ToText();
    if (text && first == element.LastChild() && !text->CDATA())
      inlineText = true;
    else
      AppendLineBreak();
  }
  ++depth;
  return true;
}

bool KelpPrinter::VisitEnter(const KelpDocument&) { return true; }

bool KelpPrinter::VisitExit(const KelpElement& element) {
  --depth;
  if (!element.FirstChild()) return true;
  if (inlineText)
    inlineText = false;
  else
    AppendIndent();
  buffer += "</";
  AppendCString(&buffer, element.ValueStr());
  buffer += '>';
  AppendLineBreak();
  return true;
}

bool KelpPrinter::VisitExit(const KelpDocument&) { return true; }

bool KelpPrinter::Visit(const KelpUnknown& unknown) {
  AppendIndent();
  buffer += '<';
  AppendCString(&buffer, unknown.ValueStr());
  buffer += '>';
  AppendLineBreak();
  return true;
}

bool KelpPrinter::Visit(const KelpComment& comment) {
  AppendIndent();
  buffer += "<!--";
  AppendCString(&buffer, comment.ValueStr());
  buffer += "-->";
  AppendLineBreak();
  return true;
}

bool KelpPrinter::Visit(const KelpText& text) {
  if (text.CDATA()) {
    AppendIndent();
    buffer += "<![CDATA[";
    AppendCString(&buffer, text.ValueStr());
    buffer += "]]>";
    AppendLineBreak();
  } else if (inlineText) {
    kelp::EncodeString(text.ValueStr(), &buffer);
  } else {
    AppendIndent();
    kelp::EncodeString(text.ValueStr(), &buffer);
    AppendLineBreak();
  }
  return true;
}

bool KelpPrinter::Visit(const KelpDeclaration& declaration) {
  AppendIndent();
  declaration.Print(0, 0, &buffer);
  AppendLineBreak();
  return true;
}

void KelpPrinter::AppendIndent() {
  if (indent.empty()) return;
  for (int i = 0; i < depth; ++i) buffer += indent;
}

void KelpPrinter::AppendLineBreak() { buffer += lineBreak; }

std::ostream& operator<<(std::ostream& out, const KelpNode& base) {
  KelpPrinter printer;
  printer.SetStreamPrinting();
  base.Accept(&printer);
  out << printer.Str();
  return out;
}

KELP_STRING& operator<<(KELP_STRING& out, const KelpNode& base) {
  KelpPrinter printer;
  printer.SetStreamPrinting();
  base.Accept(&printer);
  out += printer.Str();
  return out;
}
