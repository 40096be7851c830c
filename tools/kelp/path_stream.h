// A path answered in one pass over a reader's events, for the paths that can be: what
// it selects comes out in document order as the events go by, each once, the same as
// the tree's query gives.
//
// The path is compiled as the library compiles it, and every test that needs more than
// a name is left to the library's own evaluator, run on a skeleton: a small tree that
// holds only the open elements, each with its attributes, so that what a predicate or a
// namespace test sees of a node is what it would see in the whole tree. Positions
// ([2]) are counted here, per parent, among the children that passed the predicates
// before them. A selected element that a caller reads whole (its value, a part of a
// split) is searched for what the path selects inside it by the library's query, from
// where the path stands there.
#ifndef KELP_TOOLS_KELP_PATH_STREAM_H_
#define KELP_TOOLS_KELP_PATH_STREAM_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelpdll.h"
#include "query/program.h"

namespace kelp_tool {

class PathStream {
 public:
  PathStream();
  ~PathStream();
  PathStream(const PathStream&) = delete;
  PathStream& operator=(const PathStream&) = delete;

  // Compiles `text` with `bindings` as KelpPath does. False when the path cannot be
  // answered in one pass (the caller loads the tree then). May throw std::bad_alloc.
  bool Prepare(const std::string& text,
               const std::vector<std::pair<std::string, std::string>>& bindings);

  // What the path selects at a start tag.
  struct Start {
    bool element = false;         // the element itself
    std::vector<int> attributes;  // its attributes, by index, in order
    bool inside = false;          // its content may hold more
  };
  // At a reader's START_ELEMENT: tells what is selected, and enters the element.
  void StartElement(const KelpReader& reader, Start* start);
  // At its END_ELEMENT (or once ReadElement read past it).
  void EndElement();
  // At a TEXT, COMMENT or UNKNOWN event (a text node when `text`): whether the path
  // selects that node.
  bool Leaf(bool text);
  // What the path selects inside `element`, the whole of the element the last
  // StartElement entered (from ReadElement), in document order: neither the element
  // nor its attributes, which StartElement told. Call before EndElement. May throw
  // std::bad_alloc.
  void Inside(KelpElement* element, std::vector<KelpMatch>* matches);

 private:
  struct Check;
  struct Plan;
  struct Frame;

  bool MakePlans();
  void Reset(Frame* frame) const;
  // What a test sees of a node: an element (its name) or a leaf (a text node or not);
  // neither for the document.
  struct Node {
    const std::string* name;  // an element's
    bool text;
    bool document;
  };
  // `node` is a child of `parent`, whose skeleton (when kept) holds an element as its
  // one child.
  bool ChildPasses(int id, const Node& node, Frame* parent);
  bool TestPasses(int id, const Node& node, const Frame* parent);
  // Adds what self and descendant-or-self steps select of the node itself.
  void Close(Frame* frame, const Node& node, const Frame* parent);
  bool Selected(const Frame& frame) const;
  bool LibraryPasses(const kelp::query::Program& program, const KelpNode& context);

  kelp::query::Program program_;
  std::vector<int> first_id_;  // the id of each path's state 0
  std::vector<Plan> plans_;
  int slots_ = 0;          // positions counted per parent
  bool skeleton_ = false;  // some test needs the library's evaluator
  std::vector<Frame> frames_;
  std::unique_ptr<Frame> leaf_;  // the frame of a leaf, used once each time
  size_t depth_ = 0;             // frames_[0, depth_) are open; frames_[0] is the document
  KelpDocument skeleton_doc_;
  std::vector<KelpMatch> scratch_;
};

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_PATH_STREAM_H_
