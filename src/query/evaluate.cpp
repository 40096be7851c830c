// Evaluating a path, step by step over the list of nodes the previous step selected,
// with XPath 1.0's rules for predicates, comparisons and conversions.
//
// A list stays in document order and holds each node once without any sorting as long
// as no node in it lies inside another: the children of such nodes, their attributes
// and the descendants of each are all in disjoint stretches of the tree. So the
// evaluator tracks whether the list may nest, and sorts only after a step that can
// break the order (children of nested nodes, parents, a union), by one walk of the
// tree. "//name" (descendant-or-self::node()/child::name) runs as one walk below each
// context node unless its predicates count positions among siblings; that is what
// keeps a query as cheap as a walk. The tree is only read: user data are left alone.
#include "query/evaluate.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/namespaces.h"
#include "query/number.h"

namespace kelp {
namespace query {

namespace {

// ---- strings that mostly point into the tree -------------------------------------------

class Text {
 public:
  void Ref(const char* data, size_t size) {
    data_ = data;
    size_ = size;
  }
  void Ref(const std::string& s) { Ref(s.data(), s.size()); }
  std::string* Own() {
    own_.clear();
    data_ = nullptr;
    return &own_;
  }
  const char* data() const { return data_ ? data_ : own_.data(); }
  size_t size() const { return data_ ? size_ : own_.size(); }
  bool Equals(const Text& other) const {
    return size() == other.size() && memcmp(data(), other.data(), size()) == 0;
  }

 private:
  const char* data_ = "";
  size_t size_ = 0;
  std::string own_;
};

// How far ahead of the node it stands on a walk asks for memory: a few nodes' worth.
const size_t kPrefetchAhead = 2048;

// ---- node tests ----------------------------------------------------------------------

inline const KelpElement* AsElement(const KelpNode* node) {
  return static_cast<const KelpElement*>(node);
}

inline bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The name test of a step, for an element or an attribute whose name is stored as
// `stored`. `local` and `uri` give the local name and the namespace, looked up only when
// the test needs them.
template <typename Local, typename Uri>
bool NamePasses(const Step& step, const std::string& stored, Local local, Uri uri) {
  const NameTest& name = step.name;
  switch (step.test) {
    case Test::kAnyName:
    case Test::kNode:
      return true;
    case Test::kName:
      if (!name.by_uri) return stored == name.qname;
      return strcmp(local(), name.local.c_str()) == 0 && SameUri(uri(), name.uri.c_str());
    case Test::kPrefixName:
      if (!name.by_uri) return StartsWith(stored, name.qname);
      return SameUri(uri(), name.uri.c_str());
    case Test::kText:
      return false;
  }
  return false;
}

bool ElementPasses(const Step& step, const KelpElement& element) {
  return NamePasses(
      step, element.ValueStr(), [&] { return element.LocalName(); },
      [&] { return element.NamespaceURI(); });
}

// The test of a child, descendant or self step: its principal node type is the element.
inline bool NodePasses(const Step& step, const KelpNode* node) {
  int type = node->Type();
  if (step.test == Test::kText) return type == KelpNode::TEXT;
  if (step.test == Test::kNode) return type != KelpNode::DECLARATION;
  return type == KelpNode::ELEMENT && ElementPasses(step, *AsElement(node));
}

bool AttributePasses(const Step& step, const KelpElement* owner, const KelpAttribute& attribute) {
  const std::string& stored = attribute.NameString();
  if (IsNamespaceDeclaration(stored)) return false;
  return NamePasses(
      step, stored, [&] { return attribute.LocalName(); },
      [&] { return AttributeNamespace(owner, attribute); });
}

bool IsAncestor(const KelpNode* ancestor, const KelpNode* node) {
  for (node = node->Parent(); node; node = node->Parent())
    if (node == ancestor) return true;
  return false;
}

// The next node after `node` in a walk of the subtree of `root` (which it lies in),
// skipping the children of `node` when `skip_children`; null at the end.
inline const KelpNode* NextInWalk(const KelpNode* node, const KelpNode* root, bool skip_children) {
  if (!skip_children && node->FirstChild()) return node->FirstChild();
  for (; node != root; node = node->Parent())
    if (node->NextSibling()) return node->NextSibling();
  return nullptr;
}

// ---- document order ------------------------------------------------------------------

// Puts `matches` in document order and drops repeats, by one walk of their tree.
void SortInDocumentOrder(std::vector<KelpMatch>* matches) {
  if (matches->size() < 2) return;
  struct Wanted {
    bool self = false;
    std::vector<const KelpAttribute*> attributes;
  };
  std::unordered_map<const KelpNode*, Wanted> wanted;
  wanted.reserve(matches->size());
  for (const KelpMatch& m : *matches) {
    Wanted& w = wanted[m.node];
    if (m.attribute)
      w.attributes.push_back(m.attribute);
    else
      w.self = true;
  }
  const KelpNode* root = (*matches)[0].node;
  while (root->Parent()) root = root->Parent();
  matches->clear();
  size_t remaining = wanted.size();
  for (const KelpNode* node = root; node && remaining; node = NextInWalk(node, root, false)) {
    auto found = wanted.find(node);
    if (found == wanted.end()) continue;
    --remaining;
    const Wanted& w = found->second;
    if (w.self) matches->push_back({node, nullptr});
    if (!w.attributes.empty()) {
      for (const KelpAttribute* a = AsElement(node)->FirstAttribute(); a; a = a->Next())
        for (const KelpAttribute* x : w.attributes)
          if (x == a) {
            matches->push_back({node, a});
            break;
          }
    }
  }
}

// ---- the evaluator -------------------------------------------------------------------

struct Context {
  KelpMatch match;
  size_t position;
  size_t size;
};

double ToNumber(const char* p, size_t n) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (n && space(*p)) ++p, --n;
  while (n && space(p[n - 1])) --n;
  size_t at = 0;
  if (at < n && p[at] == '-') ++at;
  size_t digits = 0;
  while (at < n && p[at] >= '0' && p[at] <= '9') ++at, ++digits;
  if (at < n && p[at] == '.') {
    ++at;
    while (at < n && p[at] >= '0' && p[at] <= '9') ++at, ++digits;
  }
  if (digits == 0 || at != n) return NAN;
  return NumberValue(p, n);
}

void NumberToString(double x, std::string* out) {
  if (isnan(x)) {
    *out = "NaN";
  } else if (isinf(x)) {
    *out = x > 0 ? "Infinity" : "-Infinity";
  } else {
    if (x == 0) x = 0;  // -0 is written 0
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    out->assign(buffer, result.ptr);
  }
}

bool CompareNumbers(Kind kind, double a, double b) {
  switch (kind) {
    case Kind::kEq:
      return a == b;
    case Kind::kNe:
      return a != b;
    case Kind::kLt:
      return a < b;
    case Kind::kLe:
      return a <= b;
    case Kind::kGt:
      return a > b;
    case Kind::kGe:
      return a >= b;
    default:
      return false;
  }
}

Kind Flip(Kind kind) {
  switch (kind) {
    case Kind::kLt:
      return Kind::kGt;
    case Kind::kLe:
      return Kind::kGe;
    case Kind::kGt:
      return Kind::kLt;
    case Kind::kGe:
      return Kind::kLe;
    default:
      return kind;
  }
}

bool IsEquality(Kind kind) { return kind == Kind::kEq || kind == Kind::kNe; }

void StringValue(const KelpMatch& m, Text* out) {
  if (m.attribute) return out->Ref(m.attribute->ValueStr());
  const KelpNode* node = m.node;
  int type = node->Type();
  if (type == KelpNode::TEXT || type == KelpNode::COMMENT || type == KelpNode::UNKNOWN)
    return out->Ref(node->ValueStr());
  if (type == KelpNode::DECLARATION) return out->Ref("", 0);
  const KelpNode* first = node->FirstChild();
  if (!first) return out->Ref("", 0);
  if (!first->NextSibling() && first->Type() == KelpNode::TEXT) return out->Ref(first->ValueStr());
  std::string* joined = out->Own();
  for (const KelpNode* n = first; n; n = NextInWalk(n, node, false))
    if (n->Type() == KelpNode::TEXT) joined->append(n->ValueStr());
}

void NameOf(const KelpMatch& m, bool local, Text* out) {
  if (m.attribute) {
    if (local)
      out->Ref(m.attribute->LocalName(), strlen(m.attribute->LocalName()));
    else
      out->Ref(m.attribute->NameString());
  } else if (m.node->Type() == KelpNode::ELEMENT) {
    const KelpElement* e = AsElement(m.node);
    if (local)
      out->Ref(e->LocalName(), strlen(e->LocalName()));
    else
      out->Ref(e->ValueStr());
  } else {
    out->Ref("", 0);
  }
}

class Evaluator {
 public:
  // With `limit`, the result may stop after that many nodes (the first ones in document
  // order), where the last step can tell.
  void RunPath(const LocationPath& path, const KelpMatch& context, std::vector<KelpMatch>* result,
               size_t limit = SIZE_MAX);

 private:
  // ---- steps ----

  bool PassesAll(const Step& step, const KelpMatch& m) {
    for (const Expr& predicate : step.predicates)
      if (!Boolean(predicate, Context{m, 1, 1})) return false;
    return true;
  }

  // Applies the predicates of `step` to `group`, what the step selected from one
  // context node, in turn: each counts positions among what the one before kept.
  void Filter(const Step& step, std::vector<KelpMatch>* group) {
    for (const Expr& predicate : step.predicates) {
      size_t size = group->size(), kept = 0;
      for (size_t i = 0; i < size; ++i) {
        Context c{(*group)[i], i + 1, size};
        bool pass = predicate.type == Type::kNumber
                        ? Number(predicate, c) == static_cast<double>(i + 1)
                        : Boolean(predicate, c);
        if (pass) (*group)[kept++] = (*group)[i];
      }
      group->resize(kept);
    }
  }

  void Children(const KelpMatch& c, const Step& step, std::vector<KelpMatch>* out,
                size_t limit = SIZE_MAX) {
    if (c.attribute) return;
    if (!step.positional) {
      for (const KelpNode* n = c.node->FirstChild(); n && out->size() < limit; n = n->NextSibling())
        if (NodePasses(step, n) && PassesAll(step, {n, nullptr})) out->push_back({n, nullptr});
      return;
    }
    std::vector<KelpMatch> group;
    for (const KelpNode* n = c.node->FirstChild(); n; n = n->NextSibling())
      if (NodePasses(step, n)) group.push_back({n, nullptr});
    Filter(step, &group);
    out->insert(out->end(), group.begin(), group.end());
  }

  void Attributes(const KelpMatch& c, const Step& step, std::vector<KelpMatch>* out) {
    if (c.attribute || c.node->Type() != KelpNode::ELEMENT) return;
    const KelpElement* e = AsElement(c.node);
    if (!step.positional) {
      for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next())
        if (AttributePasses(step, e, *a) && PassesAll(step, {e, a})) out->push_back({e, a});
      return;
    }
    std::vector<KelpMatch> group;
    for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next())
      if (AttributePasses(step, e, *a)) group.push_back({e, a});
    Filter(step, &group);
    out->insert(out->end(), group.begin(), group.end());
  }

  // descendant::TEST[predicates] from every context, as one walk below each; contexts
  // inside an earlier one were walked with it. With `nested`, tells whether a match lies
  // inside another (what a later step needs to know); stops after `limit` matches.
  void Descendants(const std::vector<KelpMatch>& contexts, bool contexts_nest, const Step& step,
                   std::vector<KelpMatch>* out, bool* nested, size_t limit) {
    if (step.test == Test::kName && !step.name.by_uri) {
      StoredName test{step.name.qname.data(), step.name.qname.size()};
      if (nested) return Walk<true>(contexts, contexts_nest, step, test, out, nested, limit);
      return Walk<false>(contexts, contexts_nest, step, test, out, nested, limit);
    }
    AnyTest test{&step};
    if (nested) return Walk<true>(contexts, contexts_nest, step, test, out, nested, limit);
    Walk<false>(contexts, contexts_nest, step, test, out, nested, limit);
  }

  // The common test, "//name": the stored name compared in place.
  struct StoredName {
    const char* data;
    size_t size;
    bool operator()(const KelpNode* node) const {
      if (node->Type() != KelpNode::ELEMENT) return false;
      const std::string& name = node->ValueStr();
      return name.size() == size && memcmp(name.data(), data, size) == 0;
    }
  };
  struct AnyTest {
    const Step* step;
    bool operator()(const KelpNode* node) const { return NodePasses(*step, node); }
  };

  template <bool kTrackNesting, typename TestNode>
  void Walk(const std::vector<KelpMatch>& contexts, bool contexts_nest, const Step& step,
            TestNode test, std::vector<KelpMatch>* out, bool* nested, size_t limit) {
    const KelpNode* covered = nullptr;
    std::vector<const KelpNode*> open;  // matches the walk is inside
    const bool filter = !step.predicates.empty();
    for (const KelpMatch& c : contexts) {
      if (c.attribute) continue;
      const KelpNode* root = c.node;
      if (contexts_nest && covered && IsAncestor(covered, root)) continue;
      covered = root;
      const KelpNode* node = root->FirstChild();
      while (node) {
        // The parser allocates nodes in document order, mostly side by side, so the
        // nodes the walk meets next lie just above this one: asking for them now hides
        // the latency the pointer chase would otherwise wait for. A prefetch of memory
        // that is not there does nothing.
        __builtin_prefetch(reinterpret_cast<const char*>(node) + kPrefetchAhead);
        __builtin_prefetch(reinterpret_cast<const char*>(node) + kPrefetchAhead + 64);
        const KelpNode* child = node->FirstChild();
        if (test(node) && (!filter || PassesAll(step, {node, nullptr}))) {
          if (kTrackNesting) {
            if (!open.empty()) *nested = true;
            if (child) open.push_back(node);
          }
          out->push_back({node, nullptr});
          if (out->size() >= limit) return;
        }
        if (child) {
          node = child;
          continue;
        }
        for (;;) {
          if (kTrackNesting && !open.empty() && open.back() == node) open.pop_back();
          if (const KelpNode* sibling = node->NextSibling()) {
            node = sibling;
            break;
          }
          node = node->Parent();
          if (node == root) {
            node = nullptr;
            break;
          }
        }
      }
    }
  }

  // descendant-or-self::node() of every context, in document order; with
  // `parents_only`, only the nodes that have children (all a child step needs).
  void SelfAndDescendants(const std::vector<KelpMatch>& contexts, bool contexts_nest,
                          bool parents_only, std::vector<KelpMatch>* out) {
    const KelpNode* covered = nullptr;
    for (const KelpMatch& c : contexts) {
      if (c.attribute) {
        if (!parents_only) out->push_back(c);
        continue;
      }
      const KelpNode* root = c.node;
      if (contexts_nest && covered && IsAncestor(covered, root)) continue;
      covered = root;
      for (const KelpNode* n = root; n; n = NextInWalk(n, root, false))
        if ((!parents_only || n->FirstChild()) && n->Type() != KelpNode::DECLARATION)
          out->push_back({n, nullptr});
    }
  }

  // ---- node-sets in predicates ----

  // Calls `f` on each node `path` selects from `c`, in document order, until it returns
  // true; true when it did. A single step without positions is read straight from the
  // tree, the common case ("@a", "name", "text()", ".") that needs no list.
  template <typename F>
  bool ForEachNode(const LocationPath& path, const Context& c, F f) {
    if (!path.absolute && path.steps.size() == 1 && !path.steps[0].positional) {
      const Step& step = path.steps[0];
      const KelpMatch& m = c.match;
      switch (step.axis) {
        case Axis::kAttribute:
          if (m.attribute || m.node->Type() != KelpNode::ELEMENT) return false;
          for (const KelpAttribute* a = AsElement(m.node)->FirstAttribute(); a; a = a->Next()) {
            KelpMatch found{m.node, a};
            if (AttributePasses(step, AsElement(m.node), *a) && PassesAll(step, found) && f(found))
              return true;
          }
          return false;
        case Axis::kChild:
          if (m.attribute) return false;
          for (const KelpNode* n = m.node->FirstChild(); n; n = n->NextSibling()) {
            KelpMatch found{n, nullptr};
            if (NodePasses(step, n) && PassesAll(step, found) && f(found)) return true;
          }
          return false;
        case Axis::kSelf:
          return f(m);
        default:
          break;
      }
    }
    if (path.absolute) {
      // The same nodes from every context of one query, which all share a tree: found
      // once, or a predicate that holds one would walk the tree again for each node it
      // is asked about, and one nested in another would multiply the walks.
      auto cached = absolute_.find(&path);
      if (cached == absolute_.end()) {
        std::vector<KelpMatch> nodes;
        RunPath(path, c.match, &nodes);
        cached = absolute_.emplace(&path, std::move(nodes)).first;
      }
      // A reference, not the iterator: the calls of `f` may add other paths.
      const std::vector<KelpMatch>& nodes = cached->second;
      for (const KelpMatch& found : nodes)
        if (f(found)) return true;
      return false;
    }
    std::vector<KelpMatch> nodes;
    RunPath(path, c.match, &nodes);
    for (const KelpMatch& found : nodes)
      if (f(found)) return true;
    return false;
  }

  // What each absolute path inside predicates selected, by path.
  std::unordered_map<const LocationPath*, std::vector<KelpMatch>> absolute_;

  // ---- values ----

  bool Boolean(const Expr& e, const Context& c) {
    switch (e.kind) {
      case Kind::kOr:
        return Boolean(e.args[0], c) || Boolean(e.args[1], c);
      case Kind::kAnd:
        return Boolean(e.args[0], c) && Boolean(e.args[1], c);
      case Kind::kEq:
      case Kind::kNe:
      case Kind::kLt:
      case Kind::kLe:
      case Kind::kGt:
      case Kind::kGe:
        return Compare(e.kind, e.args[0], e.args[1], c);
      case Kind::kNot:
        return !Boolean(e.args[0], c);
      case Kind::kPath:
        return ForEachNode(e.path, c, [](const KelpMatch&) { return true; });
      case Kind::kString:
        return !e.text.empty();
      case Kind::kContains:
      case Kind::kStartsWith: {
        Text haystack, needle;
        String(e.args[0], c, &haystack);
        String(e.args[1], c, &needle);
        if (needle.size() > haystack.size()) return false;
        if (e.kind == Kind::kStartsWith)
          return memcmp(haystack.data(), needle.data(), needle.size()) == 0;
        return std::string_view(haystack.data(), haystack.size())
                   .find(std::string_view(needle.data(), needle.size())) != std::string_view::npos;
      }
      default: {
        if (e.type == Type::kNumber) {
          double n = Number(e, c);
          return n != 0 && !isnan(n);
        }
        Text t;
        String(e, c, &t);
        return t.size() != 0;
      }
    }
  }

  double Number(const Expr& e, const Context& c) {
    switch (e.kind) {
      case Kind::kNumber:
        return e.number;
      case Kind::kLast:
        return static_cast<double>(c.size);
      default:
        if (e.type == Type::kBoolean) return Boolean(e, c) ? 1 : 0;
        Text t;
        String(e, c, &t);
        return ToNumber(t.data(), t.size());
    }
  }

  void String(const Expr& e, const Context& c, Text* out) {
    switch (e.kind) {
      case Kind::kString:
        return out->Ref(e.text);
      case Kind::kPath: {
        out->Ref("", 0);
        ForEachNode(e.path, c, [out](const KelpMatch& m) {
          StringValue(m, out);
          return true;
        });
        return;
      }
      case Kind::kLocalName:
      case Kind::kName: {
        bool local = e.kind == Kind::kLocalName;
        out->Ref("", 0);
        if (e.args.empty()) return NameOf(c.match, local, out);
        ForEachNode(e.args[0].path, c, [out, local](const KelpMatch& m) {
          NameOf(m, local, out);
          return true;
        });
        return;
      }
      default:
        if (e.type == Type::kBoolean) {
          out->Ref(Boolean(e, c) ? "true" : "false", Boolean(e, c) ? 4 : 5);
        } else {
          NumberToString(Number(e, c), out->Own());
        }
        return;
    }
  }

  bool Compare(Kind kind, const Expr& a, const Expr& b, const Context& c) {
    if (IsEquality(kind) && b.kind == Kind::kString && a.kind == Kind::kPath) {
      int found = CompareAttribute(a.path, b.text, c);
      if (found >= 0) return found == (kind == Kind::kEq ? kSame : kDifferent);
    }
    if (a.type == Type::kNodeSet && b.type == Type::kNodeSet) {
      std::vector<std::string> right;
      ForEachNode(b.path, c, [&right](const KelpMatch& m) {
        Text t;
        StringValue(m, &t);
        right.emplace_back(t.data(), t.size());
        return false;
      });
      if (right.empty()) return false;
      return ForEachNode(a.path, c, [&right, kind](const KelpMatch& m) {
        Text t;
        StringValue(m, &t);
        for (const std::string& r : right) {
          if (IsEquality(kind)) {
            bool same = t.size() == r.size() && memcmp(t.data(), r.data(), r.size()) == 0;
            if (same == (kind == Kind::kEq)) return true;
          } else if (CompareNumbers(kind, ToNumber(t.data(), t.size()),
                                    ToNumber(r.data(), r.size()))) {
            return true;
          }
        }
        return false;
      });
    }
    if (a.type == Type::kNodeSet) return CompareSet(kind, a, b, c);
    if (b.type == Type::kNodeSet) return CompareSet(Flip(kind), b, a, c);
    if (IsEquality(kind)) {
      bool equal;
      if (a.type == Type::kBoolean || b.type == Type::kBoolean) {
        equal = Boolean(a, c) == Boolean(b, c);
      } else if (a.type == Type::kNumber || b.type == Type::kNumber) {
        double x = Number(a, c), y = Number(b, c);
        return CompareNumbers(kind, x, y);
      } else {
        Text x, y;
        String(a, c, &x);
        String(b, c, &y);
        equal = x.Equals(y);
      }
      return equal == (kind == Kind::kEq);
    }
    return CompareNumbers(kind, Number(a, c), Number(b, c));
  }

  // "@name = 'text'", the most common predicate, answered without the general machinery:
  // an element has at most one attribute of a name. -1 when `path` is not such a step;
  // else kAbsent, kSame or kDifferent.
  enum { kAbsent = 0, kSame = 1, kDifferent = 2 };
  static int CompareAttribute(const LocationPath& path, const std::string& text, const Context& c) {
    if (path.absolute || path.steps.size() != 1) return -1;
    const Step& step = path.steps[0];
    if (step.axis != Axis::kAttribute || step.test != Test::kName || step.name.by_uri ||
        !step.predicates.empty() || IsNamespaceDeclaration(step.name.qname))
      return -1;
    if (c.match.attribute || c.match.node->Type() != KelpNode::ELEMENT) return kAbsent;
    for (const KelpAttribute* a = AsElement(c.match.node)->FirstAttribute(); a; a = a->Next())
      if (a->NameString() == step.name.qname) return a->ValueStr() == text ? kSame : kDifferent;
    return kAbsent;
  }

  // A node-set compared with a value that is not one: true when some node compares.
  bool CompareSet(Kind kind, const Expr& set, const Expr& other, const Context& c) {
    if (other.type == Type::kBoolean) {
      bool x = Boolean(set, c), y = Boolean(other, c);
      if (IsEquality(kind)) return (x == y) == (kind == Kind::kEq);
      return CompareNumbers(kind, x ? 1 : 0, y ? 1 : 0);
    }
    if (other.type == Type::kNumber || !IsEquality(kind)) {
      double y = Number(other, c);
      return ForEachNode(set.path, c, [kind, y](const KelpMatch& m) {
        Text t;
        StringValue(m, &t);
        return CompareNumbers(kind, ToNumber(t.data(), t.size()), y);
      });
    }
    Text y;
    String(other, c, &y);
    return ForEachNode(set.path, c, [kind, &y](const KelpMatch& m) {
      Text t;
      StringValue(m, &t);
      return t.Equals(y) == (kind == Kind::kEq);
    });
  }
};

void Evaluator::RunPath(const LocationPath& path, const KelpMatch& context,
                        std::vector<KelpMatch>* result, size_t limit) {
  std::vector<KelpMatch> current, next;
  if (path.absolute) {
    const KelpNode* root = context.node;
    while (root->Parent()) root = root->Parent();
    current.push_back({root, nullptr});
  } else {
    current.push_back(context);
  }
  bool nested = false;  // some node of `current` may lie inside another
  const std::vector<Step>& steps = path.steps;
  for (size_t i = 0; i < steps.size() && !current.empty(); ++i) {
    const Step& step = steps[i];
    next.clear();
    bool unsorted = false, next_nested = false;
    const Step* target = i + 1 < steps.size() ? &steps[i + 1] : nullptr;
    if (step.axis == Axis::kDescendantOrSelf && target &&
        ((target->axis == Axis::kChild && !target->positional) ||
         target->axis == Axis::kAttribute)) {
      ++i;
      if (target->axis == Axis::kChild) {
        // Whether matches nest matters only to a step that follows; the last step's
        // matches come in document order, so it may stop at the limit.
        bool last = i + 1 == steps.size();
        Descendants(current, nested, *target, &next, last ? nullptr : &next_nested,
                    last ? limit : SIZE_MAX);
      } else {
        std::vector<KelpMatch> all;
        SelfAndDescendants(current, nested, false, &all);
        for (const KelpMatch& m : all) Attributes(m, *target, &next);
      }
    } else {
      switch (step.axis) {
        case Axis::kChild: {
          size_t most = i + 1 == steps.size() && !nested ? limit : SIZE_MAX;
          for (const KelpMatch& c : current)
            if (next.size() < most) Children(c, step, &next, most);
          unsorted = next_nested = nested;
          break;
        }
        case Axis::kAttribute:
          for (const KelpMatch& c : current) Attributes(c, step, &next);
          break;
        case Axis::kSelf:
          for (const KelpMatch& c : current)
            if (c.attribute ? step.test == Test::kNode || step.test == Test::kAnyName
                            : NodePasses(step, c.node))
              next.push_back(c);
          next_nested = nested;
          break;
        case Axis::kParent:
          for (const KelpMatch& c : current) {
            if (c.attribute)
              next.push_back({c.node, nullptr});
            else if (c.node->Parent())
              next.push_back({c.node->Parent(), nullptr});
          }
          unsorted = next_nested = true;
          break;
        case Axis::kDescendantOrSelf:
          SelfAndDescendants(current, nested, target && target->axis == Axis::kChild, &next);
          next_nested = true;
          break;
      }
    }
    if (unsorted) SortInDocumentOrder(&next);
    current.swap(next);
    nested = next_nested;
  }
  result->swap(current);
}

}  // namespace

void Select(const Program& program, const KelpNode& context, std::vector<KelpMatch>* out,
            size_t limit) {
  out->clear();
  Evaluator evaluator;
  KelpMatch start{&context, nullptr};
  if (program.paths.size() == 1) {
    evaluator.RunPath(program.paths[0], start, out, limit);
    if (out->size() > limit) out->resize(limit);
    return;
  }
  std::vector<KelpMatch> part;
  for (const LocationPath& path : program.paths) {
    evaluator.RunPath(path, start, &part);
    out->insert(out->end(), part.begin(), part.end());
  }
  SortInDocumentOrder(out);
  if (out->size() > limit) out->resize(limit);
}

}  // namespace query
}  // namespace kelp
