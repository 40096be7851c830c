// Null-safe navigation. Every step starts from the wrapped node and gives a handle that
// wraps null when there is no node to start from or nothing is found, so a chain of
// steps needs one test at its end. The indexed steps take the first match and then walk
// that many matching siblings; an index of 0 or below gives the first match itself.
#include "kelpdll.h"

KelpHandle KelpHandle::FirstChild() const { return KelpHandle(node ? node->FirstChild() : 0); }

KelpHandle KelpHandle::FirstChild(const char* value) const {
  return KelpHandle(node ? node->FirstChild(value) : 0);
}

KelpHandle KelpHandle::FirstChildElement() const {
  return KelpHandle(node ? node->FirstChildElement() : 0);
}

KelpHandle KelpHandle::FirstChildElement(const char* value) const {
  return KelpHandle(node ? node->FirstChildElement(value) : 0);
}

namespace {

// The node `index` steps after `start`, or null when the walk runs off the end.
template <typename Node, typename Step>
KelpHandle Nth(Node* start, int index, Step step) {
  for (int i = 0; start && i < index; ++i) start = step(start);
  return KelpHandle(start);
}

}  // namespace

KelpHandle KelpHandle::Child(int index) const {
  if (!node) return KelpHandle(0);
  return Nth(node->FirstChild(), index, [](KelpNode* child) { return child->NextSibling(); });
}

KelpHandle KelpHandle::Child(const char* value, int index) const {
  if (!node) return KelpHandle(0);
  return Nth(node->FirstChild(value), index,
             [value](KelpNode* child) { return child->NextSibling(value); });
}

KelpHandle KelpHandle::ChildElement(int index) const {
  if (!node) return KelpHandle(0);
  return Nth(node->FirstChildElement(), index,
             [](KelpElement* child) { return child->NextSiblingElement(); });
}

KelpHandle KelpHandle::ChildElement(const char* value, int index) const {
  if (!node) return KelpHandle(0);
  return Nth(node->FirstChildElement(value), index,
             [value](KelpElement* child) { return child->NextSiblingElement(value); });
}
