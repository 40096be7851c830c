// The events of a subtree, fed from the tree's links. A template over the layout, so
// that each layout's events are direct calls the compiler can inline; the walk keeps no
// stack, so the depth of the tree never reaches the C stack.
#ifndef KELP_OUTPUT_TREE_EVENTS_H_
#define KELP_OUTPUT_TREE_EVENTS_H_

#include <assert.h>
#include <string.h>

#include "kelpdll.h"
#include "output/events.h"

namespace kelp {

// The value of the element's xml:space attribute when it is "preserve" or "default";
// null for none or any other value.
inline const char* SpaceRule(const KelpElement& element) {
  const char* rule = element.Attribute("xml:space");
  if (rule && (strcmp(rule, "preserve") == 0 || strcmp(rule, "default") == 0)) return rule;
  return nullptr;
}

// Whether `element` is in the scope of an xml:space="preserve": the nearest xml:space
// rule on it or an element around it says so.
inline bool InPreserveScope(const KelpNode& node) {
  for (const KelpNode* at = &node; at; at = at->Parent()) {
    const KelpElement* element = at->ToElement();
    if (!element) return false;
    if (const char* rule = SpaceRule(*element)) return rule[0] == 'p';
  }
  return false;
}

// What `element` holds; *onlyText is set to its one child when that is a text.
// `preserved`: the element is in the scope of an xml:space="preserve" set around it.
inline Content ContentOf(const KelpNode& element, const KelpText** onlyText,
                         bool preserved = false) {
  const KelpNode* first = element.FirstChild();
  if (!first) return Content::kNone;
  if (first == element.LastChild() && first->Type() == KelpNode::TEXT) {
    if (const KelpText* text = first->ToText()) {
      *onlyText = text;
      return Content::kInline;
    }
  }
  for (const KelpNode* child = first; child; child = child->NextSibling())
    if (child->Type() == KelpNode::TEXT) return Content::kInline;
  // The element's own rule holds over one set around it.
  if (const KelpElement* asElement = element.ToElement()) {
    if (const char* rule = SpaceRule(*asElement))
      return rule[0] == 'p' ? Content::kInline : Content::kBlock;
  }
  return preserved ? Content::kInline : Content::kBlock;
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
bool Open(const KelpNode& node, Events& events, bool preserved) {
  switch (static_cast<KelpNode::NodeType>(node.Type())) {
    case KelpNode::DOCUMENT:
      events.StartDocument();
      if (node.FirstChild()) return true;
      events.EndDocument();
      return false;
    case KelpNode::ELEMENT:
      if (const KelpElement* element = node.ToElement()) {
        const KelpText* onlyText = nullptr;
        const Content content = ContentOf(*element, &onlyText, preserved);
        events.StartElement(element->ValueStr(), element->FirstAttribute(), content);
        if (content == Content::kNone) {
          events.EndElement(element->ValueStr(), true);
          return false;
        }
        if (!onlyText) return true;
        events.Text(onlyText->ValueStr(), onlyText->CDATA());
        events.EndElement(element->ValueStr(), false);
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
// events.ok() is false when a container closes; returns events.ok(). An xml:space rule
// set around `root` holds for it as it does in its tree.
template <typename Events>
bool FeedTree(const KelpNode& root, Events& events) {
  const KelpNode* node = &root;
  bool preserved = root.Parent() && InPreserveScope(*root.Parent());
  for (;;) {
    const bool opened = tree_events::Open(*node, events, preserved);
    preserved = false;
    if (opened) {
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
