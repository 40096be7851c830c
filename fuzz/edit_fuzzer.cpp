// Drives the editing calls with a sequence of operations read from the input, over a
// small pool of trees: create each kind of node, link, insert before and after,
// replace, remove, clear, clone, copy and assign, set, query and remove attributes,
// set values and numbers, parse and stream into a node, print and stream out. After
// every operation each tree's links must agree and hold no cycle (tree_check.h); a
// copy must print as its original did, except where the library makes copies differ
// on purpose (CopiesPrintAlike lists those cases); and a number stored must read back.
//
// A null name or value is refused by every call that takes a C string: the fuzzer
// passes one now and then and checks that nothing changed. It passes no null node
// where one is not allowed.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz_support.h"
#include "kelpdll.h"
#include "tree_check.h"

namespace {

using kelp_fuzz::CopiesPrintAlike;
using kelp_fuzz::Fail;

// Bounds that keep one input fast: copying a tree into itself doubles it.
constexpr size_t kMaxOperations = 128;
constexpr size_t kMaxNodes = 300;
constexpr size_t kMaxTrees = 6;

// Words that make names collide and values read as numbers or as markup.
const char* const kWords[] = {
    "",
    "a",
    "b",
    "id",
    "x y",
    "1",
    "-17",
    "2.5",
    " 42",
    "12abc",
    "abc",
    "1e300",
    "-0",
    "2147483648",
    "0x1F",
    "nan",
    "\xC3\xA9",
    "&amp;&#x41;",
    "<a b='1'><c/>text</a>",
    "<!-- c -->",
    "<?xml version='1.0'?>",
    "<![CDATA[x]]>",
    "<!DOCTYPE r [<!ENTITY e 'v'>]><r>&e;</r>",
    "<a>",
    "</a>",
    "<b x='1' x='2'/>",
};

// The operations' operands, read from the input; past its end every read gives 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  size_t Index(size_t count) {
    size_t high = Byte();
    return (high << 8 | Byte()) % count;
  }
  template <typename T>
  T Raw() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (unsigned char& b : bytes) b = Byte();
    memcpy(&value, bytes, sizeof value);
    return value;
  }
  // A word of the list, or up to 63 bytes of the input, 0 bytes included.
  std::string Text() {
    uint8_t choice = Byte();
    if (choice % 4 == 0) return kWords[Byte() % (sizeof kWords / sizeof kWords[0])];
    size_t length = std::min<size_t>(choice >> 2, size_ - at_);
    std::string text(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return text;
  }
  // Markup for the parses: a few texts in a row.
  std::string Markup() {
    std::string text;
    for (int pieces = 1 + Byte() % 3; pieces > 0; --pieces) text += Text();
    return text;
  }
  KelpEncoding Encoding() { return static_cast<KelpEncoding>(Byte() % 3); }
  // `text` as a C string, or now and then null.
  const char* OrNull(const std::string& text) { return Byte() % 16 == 0 ? nullptr : text.c_str(); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The trees: each top node has no parent and is owned here.
class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    for (KelpNode* tree : trees_) delete tree;
  }

  // Takes a new top node, or destroys it when the pool is full.
  void Adopt(KelpNode* node) {
    if (trees_.size() < kMaxTrees) {
      trees_.push_back(node);
    } else {
      delete node;
    }
  }
  bool IsTree(const KelpNode* node) const {
    return std::find(trees_.begin(), trees_.end(), node) != trees_.end();
  }
  // Forgets a top node that was linked below another node or destroyed.
  void Forget(const KelpNode* node) {
    trees_.erase(std::remove(trees_.begin(), trees_.end(), node), trees_.end());
  }
  void Destroy(Input& in) {
    if (trees_.empty()) return;
    size_t at = in.Index(trees_.size());
    delete trees_[at];
    trees_.erase(trees_.begin() + static_cast<long>(at));
  }

  // Every node of every tree, each tree in document order.
  std::vector<KelpNode*> Nodes() const {
    std::vector<KelpNode*> nodes;
    for (KelpNode* tree : trees_) {
      std::vector<KelpNode*> pending{tree};
      while (!pending.empty()) {
        KelpNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (KelpNode* child = node->LastChild(); child; child = child->PreviousSibling())
          pending.push_back(child);
      }
    }
    return nodes;
  }

  void Check() const {
    std::unordered_set<const KelpNode*> seen;
    for (const KelpNode* tree : trees_) kelp_fuzz::CheckTree(tree, &seen);
  }

 private:
  std::vector<KelpNode*> trees_;
};

size_t SizeOf(const KelpNode* node) {
  size_t size = 0;
  std::vector<const KelpNode*> pending{node};
  while (!pending.empty()) {
    const KelpNode* n = pending.back();
    pending.pop_back();
    ++size;
    for (const KelpNode* child = n->FirstChild(); child; child = child->NextSibling())
      pending.push_back(child);
  }
  return size;
}

// `node` is `top` or lies below it.
bool Within(const KelpNode* node, const KelpNode* top) {
  for (; node; node = node->Parent())
    if (node == top) return true;
  return false;
}

bool IsDocument(const KelpNode* node) { return node->Type() == KelpNode::DOCUMENT; }

// What a copy of `model` must print, or "" with `compare` false where copies differ.
struct Expected {
  explicit Expected(const KelpNode& model)
      : compare(CopiesPrintAlike(&model)),
        printed(compare ? kelp_fuzz::PrintToString(model) : "") {}
  void Check(const KelpNode& copy, const char* what) const {
    if (compare && kelp_fuzz::PrintToString(copy) != printed) Fail(what);
  }
  bool compare;
  std::string printed;
};

class Editor {
 public:
  explicit Editor(Input* in) : in_(*in) {}

  void Run() {
    for (size_t done = 0; done < kMaxOperations && in_.More(); ++done) {
      Step(in_.Byte());
      pool_.Check();
    }
  }

 private:
  void Step(uint8_t operation) {
    switch (operation % 23) {
      case 0:
        return Create();
      case 1:
        return Link();
      case 2:
        return InsertEnd();
      case 3:
        return InsertBeside(true);
      case 4:
        return InsertBeside(false);
      case 5:
        return Replace();
      case 6:
        return Remove();
      case 7:
        if (KelpNode* node = Pick()) node->Clear();
        return;
      case 8:
        return CloneOne();
      case 9:
        return CopyConstruct();
      case 10:
        return Assign();
      case 11:
        return SetAttribute();
      case 12:
        return RemoveAttribute();
      case 13:
        return QueryAttributes();
      case 14:
        return AttributeValue();
      case 15:
        return SetValue();
      case 16:
        return Parse();
      case 17:
        return StreamIn();
      case 18:
        return Print();
      case 19:
        return Navigate();
      case 20:
        return pool_.Destroy(in_);
      case 21:
        return TypedAttribute();
      default:
        return Create();
    }
  }

  KelpNode* Pick() {
    std::vector<KelpNode*> nodes = pool_.Nodes();
    return nodes.empty() ? nullptr : nodes[in_.Index(nodes.size())];
  }
  // A node of the given kind, or null when there is none.
  KelpNode* PickOfType(int type) {
    std::vector<KelpNode*> nodes = pool_.Nodes();
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [type](const KelpNode* n) { return n->Type() != type; }),
                nodes.end());
    return nodes.empty() ? nullptr : nodes[in_.Index(nodes.size())];
  }
  KelpElement* PickElement() {
    KelpNode* node = PickOfType(KelpNode::ELEMENT);
    return node ? node->ToElement() : nullptr;
  }
  // A child of `parent` when it has any and the input says so, else any node.
  KelpNode* PickChildOf(KelpNode* parent) {
    std::vector<KelpNode*> children;
    for (KelpNode* c = parent->FirstChild(); c; c = c->NextSibling()) children.push_back(c);
    if (!children.empty() && in_.Byte() % 4 != 0) return children[in_.Index(children.size())];
    return Pick();
  }
  bool Fits(const KelpNode& model) { return pool_.Nodes().size() + SizeOf(&model) <= kMaxNodes; }

  void Create() {
    KelpNode* node = nullptr;
    switch (in_.Byte() % 8) {
      case 0: {
        std::string name = in_.Text();
        node = new KelpElement(in_.OrNull(name));
        break;
      }
      case 1:
        node = new KelpElement(in_.Text());
        break;
      case 2: {
        KelpText* text = new KelpText(in_.Text());
        text->SetCDATA(in_.Byte() & 1);
        node = text;
        break;
      }
      case 3: {
        std::string body = in_.Text();
        node = new KelpComment(in_.OrNull(body));
        break;
      }
      case 4:
        node = new KelpUnknown();
        node->SetValue(in_.Text());
        break;
      case 5: {
        std::string version = in_.Text(), encoding = in_.Text(), standalone = in_.Text();
        if (in_.Byte() & 1) {
          node = new KelpDeclaration(version, encoding, standalone);
        } else {
          node = new KelpDeclaration(in_.OrNull(version), in_.OrNull(encoding),
                                     in_.OrNull(standalone));
        }
        break;
      }
      case 6:
        node = new KelpDocument(in_.Text());
        break;
      default: {
        std::string text = in_.Text();
        node = new KelpText(in_.OrNull(text));
        break;
      }
    }
    pool_.Adopt(node);
  }

  // Linking takes the node out of wherever it stands, destroys a document, and refuses
  // the parent itself and its ancestors, which would make a cycle.
  void Link() {
    KelpNode* parent = Pick();
    if (!parent) return;
    if (in_.Byte() % 16 == 0) {
      if (parent->LinkEndChild(nullptr)) Fail("LinkEndChild linked a null node");
      return;
    }
    KelpNode* node = Pick();
    size_t before = pool_.Nodes().size();
    if (Within(parent, node)) {
      const KelpNode* place = node->PreviousSibling();
      const KelpNode* above = node->Parent();
      if (parent->LinkEndChild(node) || node->Parent() != above || node->PreviousSibling() != place)
        Fail("LinkEndChild moved a node below itself");
      return;
    }
    bool document = IsDocument(node);
    size_t destroyed = document ? SizeOf(node) : 0;
    KelpNode* linked = parent->LinkEndChild(node);
    pool_.Forget(node);  // linked below, or destroyed as a document
    if (pool_.Nodes().size() != before - destroyed) Fail("LinkEndChild lost or destroyed nodes");
    if (document) {
      if (linked) Fail("LinkEndChild took a document");
      return;
    }
    if (linked != node || node->Parent() != parent || parent->LastChild() != node)
      Fail("LinkEndChild did not put the node last");
  }

  void InsertEnd() {
    KelpNode* parent = Pick();
    KelpNode* model = Pick();
    if (!parent || !model || !Fits(*model)) return;
    Expected expected(*model);
    KelpNode* copy = parent->InsertEndChild(*model);
    if (IsDocument(model)) {
      if (copy) Fail("InsertEndChild took a document");
      return;
    }
    if (!copy || copy->Parent() != parent || parent->LastChild() != copy)
      Fail("InsertEndChild did not put a copy last");
    expected.Check(*copy, "InsertEndChild's copy prints differently");
  }

  void InsertBeside(bool before) {
    KelpNode* parent = Pick();
    if (!parent) return;
    KelpNode* position = in_.Byte() % 8 == 0 ? nullptr : PickChildOf(parent);
    KelpNode* model = Pick();
    if (!model || !Fits(*model)) return;
    Expected expected(*model);
    KelpNode* copy = before ? parent->InsertBeforeChild(position, *model)
                            : parent->InsertAfterChild(position, *model);
    if (!position || position->Parent() != parent || IsDocument(model)) {
      if (copy) Fail("an insert at no child of this node, or of a document, succeeded");
      return;
    }
    if (!copy || copy->Parent() != parent ||
        (before ? copy->NextSibling() : copy->PreviousSibling()) != position)
      Fail("an insert did not put the copy beside its position");
    expected.Check(*copy, "an inserted copy prints differently");
  }

  void Replace() {
    KelpNode* parent = Pick();
    if (!parent) return;
    KelpNode* child = PickChildOf(parent);
    KelpNode* model = Pick();
    if (!child || !model || !Fits(*model)) return;
    Expected expected(*model);  // the model may lie inside the child replaced
    bool ours = child->Parent() == parent;
    KelpNode* copy = parent->ReplaceChild(child, *model);
    if (!ours) {
      if (copy) Fail("ReplaceChild replaced a node that is not its child");
      return;
    }
    if (!copy || copy->Parent() != parent) Fail("ReplaceChild did not put a copy in place");
    expected.Check(*copy, "ReplaceChild's copy prints differently");
  }

  void Remove() {
    KelpNode* parent = Pick();
    if (!parent) return;
    KelpNode* child = PickChildOf(parent);
    if (!child) return;
    bool ours = child->Parent() == parent;
    size_t before = pool_.Nodes().size();
    size_t removed = ours ? SizeOf(child) : 0;
    if (parent->RemoveChild(child) != ours) Fail("RemoveChild's result is wrong");
    if (pool_.Nodes().size() != before - removed) Fail("RemoveChild removed another count");
  }

  void CloneOne() {
    KelpNode* node = Pick();
    if (!node || !Fits(*node)) return;
    Expected expected(*node);
    KelpNode* clone = node->Clone();
    if (!clone) Fail("Clone failed with memory to spare");
    if (clone->Type() != node->Type()) Fail("a clone is of another kind");
    expected.Check(*clone, "a clone prints differently");
    pool_.Adopt(clone);
  }

  // A copy constructed on the stack, checked and destroyed.
  template <typename Kind>
  static void CopyOf(const Kind& node) {
    Expected expected(node);
    Kind copy(node);
    std::unordered_set<const KelpNode*> seen;
    kelp_fuzz::CheckTree(&copy, &seen);
    expected.Check(copy, "a copy prints differently");
  }

  void CopyConstruct() {
    KelpNode* node = Pick();
    if (!node || !Fits(*node)) return;
    switch (static_cast<KelpNode::NodeType>(node->Type())) {
      case KelpNode::ELEMENT:
        return CopyOf(*node->ToElement());
      case KelpNode::DOCUMENT:
        return CopyOf(*node->ToDocument());
      case KelpNode::TEXT:
        return CopyOf(*node->ToText());
      case KelpNode::COMMENT:
        return CopyOf(*node->ToComment());
      case KelpNode::UNKNOWN:
        return CopyOf(*node->ToUnknown());
      case KelpNode::DECLARATION:
        return CopyOf(*node->ToDeclaration());
    }
    Fail("a node of no known kind");
  }

  template <typename Kind>
  static void AssignTo(Kind* target, const Kind& source) {
    *target = source;
  }

  void Assign() {
    KelpNode* target = Pick();
    if (!target) return;
    KelpNode* source = PickOfType(target->Type());
    if (!source || !Fits(*source)) return;
    // Assigned from itself or from a node above it, the target changes what it copies.
    bool settled = !Within(target, source);
    Expected expected(*source);
    switch (static_cast<KelpNode::NodeType>(target->Type())) {
      case KelpNode::ELEMENT:
        AssignTo(target->ToElement(), *source->ToElement());
        break;
      case KelpNode::DOCUMENT:
        AssignTo(target->ToDocument(), *source->ToDocument());
        break;
      case KelpNode::TEXT:
        AssignTo(target->ToText(), *source->ToText());
        break;
      case KelpNode::COMMENT:
        AssignTo(target->ToComment(), *source->ToComment());
        break;
      case KelpNode::UNKNOWN:
        AssignTo(target->ToUnknown(), *source->ToUnknown());
        break;
      case KelpNode::DECLARATION:
        AssignTo(target->ToDeclaration(), *source->ToDeclaration());
        break;
    }
    if (settled) expected.Check(*target, "an assigned node prints differently");
  }

  // Lookups by C string stop at a 0 byte in a stored name; then another attribute may
  // answer for the name asked. Behind an attribute that ends the list nothing can be
  // seen, so such an element counts as one whose names may hold a 0 byte.
  static bool NamesHoldNul(const KelpElement& e) {
    for (const KelpAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
      if (kelp_fuzz::HoldsNul(a->NameString())) return true;
      if (!a->Next() && a != e.LastAttribute()) return true;
    }
    return false;
  }

  void SetAttribute() {
    KelpElement* e = PickElement();
    if (!e) return;
    std::string name = in_.Text();
    switch (in_.Byte() % 5) {
      case 0: {
        std::string value = in_.Text();
        const char* n = in_.OrNull(name);
        const char* v = in_.OrNull(value);
        if (!n || !v) {
          std::string before = kelp_fuzz::PrintToString(*e);
          e->SetAttribute(n, v);
          if (kelp_fuzz::PrintToString(*e) != before)
            Fail("SetAttribute took a null name or value");
          return;
        }
        e->SetAttribute(n, v);
        const char* got = e->Attribute(name.c_str());
        if (!NamesHoldNul(*e) && (!got || strcmp(got, value.c_str()) != 0))
          Fail("SetAttribute did not store the value");
        return;
      }
      case 1:
        e->SetAttribute(name, in_.Text());
        return;
      case 2:
        return CheckIntAttribute(e, name, in_.Raw<int>(), false);
      case 3:
        return CheckIntAttribute(e, name, in_.Raw<int>(), true);
      default: {
        double value = in_.Raw<double>();
        e->SetDoubleAttribute(name.c_str(), value);
        double got = 0;
        int result = e->QueryDoubleAttribute(name.c_str(), &got);
        if (!NamesHoldNul(*e) && std::isfinite(value) && std::fabs(value) < 1e15 &&
            (result != KELP_SUCCESS ||
             std::fabs(got - value) > 1e-6 * std::max(1.0, std::fabs(value))))
          Fail("a double attribute does not read back");
      }
    }
  }

  static void CheckIntAttribute(KelpElement* e, const std::string& name, int value,
                                bool string_form) {
    if (string_form) {
      e->SetAttribute(name, value);
    } else {
      e->SetAttribute(name.c_str(), value);
    }
    // The queries look names up as C strings, so a 0 byte in a name, asked or stored,
    // may let another attribute answer.
    if (kelp_fuzz::HoldsNul(name) || NamesHoldNul(*e)) return;
    int got = 0;
    int result =
        string_form ? e->QueryIntAttribute(name, &got) : e->QueryIntAttribute(name.c_str(), &got);
    if (result != KELP_SUCCESS || got != value) Fail("an int attribute does not read back");
  }

  void RemoveAttribute() {
    KelpElement* e = PickElement();
    if (!e) return;
    std::string name = in_.Text();
    // The removal finds the name as a C string too, so it may take an attribute whose
    // name goes on after a 0 byte and leave the one of that name.
    bool ambiguous = NamesHoldNul(*e) || kelp_fuzz::HoldsNul(name);
    if (in_.Byte() & 1) {
      e->RemoveAttribute(name);
    } else if (const char* n = in_.OrNull(name)) {
      e->RemoveAttribute(n);
    } else {
      std::string before = kelp_fuzz::PrintToString(*e);
      e->RemoveAttribute(n);
      if (kelp_fuzz::PrintToString(*e) != before) Fail("RemoveAttribute took a null name");
      return;
    }
    if (!ambiguous && e->Attribute(name.c_str())) Fail("RemoveAttribute left the attribute");
  }

  // Every way to read an attribute; they must agree on whether it is there.
  void QueryAttributes() {
    KelpElement* e = PickElement();
    if (!e) return;
    std::string name = in_.Text();
    int i = 1, j = 1, k = 1, l = 1;
    double d = 1, f = 1, g = 1, h = 1;
    const char* value = e->Attribute(name.c_str());
    e->Attribute(name.c_str(), &i);
    e->Attribute(name.c_str(), &d);
    e->Attribute(name, &j);
    e->Attribute(name, &f);
    int int_result = e->QueryIntAttribute(name.c_str(), &k);
    int double_result = e->QueryDoubleAttribute(name.c_str(), &g);
    bool same_name = !kelp_fuzz::HoldsNul(name);
    if ((e->QueryIntAttribute(name, &l) != int_result ||
         e->QueryDoubleAttribute(name, &h) != double_result) &&
        same_name)
      Fail("the string and C string queries disagree");
    if (!value &&
        (int_result != KELP_NO_ATTRIBUTE || double_result != KELP_NO_ATTRIBUTE || i != 0 || d != 0))
      Fail("a missing attribute was found by a query");
    if (same_name && int_result == KELP_SUCCESS && k != l)
      Fail("the two int queries read different numbers");
    // No name finds nothing; no output is the wrong type.
    if (e->Attribute(nullptr) || e->Attribute(nullptr, &i) ||
        e->QueryIntAttribute(nullptr, &k) != KELP_NO_ATTRIBUTE ||
        e->QueryDoubleAttribute(nullptr, &g) != KELP_NO_ATTRIBUTE)
      Fail("a null name found an attribute");
    if (value && (e->QueryIntAttribute(name.c_str(), nullptr) != KELP_WRONG_TYPE ||
                  e->QueryDoubleAttribute(name.c_str(), nullptr) != KELP_WRONG_TYPE))
      Fail("a query without an output succeeded");
  }

  // The typed setters store text that their query reads back as the same number.
  void TypedAttribute() {
    KelpElement* e = PickElement();
    if (!e) return;
    std::string name = in_.Text();
    const char* n = name.c_str();
    bool judged = !kelp_fuzz::HoldsNul(name) && !NamesHoldNul(*e);
    switch (in_.Byte() % 5) {
      case 0: {
        double value = in_.Raw<double>();
        e->SetAttribute(n, value);
        double got = 0;
        if (judged && std::isfinite(value) &&
            (e->QueryDoubleAttribute(n, &got) != KELP_SUCCESS || got != value ||
             e->DoubleAttribute(n, 0.5) != value))
          Fail("a double does not read back as the same number");
        break;
      }
      case 1: {
        long long value = in_.Raw<long long>();
        e->SetAttribute(name, value);
        int64_t got = 0;
        if (judged && (e->QueryInt64Attribute(n, &got) != KELP_SUCCESS || got != value))
          Fail("a 64-bit integer does not read back");
        break;
      }
      case 2: {
        unsigned value = in_.Raw<unsigned>();
        e->SetAttribute(n, value);
        unsigned got = 0;
        if (judged && (e->QueryUnsignedAttribute(name, &got) != KELP_SUCCESS || got != value))
          Fail("an unsigned integer does not read back");
        break;
      }
      case 3: {
        bool value = in_.Byte() & 1;
        e->SetAttribute(n, value);
        bool got = !value;
        if (judged && (e->QueryBoolAttribute(n, &got) != KELP_SUCCESS || got != value ||
                       e->BoolAttribute(n, !value) != value))
          Fail("a bool does not read back");
        break;
      }
      default: {
        bool b = false;
        unsigned u = 0;
        int64_t l = 0;
        int fallback = in_.Raw<int>();
        int i = e->IntAttribute(n, fallback);
        int k = 0;
        if (judged && (e->QueryIntAttribute(n, &k) == KELP_SUCCESS ? i != k : i != fallback))
          Fail("IntAttribute differs from its query");
        e->DoubleAttribute(name, 0.25);
        e->BoolAttribute(name, true);
        e->QueryBoolAttribute(name, &b);
        e->QueryUnsignedAttribute(n, &u);
        e->QueryInt64Attribute(name, &l);
        if (const KelpAttribute* a = e->FirstAttribute()) {
          a->QueryBoolValue(&b);
          a->QueryUnsignedValue(&u);
          a->QueryInt64Value(&l);
        }
      }
    }
  }

  void AttributeValue() {
    KelpElement* e = PickElement();
    if (!e || !e->FirstAttribute()) return;
    KelpAttribute* a = in_.Byte() & 1 ? e->FirstAttribute() : e->LastAttribute();
    int i = 0;
    double d = 0;
    switch (in_.Byte() % 4) {
      case 0:
        a->SetValue(in_.Text());
        break;
      case 1: {
        int value = in_.Raw<int>();
        a->SetIntValue(value);
        if (a->IntValue() != value || a->QueryIntValue(&i) != KELP_SUCCESS || i != value)
          Fail("SetIntValue does not read back");
        break;
      }
      case 2: {
        double value = in_.Raw<double>();
        a->SetDoubleValue(value);
        if (std::isfinite(value) && std::fabs(value) < 1e200 &&
            a->QueryDoubleValue(&d) != KELP_SUCCESS)
          Fail("SetDoubleValue does not read back");
        break;
      }
      default: {
        std::string value = in_.Text();
        const char* v = in_.OrNull(value);
        std::string before = a->ValueStr();
        a->SetValue(v);
        if (!v && a->ValueStr() != before) Fail("SetValue took a null value");
        break;
      }
    }
    if (a->QueryIntValue(nullptr) != KELP_WRONG_TYPE ||
        a->QueryDoubleValue(nullptr) != KELP_WRONG_TYPE)
      Fail("a query without an output succeeded");
    a->IntValue();
    a->DoubleValue();
    a->QueryIntValue(&i);
    a->QueryDoubleValue(&d);
  }

  void SetValue() {
    KelpNode* node = Pick();
    if (!node) return;
    std::string value = in_.Text();
    if (in_.Byte() & 1) {
      node->SetValue(value);
    } else if (const char* v = in_.OrNull(value)) {
      node->SetValue(v);
    } else {
      std::string before = node->ValueStr();
      node->SetValue(v);
      if (node->ValueStr() != before) Fail("SetValue took a null value");
    }
    if (KelpText* text = node->ToText()) text->SetCDATA(in_.Byte() & 1);
  }

  // Parses add nodes without a copy's bound, so they wait while the pool is full.
  bool Full() const { return pool_.Nodes().size() > kMaxNodes; }

  void Parse() {
    KelpNode* node = Pick();
    if (!node || Full()) return;
    std::string text = in_.Markup();
    KelpEncoding encoding = in_.Encoding();
    const char* end = node->Parse(text.c_str(), nullptr, encoding);
    if (end && (end < text.c_str() || end > text.c_str() + text.size()))
      Fail("Parse returned a position outside the text");
  }

  void StreamIn() {
    KelpNode* node = Pick();
    if (!node || Full()) return;
    std::istringstream stream(in_.Markup());
    stream >> *node;
  }

  void Print() {
    KelpNode* node = Pick();
    if (!node) return;
    kelp_fuzz::PrintEveryWay(*node);
    int depth = in_.Byte() % 16;
    node->Print(kelp_fuzz::NullFile(), depth);
    node->PrintGZ(kelp_fuzz::NullGz(), depth);
    std::ostringstream out;
    out << *node;
  }

  // The searches by value, checked against a plain walk of the children.
  void Navigate() {
    KelpNode* node = Pick();
    if (!node) return;
    std::string name = in_.Text();
    const char* value = name.c_str();
    const KelpNode* first = nullptr;
    const KelpNode* last = nullptr;
    const KelpElement* first_element = nullptr;
    const KelpElement* first_named_element = nullptr;
    for (const KelpNode* c = node->FirstChild(); c; c = c->NextSibling()) {
      bool named = strcmp(c->Value(), value) == 0;
      if (named && !first) first = c;
      if (named) last = c;
      if (c->ToElement() && !first_element) first_element = c->ToElement();
      if (named && c->ToElement() && !first_named_element) first_named_element = c->ToElement();
    }
    const KelpNode& n = *node;
    if (n.FirstChild(value) != first || n.LastChild(value) != last ||
        n.IterateChildren(value, nullptr) != first || n.FirstChildElement() != first_element ||
        n.FirstChildElement(value) != first_named_element)
      Fail("a search by value found another child");
    if (first && (n.IterateChildren(value, first) != first->NextSibling(value)))
      Fail("IterateChildren does not continue with the next match");
    if (const KelpNode* child = n.FirstChild()) {
      child->NextSiblingElement();
      child->NextSiblingElement(value);
      child->PreviousSibling(value);
      if (n.IterateChildren(nullptr) != child) Fail("IterateChildren does not start first");
    }
    if (n.FirstChild(nullptr) || n.LastChild(nullptr) || n.IterateChildren(nullptr, nullptr) ||
        n.FirstChildElement(nullptr) || n.NextSibling(nullptr) || n.NextSiblingElement(nullptr) ||
        n.PreviousSibling(nullptr))
      Fail("a search by a null value found a node");
    const KelpDocument* document = n.GetDocument();
    if (document && !Within(&n, document)) Fail("GetDocument found a node that is no ancestor");
  }

  Input& in_;
  Pool pool_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Editor(&in).Run();
  return 0;
}
