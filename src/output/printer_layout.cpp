#include "output/printer_layout.h"

#include <limits.h>
#include <string.h>

#include "output/tags.h"
#include "output/tree_events.h"

namespace kelp {

void PrinterLayout::Indent() {
  if (indent_.empty()) return;
  const long long levels = depth_ + below_;
  // The default indent is the sink's own, which writes deep indents in large pieces.
  if (indent_.size() == 4 && memcmp(indent_.data(), "    ", 4) == 0) return out_.PutIndent(levels);
  for (long long i = 0; i < levels; ++i) out_.Put(indent_);
}

void PrinterLayout::StartElement(const KELP_STRING& name, const KelpAttribute* firstAttribute,
                                 Content content) {
  Indent();
  PutStartTag(name, firstAttribute, out_);
  switch (content) {
    case Content::kNone:
      out_.Put(" />", 3);
      out_.Put(lineBreak_);
      break;
    case Content::kOnlyText:
      out_.Put('>');
      inlineText_ = true;
      break;
    case Content::kOnlyCdata:
    case Content::kOther:
      out_.Put('>');
      out_.Put(lineBreak_);
      break;
  }
  if (depth_ < INT_MAX)
    ++depth_;
  else
    ++below_;
}

void PrinterLayout::EndElement(const KELP_STRING& name, bool empty) {
  if (below_ > 0)
    --below_;
  else
    --depth_;
  if (empty) return;
  if (inlineText_)
    inlineText_ = false;
  else
    Indent();
  PutEndTag(name, out_);
  out_.Put(lineBreak_);
}

void PrinterLayout::Unknown(const KELP_STRING& content) {
  Indent();
  PutUnknown(content, out_);
  out_.Put(lineBreak_);
}

void PrinterLayout::Comment(const KELP_STRING& body) {
  Indent();
  PutComment(body, out_);
  out_.Put(lineBreak_);
}

void PrinterLayout::Text(const KELP_STRING& text, bool cdata) {
  if (cdata) {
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

void PrinterLayout::Declaration(const char* version, const char* encoding, const char* standalone) {
  Indent();
  PutDeclaration(version, encoding, standalone, out_);
  out_.Put(lineBreak_);
}

KELP_FLATTEN bool WritePrinterLayout(const KelpNode& node, PrinterLayout& layout) {
  return FeedTree(node, layout);
}

}  // namespace kelp
