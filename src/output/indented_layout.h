// The indented layout of Print, PrintGZ and the saves.
//
// Elements, comments, unknown markup and CDATA sections start with four spaces per
// level of depth; declarations, attributes and plain text are never indented. An
// element writes no line break after its own end tag: the element around it puts one
// before each child that is not text, and a document puts one after each of its nodes.
// So plain text stays on the line of the markup around it, and an element whose only
// child is text keeps both tags on that line. A CDATA section brings its own line
// breaks, one before and one after.
#ifndef KELP_OUTPUT_INDENTED_LAYOUT_H_
#define KELP_OUTPUT_INDENTED_LAYOUT_H_

#include "kelpdll.h"
#include "output/events.h"
#include "output/sink.h"

namespace kelp {

class IndentedLayout final : public NodeEvents {
 public:
  // Starts at nesting level `depth`.
  IndentedLayout(int depth, Sink& out) : depth_(depth), out_(out) {}

  void StartDocument() override { inDocument_ = true; }
  void EndDocument() override { inDocument_ = false; }
  void StartElement(const KELP_STRING& name, const KelpAttribute* firstAttribute,
                    Content content) override;
  void EndElement(const KELP_STRING& name, bool empty) override;
  void Text(const KELP_STRING& text, bool cdata) override;
  void Comment(const KELP_STRING& body) override;
  void Unknown(const KELP_STRING& content) override;
  void Declaration(const char* version, const char* encoding, const char* standalone) override;
  bool ok() const override { return out_.ok(); }

 private:
  // Before markup that is not text: a line break when an element holds it.
  void BreakBefore() {
    if (open_ > 0) out_.Put('\n');
  }
  // After a whole node: a line break when a document holds it.
  void BreakAfter() {
    if (open_ == 0 && inDocument_) out_.Put('\n');
  }

  // Counted wide: a caller's depth near INT_MAX still indents every level below it.
  long long depth_;
  long long open_ = 0;           // elements entered and not yet left
  bool closeAfterText_ = false;  // the open element's one child is text: no break before its end
  bool inDocument_ = false;
  Sink& out_;
};

// Writes `node` and its subtree in this layout at nesting level `depth`; false once a
// write has failed. The bytes may still sit in the sink's buffer: the caller flushes.
bool WriteIndented(const KelpNode& node, int depth, Sink& out);

}  // namespace kelp

#endif  // KELP_OUTPUT_INDENTED_LAYOUT_H_
