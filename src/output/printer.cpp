// KelpPrinter: the visitor that prints into a string, and the two output operators,
// both in the layout of printer_layout.h.
//
// The operators write with one sink for the whole tree, straight into the caller's
// string or stream, since small appends to a growing string cost more than the
// printing itself. So does a KelpPrinter's walk of a document or an element
// (KelpPrinterWalk); a hook called on its own gathers its pieces in a sink on the stack
// and appends them to the buffer at once.
#include <limits.h>
#include <string.h>

#include <ostream>
#include <typeinfo>

#include "kelpdll.h"
#include "output/printer_layout.h"
#include "output/printer_walk.h"
#include "output/sink.h"
#include "output/tree_events.h"
#include "output/write.h"

namespace {

// KelpPrinter's depth once a write into its buffer has failed; a printer's depth is
// never negative otherwise. From then on it prints nothing more and every hook
// answers false, so the walk ends and its buffer holds the text up to the failure.
const int kFailed = INT_MIN;

// Runs one hook of a KelpPrinter: its pieces go into a sink and reach `buffer` at once.
// `node` says whose references are kept.
template <typename Step>
bool Hook(int& depth, bool& inlineText, const KELP_STRING& indent, const KELP_STRING& lineBreak,
          KELP_STRING* buffer, const KelpNode& node, Step step) {
  if (depth == kFailed) return false;
  kelp::StringSink out(buffer);
  kelp::PrinterLayout layout(depth, inlineText, indent, lineBreak,
                             kelp::KeptReferences(node.GetDocument()), out);
  step(layout);
  if (out.Flush()) return true;
  depth = kFailed;
  return false;
}

// Whether an element around `element`, among the `levels` open around it in the walk,
// writes its content inline. A hook runs on its own, so the inline content's depth is
// found again from the tree: it started at the outermost of them that holds text.
bool InlineAround(const KelpNode& element, int levels) {
  const KelpNode* node = element.Parent();
  for (int i = 0; i < levels && node && node->Type() == KelpNode::ELEMENT; ++i) {
    const KelpElement* around = node->ToElement();
    if (around && kelp::WrittenInline(*around)) return true;
    node = node->Parent();
  }
  return false;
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
                             kelp::KeptReferences(root.GetDocument()), out);
  if (kelp::WritePrinterLayout(root, layout) && out.Flush()) return true;
  printer.depth = kFailed;
  return false;
}

bool KelpPrinter::VisitEnter(const KelpElement& element, const KelpAttribute* firstAttribute) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer, element,
              [&](kelp::PrinterLayout& layout) {
                if (inlineText) layout.SetOpenInline(1);
                layout.StartElement(element.ValueStr(), firstAttribute, kelp::ContentOf(element));
              });
}

bool KelpPrinter::VisitEnter(const KelpDocument&) { return depth != kFailed; }

bool KelpPrinter::VisitExit(const KelpElement& element) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer, element,
              [&](kelp::PrinterLayout& layout) {
                // `depth` still counts this element.
                if (inlineText && !element.NoChildren())
                  layout.SetOpenInline(InlineAround(element, depth - 1) ? 2 : 1);
                layout.EndElement(element.ValueStr(), element.NoChildren());
              });
}

bool KelpPrinter::VisitExit(const KelpDocument&) { return depth != kFailed; }

bool KelpPrinter::Visit(const KelpUnknown& unknown) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer, unknown,
              [&](kelp::PrinterLayout& layout) { layout.Unknown(unknown.ValueStr()); });
}

bool KelpPrinter::Visit(const KelpComment& comment) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer, comment,
              [&](kelp::PrinterLayout& layout) { layout.Comment(comment.ValueStr()); });
}

bool KelpPrinter::Visit(const KelpText& text) {
  return Hook(depth, inlineText, indent, lineBreak, &buffer, text,
              [&](kelp::PrinterLayout& layout) { layout.Text(text.ValueStr(), text.CDATA()); });
}

bool KelpPrinter::Visit(const KelpDeclaration& declaration) {
  return Hook(
      depth, inlineText, indent, lineBreak, &buffer, declaration, [&](kelp::PrinterLayout& layout) {
        layout.Declaration(declaration.Version(), declaration.Encoding(), declaration.Standalone());
      });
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
    if (kelp::Write(base, kelp::WriteSettings::Compact(), sink)) return out << text;
  } else {
    kelp::StreamSink sink(out);
    if (kelp::Write(base, kelp::WriteSettings::Compact(), sink)) return out;
  }
  out.setstate(std::ios::badbit);
  return out;
}

// A failed print leaves the string as it was.
KELP_STRING& operator<<(KELP_STRING& out, const KelpNode& base) {
  const size_t before = out.size();
  kelp::StringSink sink(&out);
  if (!kelp::Write(base, kelp::WriteSettings::Compact(), sink)) out.resize(before);
  return out;
}
