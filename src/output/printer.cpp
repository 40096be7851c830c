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
#include <limits.h>
#include <string.h>

#include <ostream>

#include "kelpdll.h"
#include "output/sink.h"
#include "output/tags.h"

namespace {

// The printer's state and where its text goes, for the length of one hook.
struct Layout {
  int& depth;
  bool& inlineText;
  const KELP_STRING& indent;
  const KELP_STRING& lineBreak;
  kelp::Sink& out;

  void Indent() {
    if (indent.empty()) return;
    // The default indent is the sink's own, which writes deep indents in large pieces.
    if (indent.size() == 4 && memcmp(indent.data(), "    ", 4) == 0) return out.PutIndent(depth);
    for (int i = 0; i < depth; ++i) out.Put(indent);
  }

  void Enter(const KelpElement& element, const KelpAttribute* firstAttribute) {
    Indent();
    kelp::PutStartTag(element, firstAttribute, out);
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
    kelp::PutEndTag(element, out);
    out.Put(lineBreak);
  }

  void Unknown(const KelpUnknown& unknown) {
    Indent();
    kelp::PutUnknown(unknown, out);
    out.Put(lineBreak);
  }

  void Comment(const KelpComment& comment) {
    Indent();
    kelp::PutComment(comment, out);
    out.Put(lineBreak);
  }

  void Text(const KelpText& text) {
    if (text.CDATA()) {
      Indent();
      kelp::PutCdata(text, out);
      out.Put(lineBreak);
    } else if (inlineText) {
      kelp::PutPlainText(text, out);
    } else {
      Indent();
      kelp::PutPlainText(text, out);
      out.Put(lineBreak);
    }
  }

  void Declaration(const KelpDeclaration& declaration) {
    Indent();
    kelp::PutDeclaration(declaration, out);
    out.Put(lineBreak);
  }
};

// The compact layout of the output operators, into one sink for the whole walk. Once
// a write has failed every hook answers false, which ends the walk.
class CompactPrinter : public KelpVisitor {
 public:
  explicit CompactPrinter(kelp::Sink& out)
      : out_(out), layout_{depth_, inlineText_, empty_, empty_, out} {}

  bool VisitEnter(const KelpDocument&) override { return out_.ok(); }
  bool VisitExit(const KelpDocument&) override { return out_.ok(); }
  bool VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) override {
    if (out_.ok()) layout_.Enter(element, firstAttribute);
    return out_.ok();
  }
  bool VisitExit(const KelpElement& element) override {
    if (out_.ok()) layout_.Exit(element);
    return out_.ok();
  }
  bool Visit(const KelpUnknown& unknown) override {
    if (out_.ok()) layout_.Unknown(unknown);
    return out_.ok();
  }
  bool Visit(const KelpComment& comment) override {
    if (out_.ok()) layout_.Comment(comment);
    return out_.ok();
  }
  bool Visit(const KelpText& text) override {
    if (out_.ok()) layout_.Text(text);
    return out_.ok();
  }
  bool Visit(const KelpDeclaration& declaration) override {
    if (out_.ok()) layout_.Declaration(declaration);
    return out_.ok();
  }

 private:
  kelp::Sink& out_;
  int depth_ = 0;
  bool inlineText_ = false;
  const KELP_STRING empty_;
  Layout layout_;
};

// KelpPrinter's depth once a write into its buffer has failed; a printer's depth is
// never negative otherwise. From then on it prints nothing more and every hook
// answers false, so the walk ends and its buffer holds the text up to the failure.
const int kFailed = INT_MIN;

// Runs one hook of a KelpPrinter: its pieces go into a sink and reach `buffer` at once.
template <typename Step>
bool Hook(int& depth, bool& inlineText, const KELP_STRING& indent, const KELP_STRING& lineBreak,
          KELP_STRING* buffer, Step step) {
  if (depth == kFailed) return false;
  kelp::StringSink out(buffer);
  step(Layout{depth, inlineText, indent, lineBreak, out});
  if (out.Flush()) return true;
  depth = kFailed;
  return false;
}

}  // namespace

bool KelpPrinter::VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](Layout layout) { layout.Enter(element, firstAttribute); });
}

bool KelpPrinter::VisitEnter(const KelpDocument&) { return depth != kFailed; }

bool KelpPrinter::VisitExit(const KelpElement& element) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](Layout layout) { layout.Exit(element); });
}

bool KelpPrinter::VisitExit(const KelpDocument&) { return depth != kFailed; }

bool KelpPrinter::Visit(const KelpUnknown& unknown) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](Layout layout) { layout.Unknown(unknown); });
}

bool KelpPrinter::Visit(const KelpComment& comment) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](Layout layout) { layout.Comment(comment); });
}

bool KelpPrinter::Visit(const KelpText& text) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](Layout layout) { layout.Text(text); });
}

bool KelpPrinter::Visit(const KelpDeclaration& declaration) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](Layout layout) { layout.Declaration(declaration); });
}

// A failed print leaves the stream failed; the text written before the failure stays.
std::ostream& operator<<(std::ostream& out, const KelpNode& base) {
  // As for any string written: a stream that is not good takes nothing and gains
  // failbit (the sentry sets it), and a tied stream is flushed first.
  const std::ostream::sentry ready(out);
  if (!ready) return out;
  if (out.width() > 0) {
    // A field width pads the text as a whole, as for any string.
    KELP_STRING text;
    kelp::StringSink sink(&text);
    CompactPrinter printer(sink);
    if (base.Accept(&printer) && sink.Flush()) return out << text;
  } else {
    kelp::StreamSink sink(out);
    CompactPrinter printer(sink);
    if (base.Accept(&printer) && sink.Flush()) return out;
  }
  out.setstate(std::ios::badbit);
  return out;
}

// A failed print leaves the string as it was.
KELP_STRING& operator<<(KELP_STRING& out, const KelpNode& base) {
  const size_t before = out.size();
  kelp::StringSink sink(&out);
  CompactPrinter printer(sink);
  if (!base.Accept(&printer) || !sink.Flush()) out.resize(before);
  return out;
}
