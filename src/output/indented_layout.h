// The indented layout of Print, PrintGZ and the saves.
//
// An element whose children are all markup puts each child on a line of its own,
// indented by four spaces per level of depth, and its end tag on a line of its own; an
// empty element is one tag. An element that holds text (plain or CDATA) or keeps its
// white space (xml:space="preserve") is written inline: its content goes out as it
// stands, with no line break or indentation added anywhere inside it, down to its
// deepest descendant. So the words of mixed content are never changed by the layout.
// Declarations are never indented; text adds no line break of its own. A document puts
// a line break after each of its nodes.
#ifndef KELP_OUTPUT_INDENTED_LAYOUT_H_
#define KELP_OUTPUT_INDENTED_LAYOUT_H_

#include "kelpdll.h"
#include "output/escape.h"
#include "output/events.h"
#include "output/sink.h"

namespace kelp {

class IndentedLayout final : public NodeEvents {
 public:
  // Starts at nesting level `depth`; keeps the references `keep` names.
  IndentedLayout(int depth, References keep, Sink& out) : depth_(depth), keep_(keep), out_(out) {}

  void StartDocument() override { breakLevel_ = 0; }
  void EndDocument() override { breakLevel_ = -1; }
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
  // Before markup that is indented, outside inline content: its line and indentation.
  void LineStart() {
    if (inline_ > 0) return;
    BreakBefore();
    out_.PutIndent(depth_);
  }
  // After a whole node: a line break when a document holds it.
  void BreakAfter() {
    if (open_ == breakLevel_) out_.Put('\n');
  }

  // Counted wide: a caller's depth near INT_MAX still indents every level below it.
  long long depth_;
  long long open_ = 0;         // elements entered and not yet left
  long long inline_ = 0;       // of those, how many are written inline (0: none)
  long long breakLevel_ = -1;  // 0 in a document: a line break after each of its nodes
  References keep_;
  Sink& out_;
};

// Writes `node` and its subtree in this layout at nesting level `depth`; false once a
// write has failed. The bytes may still sit in the sink's buffer: the caller flushes.
bool WriteIndented(const KelpNode& node, int depth, References keep, Sink& out);

}  // namespace kelp

#endif  // KELP_OUTPUT_INDENTED_LAYOUT_H_
