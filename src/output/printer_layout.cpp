/*
 * Turns the events of a tree walk, or of one printer hook, into markup in a sink, adding indents
 * and line breaks only outside inline content. Starting an element deepens the level and ending it
 * undoes that, so the two must come in pairs, even for an empty element.
 */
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
  // A zero or negative level writes nothing.
  for (long long i = 0; i < levels; ++i) out_.Put(indent_);
}

void PrinterLayout::StartElement(const KELP_STRING& name, const KelpAttribute* firstAttribute,
                                 Content content) {
  if (inlineText_) {
    PutStartTag(name, firstAttribute, keep_, out_);
    if (content == Content::kNone) {
      out_.Put(" />", 3);
    } else {
      out_.Put('>');
      // Empty elements are not counted, as their end returns before the count is lowered.
      ++inline_;
    }
  } else {
    Indent();
    // The tag's attributes can themselves make the content inline, so the choice waits for their
    // rule.
    const SpaceRule rule = PutStartTag(name, firstAttribute, keep_, out_);
    if (content == Content::kNone) {
      out_.Put(" />", 3);
      out_.Put(lineBreak_);
    } else if (WrittenInline(content, rule)) {
      out_.Put('>');
      inlineText_ = true;
      inline_ = 1;
    } else {
      out_.Put('>');
      out_.Put(lineBreak_);
    }
  }
  if (depth_ < INT_MAX)
    ++depth_;
  else
    ++below_;
}

void PrinterLayout::EndElement(const KELP_STRING& name, bool empty) {
  // Levels past INT_MAX came last, so they are taken off first.
  if (below_ > 0)
    --below_;
  else
    --depth_;
  if (empty) return;
  if (inlineText_) {
    PutEndTag(name, out_);
    // In <p>a<b>c</b></p>, p sets 1 and b makes it 2; </b> leaves 1 and adds no break, </p>
    // reaches 0 and ends the line.
    if (--inline_ > 0) return;
    inlineText_ = false;
  } else {
    // The level is already lowered, which lines this tag up with its start tag.
    Indent();
    PutEndTag(name, out_);
  }
  out_.Put(lineBreak_);
}

// A leaf's own line, unless it stands in inline content.
template <typename Put>
void PrinterLayout::Leaf(Put put) {
  if (inlineText_) return put();
  Indent();
  put();
  out_.Put(lineBreak_);
}

void PrinterLayout::Unknown(const KELP_STRING& content) {
  Leaf([&] { PutUnknown(content, out_); });
}

void PrinterLayout::Comment(const KELP_STRING& body) {
  Leaf([&] { PutComment(body, out_); });
}

void PrinterLayout::Text(const KELP_STRING& text, bool cdata) {
  Leaf([&] { cdata ? PutCdata(text, out_) : PutPlainText(text, keep_, out_); });
}

void PrinterLayout::Declaration(const char* version, const char* encoding, const char* standalone) {
  Leaf([&] { PutDeclaration(version, encoding, standalone, out_); });
}

KELP_FLATTEN bool WritePrinterLayout(const KelpNode& node, PrinterLayout& layout) {
  return FeedTree(node, layout);
}

}  // namespace kelp
