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

KelpHandle KelpHandle::Child(int index) const {
  if (!node) return KelpHandle(0);
  KelpNode* child = node->FirstChild();
  for (int i = 0; child && i < index; ++i) child = child->NextSibling();
  return KelpHandle(child);
}

KelpHandle KelpHandle::Child(const char* value, int index) const {
  if (!node) return KelpHandle(0);
  KelpNode* child = node->FirstChild(value);
  for (int i = 0; child && i < index; ++i) child = child->NextSibling(value);
  return KelpHandle(child);
}

KelpHandle KelpHandle::ChildElement(int index) const {
  if (!node) return KelpHandle(0);
  KelpElement* child = node->FirstChildElement();
  for (int i = 0; child && i < index; ++i) child = child->NextSiblingElement();
  return KelpHandle(child);
}

KelpHandle KelpHandle::ChildElement(const char* value, int index) const {
  if (!node) return KelpHandle(0);
  KelpElement* child = node->FirstChildElement(value);
  for (int i = 0; child && i < index; ++i) child = child->NextSiblingElement(value);
  return KelpHandle(child);
}
