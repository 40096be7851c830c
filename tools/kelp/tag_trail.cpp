/*
 * Scans markup from a starting offset to a cut-off point, keeping a stack of open elements and
 * noting the construct the cut-off falls in. TraceTags builds a Walker for one pass; its loop
 * picks a handler by the characters at the cursor, and each handler moves the cursor past its
 * construct or to the cut-off. Start tags push and matching end tags pop, on top of the elements
 * the caller passed in.
 */
#include "tag_trail.h"

#include <string.h>

namespace kelp_tool {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameEnd(char c) { return IsSpace(c) || c == '/' || c == '>' || c == '=' || c == '<'; }

class Walker {
 public:
  // The end is clamped to the text's size, so every index below it is valid; a start at or past it
  // returns `open` unchanged.
  Walker(const std::string& text, size_t offset, size_t from, const std::vector<TrailTag>& open)
      : text_(text), end_(offset < text.size() ? offset : text.size()), at_(from) {
    trail_.open = open;
  }

  TagTrail Walk() {
    while (at_ < end_) {
      if (text_[at_] != '<') {
        size_t next = text_.find('<', at_);
        at_ = next == std::string::npos ? end_ : next;
      } else if (Looking("<!--")) {
        SkipPast("-->", "comment");
      } else if (Looking("<![CDATA[")) {
        SkipPast("]]>", "CDATA section");
      } else if (Looking("<?")) {
        SkipPast("?>", "processing instruction");
      } else if (Looking("<!")) {
        // Tested after comments and CDATA sections, which also begin with "<!" and would be taken
        // for declarations.
        SkipDeclaration();
      } else if (Looking("</")) {
        EndTag();
      } else {
        StartTag();
      }
    }
    return trail_;
  }

 private:
  // Compares against the whole text, even past `end_`: with the point at offset 2 of "<!-- x -->",
  // this still sees a comment.
  bool Looking(const char* literal) const {
    return text_.compare(at_, strlen(literal), literal) == 0;
  }

  // Leaves `at_` after `terminator`, or at the point inside the construct.
  void SkipPast(const char* terminator, const char* what) {
    size_t start = at_;
    size_t found = text_.find(terminator, at_ + 2);
    // A terminator ending exactly at the point closes the construct; one ending later leaves the
    // point inside.
    if (found == std::string::npos || found + strlen(terminator) > end_) {
      Inside(what, start);
      return;
    }
    at_ = found + strlen(terminator);
  }

  void Inside(const char* what, size_t start) {
    trail_.inside = what;
    trail_.inside_at = start;
    at_ = end_;
  }

  // A DOCTYPE or other "<!...>": up to the '>' outside quotes and brackets.
  void SkipDeclaration() {
    size_t start = at_;
    int depth = 0;
    char quote = 0;
    for (at_ += 2; at_ < end_; ++at_) {
      char c = text_[at_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        // In `<!DOCTYPE r [<!ENTITY a "]>">]>` the quoted "]>" is ignored and the inner '>' is at
        // depth 1, so only the last '>' ends it.
        --depth;
      } else if (c == '>' && depth <= 0) {
        ++at_;
        return;
      }
    }
    Inside("declaration", start);
  }

  std::string Name() {
    size_t start = at_;
    while (at_ < end_ && !IsNameEnd(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  void SkipSpace() {
    while (at_ < end_ && IsSpace(text_[at_])) ++at_;
  }

  void EndTag() {
    at_ += 2;
    std::string name = Name();
    size_t close = text_.find('>', at_);
    // An end tag not finished before the point pops nothing: its element still counts as open.
    if (close == std::string::npos || close >= end_) {
      at_ = end_;
      return;
    }
    at_ = close + 1;
    // A name that doesn't match the innermost element leaves the stack alone.
    if (!trail_.open.empty() && trail_.open.back().name == name) trail_.open.pop_back();
  }

  void StartTag() {
    size_t start = at_++;
    SkipSpace();
    std::string name = Name();
    std::vector<std::string> attributes;
    for (;;) {
      SkipSpace();
      if (at_ >= end_) break;
      char c = text_[at_];
      if (c == '>') {
        ++at_;
        trail_.open.push_back({name, start, 0, 0});
        return;
      }
      if (c == '/' && at_ + 1 < end_ && text_[at_ + 1] == '>') {
        at_ += 2;
        return;
      }
      if (c == '<') return;  // a broken tag; the next one starts here
      size_t attribute_at = at_;
      std::string attribute = Name();
      // Name() consumed nothing here, so this step keeps the loop from standing still.
      if (at_ == attribute_at) ++at_;  // a stray '/' or '='
      if (!attribute.empty()) attributes.push_back(attribute);
      SkipSpace();
      if (at_ < end_ && text_[at_] == '=') {
        ++at_;
        SkipSpace();
        if (at_ < end_ && (text_[at_] == '"' || text_[at_] == '\'')) {
          size_t close = text_.find(text_[at_], at_ + 1);
          at_ = close == std::string::npos || close >= end_ ? end_ : close + 1;
        } else {
          // Stopping at '/' lets `<a b=c/>` be seen as an empty element.
          while (at_ < end_ && !IsSpace(text_[at_]) && text_[at_] != '>' && text_[at_] != '/')
            ++at_;
        }
      }
    }
    trail_.tag = name;
    trail_.attributes = attributes;
    Inside("start tag", start);
  }

  const std::string& text_;
  size_t end_;
  size_t at_;
  TagTrail trail_;
};

}  // namespace

TagTrail TraceTags(const std::string& text, size_t offset, size_t from,
                   const std::vector<TrailTag>& open) {
  return Walker(text, offset, from, open).Walk();
}

}  // namespace kelp_tool
