// Evaluating a path, step by step over the set of nodes the previous step selected. Each
// step keeps its matches in document order and each once, which a "//" step would
// otherwise break (an element inside another is reached from both), so the nodes are
// numbered in document order once, by one walk, when a path holds such a step.
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "path.h"

namespace kelp_tool {

namespace {

bool NameMatches(const PathStep& step, const KelpElement& element) {
  return step.name == "*" || step.name == element.Value();
}

bool Passes(const Predicate& predicate, const KelpElement& element) {
  const char* value = element.Attribute(predicate.attribute.c_str());
  if (predicate.kind == Predicate::kHasAttribute) return value != nullptr;
  return value && predicate.value == value;
}

// The element children of `parent` that the step selects, its predicates applied in turn:
// a position counts among what the earlier predicates let through.
void SelectChildren(const KelpNode& parent, const PathStep& step, std::vector<PathMatch>* out) {
  std::vector<const KelpElement*> selected;
  for (const KelpElement* child = parent.FirstChildElement(); child;
       child = child->NextSiblingElement())
    if (NameMatches(step, *child)) selected.push_back(child);
  for (const Predicate& predicate : step.predicates) {
    std::vector<const KelpElement*> kept;
    if (predicate.kind == Predicate::kPosition) {
      if (static_cast<size_t>(predicate.position) <= selected.size())
        kept.push_back(selected[static_cast<size_t>(predicate.position) - 1]);
    } else {
      for (const KelpElement* element : selected)
        if (Passes(predicate, *element)) kept.push_back(element);
    }
    selected.swap(kept);
  }
  for (const KelpElement* element : selected) out->push_back({element, nullptr});
}

void SelectStep(const KelpNode& context, const PathStep& step, std::vector<PathMatch>* out) {
  const KelpElement* element = context.ToElement();
  switch (step.kind) {
    case PathStep::kElement:
      SelectChildren(context, step, out);
      break;
    case PathStep::kAttribute:
      if (!element) break;
      for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (step.name == a->Name()) out->push_back({element, a});
      break;
    case PathStep::kText:
      for (const KelpNode* child = context.FirstChild(); child; child = child->NextSibling())
        if (child->ToText()) out->push_back({child, nullptr});
      break;
  }
}

// The context nodes themselves and every element below them, in document order.
// Document order, kept in each node's user data: the node's number in a walk of the
// whole tree, from 1. The numbering also gives each node the end of its subtree, the
// number after its last descendant.
class DocumentOrder {
 public:
  explicit DocumentOrder(KelpDocument* doc) {
    subtree_end_.push_back(0);  // numbers start at 1
    KelpNode* node = doc;
    while (node) {
      Number(node);
      if (node->FirstChild()) {
        node = node->FirstChild();
        continue;
      }
      for (; node && !node->NextSibling(); node = node->Parent()) Close(node);
      if (node) {
        Close(node);
        node = node->NextSibling();
      }
    }
  }

  static size_t Of(const KelpNode* node) { return reinterpret_cast<size_t>(node->GetUserData()); }
  size_t SubtreeEnd(const KelpNode* node) const { return subtree_end_[Of(node)]; }

 private:
  void Number(KelpNode* node) {
    node->SetUserData(reinterpret_cast<void*>(subtree_end_.size()));
    subtree_end_.push_back(0);
  }
  void Close(const KelpNode* node) { subtree_end_[Of(node)] = subtree_end_.size(); }

  std::vector<size_t> subtree_end_;
};

// The context nodes themselves and every element below them, in document order. A
// context inside an earlier one was reached with it and is skipped, so each node is
// listed once.
std::vector<const KelpNode*> SelfAndDescendants(const DocumentOrder& order,
                                                const std::vector<const KelpNode*>& contexts) {
  std::vector<const KelpNode*> all;
  std::vector<const KelpNode*> stack;
  size_t covered = 0;  // numbers below this were listed
  for (const KelpNode* context : contexts) {
    if (DocumentOrder::Of(context) < covered) continue;
    covered = order.SubtreeEnd(context);
    stack.push_back(context);
    while (!stack.empty()) {
      const KelpNode* node = stack.back();
      stack.pop_back();
      all.push_back(node);
      size_t first = stack.size();
      for (const KelpElement* c = node->FirstChildElement(); c; c = c->NextSiblingElement())
        stack.push_back(c);
      std::reverse(stack.begin() + static_cast<long>(first), stack.end());
    }
  }
  return all;
}

void SortAndDeduplicate(std::vector<PathMatch>* matches) {
  auto key = [](const PathMatch& m) {
    // Attributes come after their element and before its children, in their own order.
    size_t rank = 0;
    if (m.attribute)
      for (const KelpAttribute* a = m.node->ToElement()->FirstAttribute(); a != m.attribute;
           a = a->Next())
        ++rank;
    return std::make_pair(DocumentOrder::Of(m.node), m.attribute ? rank + 1 : 0);
  };
  std::stable_sort(matches->begin(), matches->end(),
                   [&key](const PathMatch& a, const PathMatch& b) { return key(a) < key(b); });
  matches->erase(std::unique(matches->begin(), matches->end(),
                             [](const PathMatch& a, const PathMatch& b) {
                               return a.node == b.node && a.attribute == b.attribute;
                             }),
                 matches->end());
}

}  // namespace

std::vector<PathMatch> FindAll(KelpDocument* doc, const Path& path) {
  std::unique_ptr<DocumentOrder> order;
  if (std::any_of(path.steps.begin(), path.steps.end(),
                  [](const PathStep& step) { return step.any_depth; }))
    order.reset(new DocumentOrder(doc));
  std::vector<const KelpNode*> contexts(1, doc);
  std::vector<PathMatch> matches;
  for (const PathStep& step : path.steps) {
    if (step.any_depth) contexts = SelfAndDescendants(*order, contexts);
    matches.clear();
    for (const KelpNode* context : contexts) SelectStep(*context, step, &matches);
    // Contexts that nest (after a "//") can yield their matches out of order.
    if (order) SortAndDeduplicate(&matches);
    contexts.clear();
    for (const PathMatch& match : matches) contexts.push_back(match.node);
  }
  return matches;
}

}  // namespace kelp_tool
