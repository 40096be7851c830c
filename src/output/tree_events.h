// The events of a subtree, fed from the tree's links. A template over the layout, so
// that each layout's events are direct calls the compiler can inline; the walk keeps no
// stack, so the depth of the tree never reaches the C stack.
#ifndef KELP_OUTPUT_TREE_EVENTS_H_
#define KELP_OUTPUT_TREE_EVENTS_H_

#include <assert.h>

#include "kelpdll.h"
#include "output/events.h"

namespace kelp {

inline Content ContentOf(const KelpNode& element) {
  const KelpNode* first = element.FirstChild();
  if (!first) return Content::kNone;
  if (first == element.LastChild() && first->Type() == KelpNode::TEXT) {
    if (const KelpText* text = first->ToText())
      return text->CDATA() ? Content::kOnlyCdata : Content::kOnlyText;
  }
  return Content::kOther;
}

namespace tree_events {

// Sends the events that open `node` (all of a leaf's). True when its children follow.
template <typename Events>
bool Open(const KelpNode& node, Events& events) {
  switch (static_cast<KelpNode::NodeType>(node.Type())) {
    case KelpNode::DOCUMENT:
      events.StartDocument();
      return node.FirstChild() != nullptr;
    case KelpNode::ELEMENT:
      if (const KelpElement* element = node.ToElement()) {
        const Content content = ContentOf(*element);
        events.StartElement(element->ValueStr(), element->FirstAttribute(), content);
        return content != Content::kNone;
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

// Sends the event that closes `node` once its children are done; nothing for a leaf.
template <typename Events>
void Close(const KelpNode& node, Events& events) {
  switch (static_cast<KelpNode::NodeType>(node.Type())) {
    case KelpNode::DOCUMENT:
      events.EndDocument();
      return;
    case KelpNode::ELEMENT:
      if (node.ToElement()) events.EndElement(node.ValueStr(), ContentOf(node));
      return;
    case KelpNode::COMMENT:
    case KelpNode::UNKNOWN:
    case KelpNode::TEXT:
    case KelpNode::DECLARATION:
      return;
  }
  assert(!"a node of no known kind");
}

}  // namespace tree_events

// Feeds `events` the whole subtree of `root`, in document order. Stops early once
// events.ok() is false; returns events.ok().
template <typename Events>
bool FeedTree(const KelpNode& root, Events& events) {
  const KelpNode* node = &root;
  for (;;) {
    if (tree_events::Open(*node, events)) {
      if (!events.ok()) return false;
      node = node->FirstChild();
      continue;
    }
    // `node` is done: close every container it ends, then go on with the next sibling.
    for (;;) {
      tree_events::Close(*node, events);
      if (!events.ok()) return false;
      if (node == &root) return true;
      if (const KelpNode* next = node->NextSibling()) {
        node = next;
        break;
      }
      node = node->Parent();
    }
  }
}

}  // namespace kelp

#endif  // KELP_OUTPUT_TREE_EVENTS_H_
