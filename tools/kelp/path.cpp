// Reading a path. Names are taken as any bytes but the path's own punctuation, so every
// element name a document may hold can be written.
#include "path.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace kelp_tool {

namespace {

// strchr also matches the terminating NUL of its set, so a NUL byte ends a name just as
// punctuation does.
bool IsNameByte(char c) { return !strchr("/[]@=*()'\"", c); }

// A one-pass reader over a single cursor, `at_`: Read alternates steps and separators, and the
// helpers advance the cursor only past what they accept.
class PathReader {
 public:
  PathReader(const std::string& text, Path* path, std::string* error)
      : text_(text), path_(path), error_(error) {}

  bool Read() {
    if (text_.empty()) return Fail("the path is empty");
    // "//" has to be tried before "/", which would otherwise match its first slash and leave the
    // second to fail as an empty name.
    bool any_depth = Take("//");
    if (!any_depth) Take("/");
    for (;;) {
      PathStep step;
      step.any_depth = any_depth;
      if (!ReadStep(&step)) return false;
      path_->steps.push_back(step);
      if (at_ == text_.size()) return true;
      // An attribute or text() has nothing beneath it to select, so either must be the last step.
      if (step.kind != PathStep::kElement) {
        return Fail(step.kind == PathStep::kText
                        ? "unexpected '" + Rest(1) + "' after text()"
                        : "unexpected '" + Rest(1) + "' after the attribute name");
      }
      // The '@' is left unread because ReadStep uses it to recognise an attribute step.
      if (text_[at_] == '@') continue;  // NAME@attr, as NAME/@attr
      if (text_[at_] != '/') return Fail("unexpected '" + Rest(1) + "' after '" + step.name + "'");
      any_depth = Take("//");
      if (!any_depth) Take("/");
    }
  }

 private:
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }
  bool Take(const char* literal) {
    size_t n = strlen(literal);
    // compare clamps to the text's end, so a literal longer than what remains simply fails to
    // match and the cursor stays put.
    if (text_.compare(at_, n, literal) != 0) return false;
    at_ += n;
    return true;
  }
  std::string Rest(size_t n) const { return text_.substr(at_, n); }
  std::string Name() {
    size_t start = at_;
    while (at_ < text_.size() && IsNameByte(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  bool ReadStep(PathStep* step) {
    if (Take("@")) {
      step->kind = PathStep::kAttribute;
      step->name = Name();
      if (step->name.empty()) return Fail("missing attribute name after '@'");
      // "@id" and "/@id" are refused here, while "//@id" passes.
      if (path_->steps.empty() && !step->any_depth) return Fail("missing element name before '@'");
      return true;
    }
    // Tried before a name, which would stop at the '(' and yield "text"; an element called text is
    // still reachable without the parentheses.
    if (Take("text()")) {
      step->kind = PathStep::kText;
      return true;
    }
    step->name = Take("*") ? "*" : Name();
    if (step->name.empty()) {
      return Fail(at_ == text_.size() ? "missing element name at the end"
                                      : "missing element name before '" + Rest(1) + "'");
    }
    while (at_ < text_.size() && text_[at_] == '[')
      if (!ReadPredicate(step)) return false;
    return true;
  }

  bool ReadPredicate(PathStep* step) {
    ++at_;
    Predicate predicate;
    if (Take("@")) {
      predicate.attribute = Name();
      if (predicate.attribute.empty()) return Fail("missing attribute name after '[@'");
      predicate.kind = Predicate::kHasAttribute;
      if (Take("=")) {
        // Searching for the same quote lets the value hold ']' or the other quote. In [@id='x7'],
        // counted from the '[', the quotes are at 5 and 8, so two bytes from 6 are taken.
        char quote = at_ < text_.size() ? text_[at_] : 0;
        size_t close =
            quote == '\'' || quote == '"' ? text_.find(quote, at_ + 1) : std::string::npos;
        if (close == std::string::npos)
          return Fail("the value in [@" + predicate.attribute + "=...] must be quoted");
        predicate.kind = Predicate::kAttributeEquals;
        predicate.value = text_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
      }
      if (!Take("]")) return Fail("missing ']' after [@" + predicate.attribute);
    } else {
      size_t close = text_.find(']', at_);
      std::string digits = text_.substr(at_, close == std::string::npos ? close : close - at_);
      char* stop = nullptr;
      // strtol would accept leading blanks or a sign, hence the digit test. When it is skipped,
      // index is 0 and the check below ends before dereferencing the null `stop`; "2x" fails on
      // *stop.
      long index = digits.empty() || digits[0] < '0' || digits[0] > '9'
                       ? 0
                       : strtol(digits.c_str(), &stop, 10);
      if (close == std::string::npos || index < 1 || index > INT_MAX || *stop)
        return Fail("index of '" + step->name + "' must be a number from 1 in [ ]");
      predicate.kind = Predicate::kPosition;
      predicate.position = static_cast<int>(index);
      at_ = close + 1;
    }
    step->predicates.push_back(predicate);
    return true;
  }

  const std::string& text_;
  Path* path_;
  std::string* error_;
  size_t at_ = 0;
};

}  // namespace

// Steps are appended as they are read, so `path` should arrive empty, and after a failure it may
// hold the steps before the error.
bool ParsePath(const std::string& text, Path* path, std::string* error) {
  return PathReader(text, path, error).Read();
}

}  // namespace kelp_tool
