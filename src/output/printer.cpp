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
    // The default indent is the sink's own, which writes deep indents in large pieces.
    if (indent.size() == 4 && memcmp(indent.data(), "    ", 4) == 0) return out.PutIndent(depth);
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

class StreamSink : public kelp::Sink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  ~StreamSink() override { Flush(); }

 private:
  // A stream that throws on failure would throw out of the sink's destructor; its
  // failure is reported by setstate once the walk is over instead.
  bool Drain(const char* p, size_t n) override {
    try {
      out_.write(p, static_cast<std::streamsize>(n));
    } catch (...) {
      return false;
    }
    return !out_.fail();
  }
  std::ostream& out_;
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

void KelpPrinter::AppendIndent() {
  Hook(depth, inlineText, indent, lineBreak, &buffer, [](Layout layout) { layout.Indent(); });
}

void KelpPrinter::AppendLineBreak() {
  Hook(depth, inlineText, indent, lineBreak, &buffer,
       [&](Layout layout) { layout.out.Put(lineBreak); });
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
    StreamSink sink(out);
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
