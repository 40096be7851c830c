// Path lookup is a chain of KelpHandle steps, so a missing element anywhere along the way
// simply ends in a null handle; only the syntax needs checking here.
#include "path.h"

#include <limits.h>
#include <stdlib.h>

#include <string>

namespace kelp_tool {

namespace {

bool IsNameByte(char c) { return c != '/' && c != '[' && c != ']' && c != '@'; }

size_t ScanName(const std::string& text, size_t at) {
  while (at < text.size() && IsNameByte(text[at])) ++at;
  return at;
}

}  // namespace

bool ParsePath(const std::string& text, Path* path, std::string* error) {
  if (text.empty()) {
    *error = "the path is empty";
    return false;
  }
  size_t at = 0;
  if (at < text.size() && text[at] == '/') ++at;
  for (;;) {
    size_t end = ScanName(text, at);
    if (end == at) {
      *error = at == text.size() ? "missing element name at the end"
                                 : "missing element name before '" + text.substr(at, 1) + "'";
      return false;
    }
    PathStep step{text.substr(at, end - at), 1};
    at = end;
    if (at < text.size() && text[at] == '[') {
      size_t close = text.find(']', at);
      std::string digits =
          close == std::string::npos ? text.substr(at + 1) : text.substr(at + 1, close - at - 1);
      char* stop = nullptr;
      long index = digits.empty() || digits[0] < '0' || digits[0] > '9'
                       ? 0
                       : strtol(digits.c_str(), &stop, 10);
      if (close == std::string::npos || index < 1 || index > INT_MAX || *stop) {
        *error = "index of '" + step.name + "' must be a number from 1 in [ ]";
        return false;
      }
      step.index = static_cast<int>(index);
      at = close + 1;
    }
    path->steps.push_back(step);
    if (at == text.size()) return true;
    if (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '@') ++at;
    if (text[at] == '@') {
      size_t name_end = ScanName(text, at + 1);
      if (name_end == at + 1 || name_end != text.size()) {
        *error = name_end == at + 1
                     ? "missing attribute name after '@'"
                     : "unexpected '" + text.substr(name_end, 1) + "' after the attribute name";
        return false;
      }
      path->attribute = text.substr(at + 1);
      path->has_attribute = true;
      return true;
    }
    if (text[at] != '/') {
      *error = "unexpected '" + text.substr(at, 1) + "' after '" + step.name + "'";
      return false;
    }
    ++at;
  }
}

const KelpElement* FindElement(const KelpDocument& doc, const Path& path) {
  // The handle navigates mutable nodes; nothing below changes the tree.
  KelpHandle handle(const_cast<KelpDocument*>(&doc));
  for (const PathStep& step : path.steps)
    handle = handle.ChildElement(step.name.c_str(), step.index - 1);
  return handle.ToElement();
}

}  // namespace kelp_tool
