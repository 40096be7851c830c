// KelpPrinter: the visitor that prints into a string, and the two output operators.
//
// Every node goes on a line of its own, indented by `indent` per level and ended by
// `lineBreak`; the one exception is an element whose only child is plain text, which
// keeps the text and both tags on one line. With both strings empty (the stream
// layout of the operators) the output has no added white space at all.
//
// The layout is written once, in Layout below, over a sink. KelpPrinter gathers each
// hook's pieces in a sink on the stack and appends them to its buffer at once. The
// operators walk with a visitor of their own that keeps one sink for the whole walk,
// straight into the caller's string or stream, since small appends to a growing
// string cost more than the printing itself.
#include <string.h>

#include <ostream>

#include "kelpdll.h"
#include "output/layout.h"
#include "output/sink.h"

namespace {

void PutCString(kelp::Sink& out, const KELP_STRING& s) { out.Put(s.c_str(), strlen(s.c_str())); }

// The printer's state and where its text goes, for the length of one hook.
struct Layout {
  int& depth;
  bool& inlineText;
  const KELP_STRING& indent;
  const KELP_STRING& lineBreak;
  kelp::Sink& out;

  void Indent() {
    if (indent.empty()) return;
    for (int i = 0; i < depth; ++i) out.Put(indent);
  }

  void Enter(const KelpElement& element, const KelpAttribute* firstAttribute) {
    Indent();
    out.Put('<');
    PutCString(out, element.ValueStr());
    for (const KelpAttribute* a = firstAttribute; a; a = a->Next()) {
      out.Put(' ');
      kelp::PutAttribute(*a, out);
    }
    const KelpNode* first = element.FirstChild();
    if (!first) {
      out.Put(" />", 3);
      out.Put(lineBreak);
    } else {
      out.Put('>');
      const KelpText* text = first->ToText();
      if (text && first == element.LastChild() && !text->CDATA())
        inlineText = true;
      else
        out.Put(lineBreak);
    }
    ++depth;
  }

  void Exit(const KelpElement& element) {
    --depth;
    if (!element.FirstChild()) return;
    if (inlineText)
      inlineText = false;
    else
      Indent();
    out.Put("</", 2);
    PutCString(out, element.ValueStr());
    out.Put('>');
    out.Put(lineBreak);
  }

  void Unknown(const KelpUnknown& unknown) {
    Indent();
    out.Put('<');
    PutCString(out, unknown.ValueStr());
    out.Put('>');
    out.Put(lineBreak);
  }

  void Comment(const KelpComment& comment) {
    Indent();
    out.Put("<!--", 4);
    PutCString(out, comment.ValueStr());
    out.Put("-->", 3);
    out.Put(lineBreak);
  }

  void Text(const KelpText& text) {
    const KELP_STRING& v = text.ValueStr();
    if (text.CDATA()) {
      Indent();
      out.Put("<![CDATA[", 9);
      PutCString(out, v);
      out.Put("]]>", 3);
      out.Put(lineBreak);
    } else if (inlineText) {
      kelp::PutEscaped(out, v.data(), v.size());
    } else {
      Indent();
      kelp::PutEscaped(out, v.data(), v.size());
      out.Put(lineBreak);
    }
  }

  void Declaration(const KelpDeclaration& declaration) {
    Indent();
    kelp::PutDeclaration(declaration, out);
    out.Put(lineBreak);
  }
};

// The compact layout of the output operators, into one sink for the whole walk.
class CompactPrinter : public KelpVisitor {
 public:
  explicit CompactPrinter(kelp::Sink& out) : layout_{depth_, inlineText_, empty_, empty_, out} {}

  bool VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) override {
    layout_.Enter(element, firstAttribute);
    return true;
  }
  bool VisitExit(const KelpElement& element) override {
    layout_.Exit(element);
    return true;
  }
  bool Visit(const KelpUnknown& unknown) override {
    layout_.Unknown(unknown);
    return true;
  }
  bool Visit(const KelpComment& comment) override {
    layout_.Comment(comment);
    return true;
  }
  bool Visit(const KelpText& text) override {
    layout_.Text(text);
    return true;
  }
  bool Visit(const KelpDeclaration& declaration) override {
    layout_.Declaration(declaration);
    return true;
  }

 private:
  int depth_ = 0;
  bool inlineText_ = false;
  const KELP_STRING empty_;
  Layout layout_;
};

class StreamSink : public kelp::Sink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  ~StreamSink() override { Flush(); }

 private:
  bool Drain(const char* p, size_t n) override {
    out_.write(p, static_cast<std::streamsize>(n));
    return true;
  }
  std::ostream& out_;
};

}  // namespace

bool KelpPrinter::VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) {
  kelp::StringSink out(&buffer);
  Layout{depth, inlineText, indent, lineBreak, out}.Enter(element, firstAttribute);
  return true;
}

bool KelpPrinter::VisitEnter(const KelpDocument&) { return true; }

bool KelpPrinter::VisitExit(const KelpElement& element) {
  kelp::StringSink out(&buffer);
  Layout{depth, inlineText, indent, lineBreak, out}.Exit(element);
  return true;
}

bool KelpPrinter::VisitExit(const KelpDocument&) { return true; }

bool KelpPrinter::Visit(const KelpUnknown& unknown) {
  kelp::StringSink out(&buffer);
  Layout{depth, inlineText, indent, lineBreak, out}.Unknown(unknown);
  return true;
}

bool KelpPrinter::Visit(const KelpComment& comment) {
  kelp::StringSink out(&buffer);
  Layout{depth, inlineText, indent, lineBreak, out}.Comment(comment);
  return true;
}

bool KelpPrinter::Visit(const KelpText& text) {
  kelp::StringSink out(&buffer);
  Layout{depth, inlineText, indent, lineBreak, out}.Text(text);
  return true;
}

bool KelpPrinter::Visit(const KelpDeclaration& declaration) {
  kelp::StringSink out(&buffer);
  Layout{depth, inlineText, indent, lineBreak, out}.Declaration(declaration);
  return true;
}

void KelpPrinter::AppendIndent() {
  kelp::StringSink out(&buffer);
  Layout{depth, inlineText, indent, lineBreak, out}.Indent();
}

void KelpPrinter::AppendLineBreak() { buffer += lineBreak; }

std::ostream& operator<<(std::ostream& out, const KelpNode& base) {
  if (out.width() > 0) {
    // A field width pads the text as a whole, as for any string.
    KELP_STRING text;
    text << base;
    return out << text;
  }
  StreamSink sink(out);
  CompactPrinter printer(sink);
  base.Accept(&printer);
  return out;
}

KELP_STRING& operator<<(KELP_STRING& out, const KelpNode& base) {
  kelp::StringSink sink(&out);
  CompactPrinter printer(sink);
  base.Accept(&printer);
  return out;
}
