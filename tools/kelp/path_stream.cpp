#include "path_stream.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "query/evaluate.h"

namespace kelp_tool {

namespace q = kelp::query;

// One test of a child step after its node test: a run of predicates the library's
// evaluator decides on the skeleton, or a position counted here.
struct PathStream::Check {
  bool library = true;
  q::Program program;  // library: node()[the predicates], from the parent's skeleton
  double position = 0;
  int slot = 0;
};

// What is done with a node in each state: state `i` of a path is "selected by its
// first `i` steps"; the last state of a path is "selected by the path".
struct PathStream::Plan {
  bool final = false;
  const q::Step* step = nullptr;  // steps[i], null for the last state
  bool library_test = false;      // a name test by namespace: the library decides
  q::Program test_program;        // library_test: the step's test alone, as a child step
  std::vector<Check> checks;      // a child step's predicates
  q::Program rest;                // steps[i..], from the node: attributes, and inside elements
};

struct PathStream::Frame {
  std::vector<unsigned char> in;  // the states the node is in
  std::vector<long long> counts;  // positions among its children, per slot
  KelpNode* stub = nullptr;       // its skeleton
};

namespace {

q::Program OneStep(const q::Step& step) {
  q::Program program;
  q::LocationPath path;
  path.steps.push_back(step);
  program.paths.push_back(std::move(path));
  program.compiled = true;
  return program;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool NameByNamespace(const q::Step& step) {
  return (step.test == q::Test::kName || step.test == q::Test::kPrefixName) && step.name.by_uri;
}

}  // namespace

PathStream::PathStream() : leaf_(new Frame) {}

PathStream::~PathStream() = default;

bool PathStream::Prepare(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& bindings) {
  program_ = q::Program();
  program_.text = text;
  program_.bindings = bindings;
  q::Compile(&program_);
  if (!program_.compiled || !program_.single_pass) return false;
  return MakePlans();
}

bool PathStream::MakePlans() {
  plans_.clear();
  first_id_.clear();
  slots_ = 0;
  skeleton_ = false;
  for (const q::LocationPath& path : program_.paths) {
    first_id_.push_back(static_cast<int>(plans_.size()));
    for (size_t i = 0; i <= path.steps.size(); ++i) {
      plans_.emplace_back();
      Plan& plan = plans_.back();
      if (i == path.steps.size()) {
        plan.final = true;
        continue;
      }
      const q::Step& step = path.steps[i];
      plan.step = &step;
      q::LocationPath rest;
      rest.steps.assign(path.steps.begin() + static_cast<long>(i), path.steps.end());
      plan.rest.paths.push_back(std::move(rest));
      plan.rest.compiled = true;
      if (NameByNamespace(step)) {
        plan.library_test = true;
        q::Step test = step;
        test.axis = q::Axis::kChild;
        test.predicates.clear();
        test.positional = false;
        plan.test_program = OneStep(test);
        skeleton_ = true;
      }
      switch (step.axis) {
        case q::Axis::kParent:
          return false;
        case q::Axis::kDescendantOrSelf:
          // Only "//" makes one, with no test or predicate of its own.
          if (step.test != q::Test::kNode || !step.predicates.empty()) return false;
          break;
        case q::Axis::kSelf:
          break;  // its predicates, if any, are not applied: the library's evaluator skips them too
        case q::Axis::kAttribute:
          skeleton_ = true;
          break;
        case q::Axis::kChild: {
          bool leaves = step.test == q::Test::kText || step.test == q::Test::kNode;
          for (const q::Expr& predicate : step.predicates) {
            if (predicate.type == q::Type::kNumber) {
              if (predicate.kind != q::Kind::kNumber) return false;
              Check check;
              check.library = false;
              check.position = predicate.number;
              check.slot = slots_++;
              plan.checks.push_back(std::move(check));
              continue;
            }
            // A predicate on a text or comment would need the node in the skeleton.
            if (leaves) return false;
            if (plan.checks.empty() || !plan.checks.back().library) {
              q::Step group;
              group.axis = q::Axis::kChild;
              group.test = q::Test::kNode;
              Check check;
              check.program = OneStep(group);
              plan.checks.push_back(std::move(check));
            }
            plan.checks.back().program.paths[0].steps[0].predicates.push_back(predicate);
            skeleton_ = true;
          }
          break;
        }
      }
    }
  }
  // The document's own states: a path that selects the document itself needs it whole.
  frames_.assign(1, Frame());
  Reset(&frames_[0]);
  frames_[0].stub = &skeleton_doc_;
  depth_ = 1;
  for (int id : first_id_) frames_[0].in[static_cast<size_t>(id)] = 1;
  Close(&frames_[0], Node{nullptr, false, true}, nullptr);
  return !Selected(frames_[0]);
}

void PathStream::Reset(Frame* frame) const {
  frame->in.assign(plans_.size(), 0);
  frame->counts.assign(static_cast<size_t>(slots_), 0);
  frame->stub = nullptr;
}

bool PathStream::LibraryPasses(const q::Program& program, const KelpNode& context) {
  q::Select(program, context, &scratch_, 1);
  return !scratch_.empty();
}

bool PathStream::TestPasses(int id, const Node& node, const Frame* parent) {
  const Plan& plan = plans_[static_cast<size_t>(id)];
  const q::Step& step = *plan.step;
  switch (step.test) {
    case q::Test::kText:
      return node.text;
    case q::Test::kNode:
      return true;  // never asked of an XML declaration
    case q::Test::kAnyName:
      return node.name != nullptr;
    case q::Test::kName:
    case q::Test::kPrefixName:
      if (!node.name) return false;
      if (plan.library_test) return LibraryPasses(plan.test_program, *parent->stub);
      if (step.test == q::Test::kName) return *node.name == step.name.qname;
      return StartsWith(*node.name, step.name.qname);
  }
  return false;
}

bool PathStream::ChildPasses(int id, const Node& node, Frame* parent) {
  if (!TestPasses(id, node, parent)) return false;
  for (const Check& check : plans_[static_cast<size_t>(id)].checks) {
    if (check.library) {
      if (!LibraryPasses(check.program, *parent->stub)) return false;
    } else if (static_cast<double>(++parent->counts[static_cast<size_t>(check.slot)]) !=
               check.position) {
      return false;
    }
  }
  return true;
}

void PathStream::Close(Frame* frame, const Node& node, const Frame* parent) {
  // Each step leads from a state to the next one only, so one pass in order closes.
  for (size_t id = 0; id < plans_.size(); ++id) {
    if (!frame->in[id] || plans_[id].final) continue;
    const q::Step& step = *plans_[id].step;
    bool self = false;
    if (step.axis == q::Axis::kDescendantOrSelf) {
      self = true;
    } else if (step.axis == q::Axis::kSelf) {
      // The document passes node() only; a leaf or an element its step's test.
      self = node.document ? step.test == q::Test::kNode
                           : TestPasses(static_cast<int>(id), node, parent);
    }
    if (self) frame->in[id + 1] = 1;
  }
}

bool PathStream::Selected(const Frame& frame) const {
  for (size_t id = 0; id < plans_.size(); ++id)
    if (frame.in[id] && plans_[id].final) return true;
  return false;
}

void PathStream::StartElement(const KelpReader& reader, Start* start) {
  if (depth_ == frames_.size()) frames_.emplace_back();
  Frame* parent = &frames_[depth_ - 1];
  Frame* frame = &frames_[depth_++];
  Reset(frame);
  if (skeleton_) {
    KelpElement* stub = new KelpElement(reader.NameStr());
    parent->stub->LinkEndChild(stub);
    for (int i = 0; i < reader.AttributeCount(); ++i) {
      const KelpAttribute* attribute = reader.AttributeAt(i);
      stub->SetAttribute(attribute->NameString(), attribute->ValueStr());
    }
    frame->stub = stub;
  }
  const Node node{&reader.NameStr(), false, false};
  for (size_t id = 0; id < plans_.size(); ++id) {
    if (!parent->in[id] || plans_[id].final) continue;
    q::Axis axis = plans_[id].step->axis;
    if (axis == q::Axis::kChild) {
      if (ChildPasses(static_cast<int>(id), node, parent)) frame->in[id + 1] = 1;
    } else if (axis == q::Axis::kDescendantOrSelf) {
      frame->in[id] = 1;  // a descendant of the step's context
    }
  }
  Close(frame, node, parent);

  start->element = Selected(*frame);
  start->attributes.clear();
  start->inside = false;
  for (size_t id = 0; id < plans_.size(); ++id) {
    if (!frame->in[id] || plans_[id].final) continue;
    q::Axis axis = plans_[id].step->axis;
    if (axis == q::Axis::kChild || axis == q::Axis::kDescendantOrSelf) start->inside = true;
    if (axis != q::Axis::kAttribute) continue;
    q::Select(plans_[id].rest, *frame->stub, &scratch_);
    for (const KelpMatch& match : scratch_) {
      if (!match.attribute || match.node != frame->stub) continue;
      int index = 0;
      for (const KelpAttribute* a = match.node->ToElement()->FirstAttribute();
           a && a != match.attribute; a = a->Next())
        ++index;
      start->attributes.push_back(index);
    }
  }
  if (start->attributes.size() > 1) {
    std::sort(start->attributes.begin(), start->attributes.end());
    start->attributes.erase(std::unique(start->attributes.begin(), start->attributes.end()),
                            start->attributes.end());
  }
}

void PathStream::EndElement() {
  if (depth_ <= 1) return;
  Frame& frame = frames_[--depth_];
  if (frame.stub) frames_[depth_ - 1].stub->RemoveChild(frame.stub);
  frame.stub = nullptr;
}

bool PathStream::Leaf(bool text) {
  Frame* parent = &frames_[depth_ - 1];
  Frame* leaf = leaf_.get();
  Reset(leaf);
  const Node node{nullptr, text, false};
  for (size_t id = 0; id < plans_.size(); ++id) {
    if (!parent->in[id] || plans_[id].final) continue;
    q::Axis axis = plans_[id].step->axis;
    if (axis == q::Axis::kChild) {
      if (ChildPasses(static_cast<int>(id), node, parent)) leaf->in[id + 1] = 1;
    } else if (axis == q::Axis::kDescendantOrSelf) {
      leaf->in[id] = 1;
    }
  }
  Close(leaf, node, parent);
  return Selected(*leaf);
}

void PathStream::Inside(KelpElement* element, std::vector<KelpMatch>* matches) {
  matches->clear();
  const Frame& frame = frames_[depth_ - 1];
  q::Program program;
  program.compiled = true;
  for (size_t id = 0; id < plans_.size(); ++id) {
    if (!frame.in[id] || plans_[id].final) continue;
    q::Axis axis = plans_[id].step->axis;
    if (axis == q::Axis::kChild || axis == q::Axis::kDescendantOrSelf)
      program.paths.push_back(plans_[id].rest.paths[0]);
  }
  if (program.paths.empty()) return;
  if (skeleton_) {
    // The namespaces declared around the element, so that names inside it resolve as
    // they do in the whole tree. Declarations are no attributes to a path.
    for (size_t level = depth_ - 1; level-- > 1;) {
      const KelpElement* outer = frames_[level].stub->ToElement();
      for (const KelpAttribute* a = outer->FirstAttribute(); a; a = a->Next()) {
        const std::string& name = a->NameString();
        bool declaration = name == "xmlns" || name.compare(0, 6, "xmlns:") == 0;
        if (declaration && !element->Attribute(name.c_str()))
          element->SetAttribute(name.c_str(), a->Value());
      }
    }
  }
  std::vector<KelpMatch> all;
  q::Select(program, *element, &all);
  for (const KelpMatch& match : all)
    if (match.node != element) matches->push_back(match);
}

}  // namespace kelp_tool
