// Which elements are open at a point of a document's text, for the diagnostics that
// follow a failed load. A light, lenient walk over the tags, as the library reads them
// (unquoted attribute values, comments, CDATA sections, processing instructions and
// declarations skipped whole); it never fails, it only stops at the point asked for.
#ifndef KELP_TOOLS_KELP_TAG_TRAIL_H_
#define KELP_TOOLS_KELP_TAG_TRAIL_H_

#include <stddef.h>

#include <string>
#include <vector>

namespace kelp_tool {

struct TrailTag {
  std::string name;
  size_t at;  // offset of its '<'; std::string::npos when it opened before the text at hand
  int row = 0, col = 0;  // where it opened, for one that opened before the text at hand
};

struct TagTrail {
  std::vector<TrailTag> open;  // the elements open at the point, outermost first
  // The construct the point lies inside, when it is not plain content: "start tag",
  // "comment", "CDATA section", "processing instruction" or "declaration", beginning at
  // `inside_at`.
  const char* inside = nullptr;
  size_t inside_at = 0;
  // Inside a start tag: its element's name and the attribute names read before the point.
  std::string tag;
  std::vector<std::string> attributes;
};

// Walks `text` from `from` up to `offset` (at most its end). `from` must lie between
// two pieces of markup (not inside a tag, comment or the like), where the elements
// `open` were open.
TagTrail TraceTags(const std::string& text, size_t offset, size_t from = 0,
                   const std::vector<TrailTag>& open = {});

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_TAG_TRAIL_H_
