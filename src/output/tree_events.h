// The events of a subtree, fed from the tree's links. A template over the layout, so
// that each layout's events are direct calls the compiler can inline; the walk keeps no
// stack, so the depth of the tree never reaches the C stack.
#ifndef KELP_OUTPUT_TREE_EVENTS_H_
#define KELP_OUTPUT_TREE_EVENTS_H_

#include <assert.h>

#include "kelpdll.h"
#include "output/events.h"

namespace kelp {

// What `element` holds; *onlyText is set to its one child when that is a text.
inline Content ContentOf(const KelpNode& element, const KelpText** onlyText) {
  const KelpNode* first = element.FirstChild();
  if (!first) return Content::kNone;
  if (first == element.LastChild() && first->Type() == KelpNode::TEXT) {
    if (const KelpText* text = first->ToText()) {
      *onlyText = text;
      return text->CDATA() ? Content::kOnlyCdata : Content::kOnlyText;
    }
  }
  return Content::kOther;
}

inline Content ContentOf(const KelpNode& element) {
  const KelpText* onlyText = nullptr;
  return ContentOf(element, &onlyText);
}

namespace tree_events {

// Sends the events of `node` up to its children: all of them for a leaf, an empty
// element or an element that holds one text (sent at once, without going down to it).
// True when its other children follow.
template <typename Events>
bool Open(const KelpNode& node, Events& events) {
  switch (static_cast<KelpNode::NodeType>(node.Type())) {
    case KelpNode::DOCUMENT:
      events.StartDocument();
      if (node.FirstChild()) return true;
      events.EndDocument();
      return false;
    case KelpNode::ELEMENT:
      if (const KelpElement* element = node.ToElement()) {
        const KelpText* onlyText = nullptr;
        const Content content = ContentOf(*element, &onlyText);
        events.StartElement(element->ValueStr(), element->FirstAttribute(), content);
        if (content == Content::kOther) return true;
        if (onlyText) events.Text(onlyText->ValueStr(), onlyText->CDATA());
        events.EndElement(element->ValueStr(), content == Content::kNone);
      }
      return false;
    case KelpNode::COMMENT:
      events.Comment(node.ValueStr());
      return false;
    case KelpNode::UNKNOWN:
      events.Unknown(node.ValueStr());
      return false;
    case KelpNode::TEXT:
      if (const KelpText* text = node.ToText()) events.Text(text->ValueStr(), text->CDATA());
      return false;
    case KelpNode::DECLARATION:
      if (const KelpDeclaration* declaration = node.ToDeclaration())
        events.Declaration(declaration->Version(), declaration->Encoding(),
                           declaration->Standalone());
      return false;
  }
  assert(!"a node of no known kind");
  return false;
}

// Sends the event that closes `node`, a document or an element, once its children
// are done.
template <typename Events>
void Close(const KelpNode& node, Events& events) {
  switch (static_cast<KelpNode::NodeType>(node.Type())) {
    case KelpNode::DOCUMENT:
      events.EndDocument();
      return;
    case KelpNode::ELEMENT:
      events.EndElement(node.ValueStr(), false);
      return;
    case KelpNode::COMMENT:
    case KelpNode::UNKNOWN:
    case KelpNode::TEXT:
    case KelpNode::DECLARATION:
      break;
  }
  assert(!"only a document or an element has children");
}

}  // namespace tree_events

// Feeds `events` the whole subtree of `root`, in document order. Stops early once
// events.ok() is false when a container closes; returns events.ok().
template <typename Events>
bool FeedTree(const KelpNode& root, Events& events) {
  const KelpNode* node = &root;
  for (;;) {
    if (tree_events::Open(*node, events)) {
      node = node->FirstChild();
      continue;
    }
    // `node` is done: close every container it ends, then go on with the next sibling.
    for (;;) {
      if (node == &root) return events.ok();
      if (const KelpNode* next = node->NextSibling()) {
        node = next;
        break;
      }
      node = node->Parent();
      tree_events::Close(*node, events);
      if (!events.ok()) return false;
    }
  }
}

}  // namespace kelp

#endif  // KELP_OUTPUT_TREE_EVENTS_H_
