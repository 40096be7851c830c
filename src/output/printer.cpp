// KelpPrinter: the visitor that prints into a string, and the two output operators,
// both in the layout of printer_layout.h.
//
// The operators walk with a LayoutPrinter that keeps one sink for the whole walk,
// straight into the caller's string or stream, since small appends to a growing string
// cost more than the printing itself. So does a KelpPrinter's walk of a document or an
// element (KelpPrinterWalk); a hook called on its own gathers its pieces in a sink on
// the stack and appends them to the buffer at once.
#include <limits.h>
#include <string.h>

#include <ostream>
#include <typeinfo>

#include "kelpdll.h"
#include "output/printer_layout.h"
#include "output/sink.h"
#include "output/tags.h"

namespace kelp {

void PrinterLayout::Indent() {
  if (indent_.empty()) return;
  const long long levels = depth_ + below_;
  // The default indent is the sink's own, which writes deep indents in large pieces.
  if (indent_.size() == 4 && memcmp(indent_.data(), "    ", 4) == 0) return out_.PutIndent(levels);
  for (long long i = 0; i < levels; ++i) out_.Put(indent_);
}

void PrinterLayout::Enter(const KelpElement& element, const KelpAttribute* firstAttribute) {
  Indent();
  PutStartTag(element, firstAttribute, out_);
  const KelpNode* first = element.FirstChild();
  if (!first) {
    out_.Put(" />", 3);
    out_.Put(lineBreak_);
  } else {
    out_.Put('>');
    const KelpText* text = first->ToText();
    if (text && first == element.LastChild() && !text->CDATA())
      inlineText_ = true;
    else
      out_.Put(lineBreak_);
  }
  if (depth_ < INT_MAX)
    ++depth_;
  else
    ++below_;
}

void PrinterLayout::Exit(const KelpElement& element) {
  if (below_ > 0)
    --below_;
  else
    --depth_;
  if (!element.FirstChild()) return;
  if (inlineText_)
    inlineText_ = false;
  else
    Indent();
  PutEndTag(element, out_);
  out_.Put(lineBreak_);
}

void PrinterLayout::Unknown(const KelpUnknown& unknown) {
  Indent();
  PutUnknown(unknown, out_);
  out_.Put(lineBreak_);
}

void PrinterLayout::Comment(const KelpComment& comment) {
  Indent();
  PutComment(comment, out_);
  out_.Put(lineBreak_);
}

void PrinterLayout::Text(const KelpText& text) {
  if (text.CDATA()) {
    Indent();
    PutCdata(text, out_);
    out_.Put(lineBreak_);
  } else if (inlineText_) {
    PutPlainText(text, out_);
  } else {
    Indent();
    PutPlainText(text, out_);
    out_.Put(lineBreak_);
  }
}

void PrinterLayout::Declaration(const KelpDeclaration& declaration) {
  Indent();
  PutDeclaration(declaration, out_);
  out_.Put(lineBreak_);
}

}  // namespace kelp

namespace {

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
  kelp::PrinterLayout layout(depth, inlineText, indent, lineBreak, out);
  step(layout);
  if (out.Flush()) return true;
  depth = kFailed;
  return false;
}

// The printer's layout over `out` for a whole walk from `root`; false when a write
// failed.
bool PrintWalk(const KelpNode& root, kelp::PrinterLayout& layout) {
  kelp::LayoutPrinter printer(layout);
  return root.Accept(&printer) && layout.out().Flush();
}

// The compact layout of the output operators, into `out`; false when a write failed.
bool PrintCompact(const KelpNode& node, kelp::Sink& out) {
  static const KELP_STRING kNone;
  int depth = 0;
  bool inlineText = false;
  kelp::PrinterLayout layout(depth, inlineText, kNone, kNone, out);
  return PrintWalk(node, layout);
}

}  // namespace

KelpPrinter* KelpPrinterWalk::Of(KelpVisitor* visitor) {
  if (!visitor || typeid(*visitor) != typeid(KelpPrinter)) return nullptr;
  return static_cast<KelpPrinter*>(visitor);
}

bool KelpPrinterWalk::Print(const KelpNode& root, KelpPrinter& printer) {
  if (printer.depth == kFailed) return false;
  kelp::StringSink out(&printer.buffer);
  kelp::PrinterLayout layout(printer.depth, printer.inlineText, printer.indent, printer.lineBreak,
                             out);
  if (PrintWalk(root, layout)) return true;
  printer.depth = kFailed;
  return false;
}

bool KelpPrinter::VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](kelp::PrinterLayout& layout) { layout.Enter(element, firstAttribute); });
}

bool KelpPrinter::VisitEnter(const KelpDocument&) { return depth != kFailed; }

bool KelpPrinter::VisitExit(const KelpElement& element) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](kelp::PrinterLayout& layout) { layout.Exit(element); });
}

bool KelpPrinter::VisitExit(const KelpDocument&) { return depth != kFailed; }

bool KelpPrinter::Visit(const KelpUnknown& unknown) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](kelp::PrinterLayout& layout) { layout.Unknown(unknown); });
}

bool KelpPrinter::Visit(const KelpComment& comment) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](kelp::PrinterLayout& layout) { layout.Comment(comment); });
}

bool KelpPrinter::Visit(const KelpText& text) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](kelp::PrinterLayout& layout) { layout.Text(text); });
}

bool KelpPrinter::Visit(const KelpDeclaration& declaration) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer,
              [&](kelp::PrinterLayout& layout) { layout.Declaration(declaration); });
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
    if (PrintCompact(base, sink)) return out << text;
  } else {
    kelp::StreamSink sink(out);
    if (PrintCompact(base, sink)) return out;
  }
  out.setstate(std::ios::badbit);
  return out;
}

// A failed print leaves the string as it was.
KELP_STRING& operator<<(KELP_STRING& out, const KelpNode& base) {
  const size_t before = out.size();
  kelp::StringSink sink(&out);
  if (!PrintCompact(base, sink)) out.resize(before);
  return out;
}
