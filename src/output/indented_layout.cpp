#include "output/indented_layout.h"

#include "output/tags.h"
#include "output/tree_events.h"

namespace kelp {

void IndentedLayout::StartElement(const KELP_STRING& name, const KelpAttribute* firstAttribute,
                                  Content content) {
  BreakBefore();
  out_.PutIndent(depth_);
  PutStartTag(name, firstAttribute, out_);
  if (content == Content::kNone)
    out_.Put(" />", 3);
  else
    out_.Put('>');
  closeAfterText_ = content == Content::kOnlyText || content == Content::kOnlyCdata;
  ++depth_;
  ++open_;
}

void IndentedLayout::EndElement(const KELP_STRING& name, bool empty) {
  --depth_;
  --open_;
  if (!empty) {
    // An element that holds one text is closed right after it; no other can be open
    // in between.
    if (!closeAfterText_) {
      out_.Put('\n');
      out_.PutIndent(depth_);
    }
    PutEndTag(name, out_);
  }
  closeAfterText_ = false;
  BreakAfter();
}

void IndentedLayout::Text(const KELP_STRING& text, bool cdata) {
  if (cdata) {
    out_.Put('\n');
    out_.PutIndent(depth_);
    PutCdata(text, out_);
    out_.Put('\n');
  } else {
    PutPlainText(text, out_);
  }
  BreakAfter();
}

void IndentedLayout::Comment(const KELP_STRING& body) {
  BreakBefore();
  out_.PutIndent(depth_);
  PutComment(body, out_);
  BreakAfter();
}

void IndentedLayout::Unknown(const KELP_STRING& content) {
  BreakBefore();
  out_.PutIndent(depth_);
  PutUnknown(content, out_);
  BreakAfter();
}

void IndentedLayout::Declaration(const char* version, const char* encoding,
                                 const char* standalone) {
  BreakBefore();
  PutDeclaration(version, encoding, standalone, out_);
  BreakAfter();
}

KELP_FLATTEN bool WriteIndented(const KelpNode& node, int depth, Sink& out) {
  IndentedLayout layout(depth, out);
  return FeedTree(node, layout);
}

}  // namespace kelp
