// The layout of KelpPrinter, and with both strings empty the compact layout of the
// output operators.
//
// Every node goes on a line of its own, indented by `indent` per level and ended by
// `lineBreak`, but for the content of an element that holds text (plain or CDATA) or
// keeps its white space (xml:space="preserve"): that element is written on one line
// with everything in it as it stands, nothing added inside. With both strings empty the
// output has no added white space at all.
#ifndef KELP_OUTPUT_PRINTER_LAYOUT_H_
#define KELP_OUTPUT_PRINTER_LAYOUT_H_

#include "kelpdll.h"
#include "output/escape.h"
#include "output/events.h"
#include "output/sink.h"

namespace kelp {

// The layout over a printer's state, which it reads and updates: a KelpPrinter keeps
// that state between its hooks, `inlineText` being whether the printer is inside
// inline content. `depth` stops at INT_MAX; the levels below that are counted apart,
// so that a walk still indents them and returns to the depth it started from.
class PrinterLayout final : public NodeEvents {
 public:
  PrinterLayout(int& depth, bool& inlineText, const KELP_STRING& indent,
                const KELP_STRING& lineBreak, References keep, Sink& out)
      : depth_(depth),
        inlineText_(inlineText),
        indent_(indent),
        lineBreak_(lineBreak),
        keep_(keep),
        out_(out) {}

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

  // How many elements of the inline content are open: set by a hook that runs alone,
  // before it sends an event, since the count lives only as long as one walk.
  void SetOpenInline(long long open) { inline_ = open; }

 private:
  void Indent();
  template <typename Put>
  void Leaf(Put put);

  int& depth_;
  long long below_ = 0;   // levels deeper than INT_MAX
  long long inline_ = 0;  // open elements of the inline content (0 outside it)
  bool& inlineText_;
  const KELP_STRING& indent_;
  const KELP_STRING& lineBreak_;
  References keep_;
  Sink& out_;
};

// Writes `node` and its subtree in the layout over the given state; false once a write
// has failed. The caller flushes the sink.
bool WritePrinterLayout(const KelpNode& node, PrinterLayout& layout);

}  // namespace kelp

#endif  // KELP_OUTPUT_PRINTER_LAYOUT_H_
