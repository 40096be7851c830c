// The events of a subtree, fed from the tree's links. A template over the layout, so
// that each layout's events are direct calls the compiler can inline; the walk keeps no
// stack, so the depth of the tree never reaches the C stack.
#ifndef KELP_OUTPUT_TREE_EVENTS_H_
#define KELP_OUTPUT_TREE_EVENTS_H_

#include <assert.h>
#include <string.h>

#include "kelpdll.h"
#include "output/events.h"
#include "output/tags.h"

namespace kelp {

// The xml:space rule the element's own attribute sets.
inline SpaceRule SpaceRuleOf(const KelpElement& element) {
  for (const KelpAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
    const SpaceRule rule = SpaceRuleOf(*a);
    if (rule != SpaceRule::kNone) return rule;
  }
  return SpaceRule::kNone;
}

// Whether `node` is in the scope of an xml:space="preserve": the nearest xml:space
// rule on it or an element around it says so.
inline bool InPreserveScope(const KelpNode& node) {
  for (const KelpNode* at = &node; at; at = at->Parent()) {
    const KelpElement* element = at->ToElement();
    if (!element) return false;
    const SpaceRule rule = SpaceRuleOf(*element);
    if (rule != SpaceRule::kNone) return rule == SpaceRule::kPreserve;
  }
  return false;
}

// What `element` holds; *onlyText is set to its one child when that is a text.
// `preservedRoot`: the node, if any, in the scope of an xml:space="preserve" set around
// it.
inline Content ContentOf(const KelpNode& element, const KelpText** onlyText,
                         const KelpNode* preservedRoot = nullptr) {
  const KelpNode* first = element.FirstChild();
  if (!first) return Content::kNone;
  if (first == element.LastChild() && first->Type() == KelpNode::TEXT) {
    if (const KelpText* text = first->ToText()) {
      *onlyText = text;
      return Content::kText;
    }
  }
  for (const KelpNode* child = first; child; child = child->NextSibling())
    if (child->Type() == KelpNode::TEXT) return Content::kText;
  return &element == preservedRoot ? Content::kPreservedMarkup : Content::kMarkup;
}

inline Content ContentOf(const KelpNode& element) {
  const KelpText* onlyText = nullptr;
  return ContentOf(element, &onlyText);
}

// Whether `element` is written inline by its own content and rule (not counting the
// elements around it).
inline bool WrittenInline(const KelpElement& element) {
  return WrittenInline(ContentOf(element), SpaceRuleOf(element));
}

namespace tree_events {

// Sends the events of `node` up to its children: all of them for a leaf, an empty
// element or an element that holds one text (sent at once, without going down to it).
// True when its other children follow.
// `preservedRoot`: the node, if any, in the scope of an xml:space="preserve" set around
// the walk.
template <typename Events>
bool Open(const KelpNode& node, Events& events, const KelpNode* preservedRoot) {
  switch (static_cast<KelpNode::NodeType>(node.Type())) {
    case KelpNode::DOCUMENT:
      events.StartDocument();
      if (node.FirstChild()) return true;
      events.EndDocument();
      return false;
    case KelpNode::ELEMENT:
      if (const KelpElement* element = node.ToElement()) {
        const KelpText* onlyText = nullptr;
        const Content content = ContentOf(*element, &onlyText, preservedRoot);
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
  // Only the root can be in a scope set outside the walk; below it the layouts keep
  // the scope.
  const KelpNode* preservedRoot =
      root.Parent() && InPreserveScope(*root.Parent()) ? &root : nullptr;
  for (;;) {
    if (tree_events::Open(*node, events, preservedRoot)) {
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
