/*
 * Turns a tree walk's events into indented XML on a sink. Start and end events move depth_ and
 * open_ in step, and while inline_ is above zero no line break or indentation is added.
 */
#include "output/indented_layout.h"

#include "output/tags.h"
#include "output/tree_events.h"

namespace kelp {

void IndentedLayout::StartElement(const KELP_STRING& name, const KelpAttribute* firstAttribute,
                                  Content content) {
  LineStart();
  const SpaceRule rule = PutStartTag(name, firstAttribute, keep_, out_);
  if (content == Content::kNone) {
    out_.Put(" />", 3);
  } else {
    out_.Put('>');
    // A non-empty b inside an outermost inline a raises inline_ from 1 to 2, so the end of b
    // leaves 1 and the rest of a stays inline.
    if (inline_ > 0 || WrittenInline(content, rule)) ++inline_;
  }
  ++depth_;
  ++open_;
}

void IndentedLayout::EndElement(const KELP_STRING& name, bool empty) {
  --depth_;
  --open_;
  // An empty element never raised inline_, so it must not lower it.
  if (!empty) {
    if (inline_ > 0) {
      --inline_;
    } else {
      out_.Put('\n');
      out_.PutIndent(depth_);
    }
    PutEndTag(name, out_);
  }
  // open_ is already lowered, so a document's direct child compares as 0 here.
  BreakAfter();
}

void IndentedLayout::Text(const KELP_STRING& text, bool cdata) {
  if (cdata)
    PutCdata(text, out_);
  else
    PutPlainText(text, keep_, out_);
  BreakAfter();
}

void IndentedLayout::Comment(const KELP_STRING& body) {
  LineStart();
  PutComment(body, out_);
  BreakAfter();
}

void IndentedLayout::Unknown(const KELP_STRING& content) {
  LineStart();
  PutUnknown(content, out_);
  BreakAfter();
}

void IndentedLayout::Declaration(const char* version, const char* encoding,
                                 const char* standalone) {
  if (inline_ == 0) BreakBefore();
  PutDeclaration(version, encoding, standalone, out_);
  BreakAfter();
}

KELP_FLATTEN bool WriteIndented(const KelpNode& node, int depth, References keep, Sink& out) {
  IndentedLayout layout(depth, keep, out);
  return FeedTree(node, layout);
}

}  // namespace kelp
