// The layout of KelpPrinter, and with both strings empty the compact layout of the
// output operators.
//
// Every node goes on a line of its own, indented by `indent` per level and ended by
// `lineBreak`; the one exception is an element whose only child is plain text, which
// keeps the text and both tags on one line. With both strings empty the output has no
// added white space at all.
#ifndef KELP_OUTPUT_PRINTER_LAYOUT_H_
#define KELP_OUTPUT_PRINTER_LAYOUT_H_

#include "kelpdll.h"
#include "output/events.h"
#include "output/sink.h"

namespace kelp {

// The layout over a printer's state, which it reads and updates: a KelpPrinter keeps
// that state between its hooks. `depth` stops at INT_MAX; the levels below that are
// counted apart, so that a walk still indents them and returns to the depth it started
// from.
class PrinterLayout final : public NodeEvents {
 public:
  PrinterLayout(int& depth, bool& inlineText, const KELP_STRING& indent,
                const KELP_STRING& lineBreak, Sink& out)
      : depth_(depth), inlineText_(inlineText), indent_(indent), lineBreak_(lineBreak), out_(out) {}

  void StartDocument() override {}
  void EndDocument() override {}
  void StartElement(const KELP_STRING& name, const KelpAttribute* firstAttribute,
                    Content content) override;
  void EndElement(const KELP_STRING& name, bool empty) override;
  void Unknown(const KELP_STRING& content) override;
  void Comment(const KELP_STRING& body) override;
  void Text(const KELP_STRING& text, bool cdata) override;
  void Declaration(const char* version, const char* encoding, const char* standalone) override;
  bool ok() const override { return out_.ok(); }

 private:
  void Indent();

  int& depth_;
  long long below_ = 0;  // levels deeper than INT_MAX
  bool& inlineText_;
  const KELP_STRING& indent_;
  const KELP_STRING& lineBreak_;
  Sink& out_;
};

// Writes `node` and its subtree in the layout over the given state; false once a write
// has failed. The caller flushes the sink.
bool WritePrinterLayout(const KelpNode& node, PrinterLayout& layout);

}  // namespace kelp

#endif  // KELP_OUTPUT_PRINTER_LAYOUT_H_
