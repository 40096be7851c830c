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
  kNone,    // no children: one empty-element tag
  kInline,  // a text child (plain or CDATA), or xml:space="preserve" on the element: its
            // content is written as it stands, with no line break or indentation added
            // anywhere inside it
  kBlock,   // children that are all markup: each may go on a line of its own
};

// The events, in document order. Every StartDocument has its EndDocument and every
// StartElement its EndElement (`empty` when its content was kNone), properly nested; a
// document is only ever the outermost container. Strings are valid only during the
// call. Every element inside one whose content is kInline is written inline too,
// whatever its own content: the layouts keep that state themselves.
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
