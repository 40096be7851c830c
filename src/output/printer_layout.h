// The layout of KelpPrinter and of the output operators, over a sink.
//
// Every node goes on a line of its own, indented by `indent` per level and ended by
// `lineBreak`; the one exception is an element whose only child is plain text, which
// keeps the text and both tags on one line. With both strings empty (the stream
// layout of the operators) the output has no added white space at all.
#ifndef KELP_OUTPUT_PRINTER_LAYOUT_H_
#define KELP_OUTPUT_PRINTER_LAYOUT_H_

#include "kelpdll.h"
#include "output/sink.h"

namespace kelp {

// A printer's state and where its text goes. `depth` stops at INT_MAX; the levels
// below that are counted apart, so that a walk still indents them and returns to the
// depth it started from.
class PrinterLayout {
 public:
  PrinterLayout(int& depth, bool& inlineText, const KELP_STRING& indent,
                const KELP_STRING& lineBreak, Sink& out)
      : depth_(depth), inlineText_(inlineText), indent_(indent), lineBreak_(lineBreak), out_(out) {}

  void Enter(const KelpElement& element, const KelpAttribute* firstAttribute);
  void Exit(const KelpElement& element);
  void Unknown(const KelpUnknown& unknown);
  void Comment(const KelpComment& comment);
  void Text(const KelpText& text);
  void Declaration(const KelpDeclaration& declaration);

  Sink& out() const { return out_; }

 private:
  void Indent();

  int& depth_;
  long long below_ = 0;  // levels deeper than INT_MAX
  bool& inlineText_;
  const KELP_STRING& indent_;
  const KELP_STRING& lineBreak_;
  Sink& out_;
};

// Prints every node it visits with `layout`, into the layout's one sink for the whole
// walk. Once a write has failed every hook answers false, which ends the walk.
class LayoutPrinter : public KelpVisitor {
 public:
  explicit LayoutPrinter(PrinterLayout& layout) : layout_(layout) {}

  bool VisitEnter(const KelpDocument&) override { return ok(); }
  bool VisitExit(const KelpDocument&) override { return ok(); }
  bool VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) override {
    if (ok()) layout_.Enter(element, firstAttribute);
    return ok();
  }
  bool VisitExit(const KelpElement& element) override {
    if (ok()) layout_.Exit(element);
    return ok();
  }
  bool Visit(const KelpUnknown& unknown) override {
    if (ok()) layout_.Unknown(unknown);
    return ok();
  }
  bool Visit(const KelpComment& comment) override {
    if (ok()) layout_.Comment(comment);
    return ok();
  }
  bool Visit(const KelpText& text) override {
    if (ok()) layout_.Text(text);
    return ok();
  }
  bool Visit(const KelpDeclaration& declaration) override {
    if (ok()) layout_.Declaration(declaration);
    return ok();
  }

 private:
  bool ok() const { return layout_.out().ok(); }
  PrinterLayout& layout_;
};

}  // namespace kelp

// Accept of a document or an element with a KelpPrinter: the printer's hooks, run as
// one walk over one sink into its buffer, instead of a sink per hook.
class KelpPrinterWalk {
 public:
  // The printer when it is exactly a KelpPrinter (not a class derived from it), else
  // null.
  static KelpPrinter* Of(KelpVisitor* visitor);
  // What root.Accept(&printer) gives, with the same text appended to the buffer.
  static bool Print(const KelpNode& root, KelpPrinter& printer);
};

#endif  // KELP_OUTPUT_PRINTER_LAYOUT_H_
