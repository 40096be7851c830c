// What the layouts are written against: a document's content as a sequence of events in
// document order. Each layout is one class that turns these events into text on a
// Sink; a tree walk (tree_events.h) feeds them from a tree, and anything else that
// knows the content in order, with one look at an element's children, can feed them
// too.
#ifndef KELP_OUTPUT_EVENTS_H_
#define KELP_OUTPUT_EVENTS_H_

#include "kelpdll.h"

// A layout's walk of a whole tree is marked with this, so that the layout's events are
// inlined into it: a print is one loop over the tree, not a call per event.
#if defined(__GNUC__)
#define KELP_FLATTEN __attribute__((flatten))
#else
#define KELP_FLATTEN
#endif

namespace kelp {

// What an element holds, as far as a layout must know it before the first child.
enum class Content : unsigned char {
  kNone,             // no children: one empty-element tag
  kText,             // a text child (plain or CDATA) among its children
  kMarkup,           // children that are all markup
  kPreservedMarkup,  // the same, in the scope of an xml:space="preserve" set around it
};

// The xml:space rule an element sets by its own attribute.
enum class SpaceRule : unsigned char { kNone, kPreserve, kDefault };

// Whether an element is written inline: its content goes out as it stands, with no
// line break or indentation added anywhere inside it. An element that holds text is;
// so is one in the scope of xml:space="preserve", which its own attribute may open or
// end.
inline bool WrittenInline(Content content, SpaceRule own) {
  switch (own) {
    case SpaceRule::kPreserve:
      return content != Content::kNone;
    case SpaceRule::kDefault:
      return content == Content::kText;
    case SpaceRule::kNone:
      break;
  }
  return content == Content::kText || content == Content::kPreservedMarkup;
}

// The events, in document order. Every StartDocument has its EndDocument and every
// StartElement its EndElement (`empty` when its content was kNone), properly nested; a
// document is only ever the outermost container. Strings are valid only during the
// call. Every element inside one written inline is written inline too, whatever its
// own content: the layouts keep that state themselves, and read the element's own
// xml:space rule from its attributes as they write them.
class NodeEvents {
 public:
  virtual void StartDocument() = 0;
  virtual void EndDocument() = 0;
  virtual void StartElement(const KELP_STRING& name, const KelpAttribute* firstAttribute,
                            Content content) = 0;
  virtual void EndElement(const KELP_STRING& name, bool empty) = 0;
  virtual void Text(const KELP_STRING& text, bool cdata) = 0;
  virtual void Comment(const KELP_STRING& body) = 0;
  virtual void Unknown(const KELP_STRING& content) = 0;
  virtual void Declaration(const char* version, const char* encoding, const char* standalone) = 0;
  // False once a write has failed: whoever feeds the events may stop.
  virtual bool ok() const = 0;

 protected:
  ~NodeEvents() = default;
};

}  // namespace kelp

#endif  // KELP_OUTPUT_EVENTS_H_
