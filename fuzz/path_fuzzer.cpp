// Compiles the input's first line as a path, with two prefixes bound, and runs it from
// several nodes of a fixed document and of the document the rest of the input holds
// (when it parses). What must hold besides no crash and no leak:
// - a path that does not compile has an error offset inside its text and a message;
// - a path that compiles gives the same program however it got its prefixes and when
//   copied or assigned;
// - every match is a node of the context's document (an attribute with its own
//   element), never the XML declaration, and the matches come in document order, each
//   once;
// - SelectNode gives the first of SelectNodes, CountNodes its size;
// - a path made of absolute members selects the same from every context;
// - a step added to a path ("/..", "/*", "//node()", "/@*", "//*[1]", ...) selects
//   what a plain walk from the path's matches finds.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz_support.h"
#include "kelpdll.h"

namespace {

using kelp_fuzz::Fail;

// Names in and out of namespaces, a prefix declared twice for one URI, a default
// namespace, text split by CDATA and markup, every kind of node.
const char kLibrary[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE lib>\n"
    "<lib xmlns=\"urn:d\" xmlns:b=\"urn:b\" id=\"l\">\n"
    "  <!-- shelf -->\n"
    "  <book id=\"b1\" lang=\"en\" price=\"10\"><title>Tides</title><author>Ann</author></book>\n"
    "  <book id=\"b2\" lang=\"fr\" price=\"25.5\"><title>Vents</title><author>Bob</author>"
    "<author>Cy</author></book>\n"
    "  <book id=\"b3\" price=\"x\"><title>Nothing &amp; all</title>"
    "<b:note b:by=\"ed\">old</b:note></book>\n"
    "  <mag id=\"m1\" xmlns:c=\"urn:b\"><title>Coast<![CDATA[<line>]]>al</title>"
    "<c:note c:by=\"me\"><c:note/>x<b/></c:note></mag>\n"
    "  <?pi data?>\n"
    "  <x:e xmlns:x=\"urn:x\" xmlns=\"\"><f x:a=\"1\" a=\"2\"/>-1.5e3</x:e>\n"
    "</lib>\n";

// Every node and attribute of a document, numbered in document order: an element
// before its attributes, its attributes before its children.
class Order {
 public:
  explicit Order(const KelpDocument& doc) { Walk(&doc); }

  // The number of a match, or -1 when it is no node of the document.
  long Of(const KelpMatch& m) const {
    auto found = index_.find(m.attribute ? static_cast<const void*>(m.attribute)
                                         : static_cast<const void*>(m.node));
    if (found == index_.end()) return -1;
    if (m.attribute && owner_.at(m.attribute) != m.node) return -1;
    return static_cast<long>(found->second);
  }

  const std::vector<const KelpNode*>& Nodes() const { return nodes_; }

  // In document order, each once.
  void Sort(std::vector<KelpMatch>* matches) const {
    std::sort(matches->begin(), matches->end(),
              [this](const KelpMatch& a, const KelpMatch& b) { return Of(a) < Of(b); });
    matches->erase(std::unique(matches->begin(), matches->end()), matches->end());
  }

 private:
  void Walk(const KelpNode* node) {
    index_[node] = index_.size();
    nodes_.push_back(node);
    if (const KelpElement* e = node->ToElement()) {
      for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        index_[a] = index_.size();
        owner_[a] = node;
      }
    }
    for (const KelpNode* child = node->FirstChild(); child; child = child->NextSibling())
      Walk(child);
  }

  std::unordered_map<const void*, size_t> index_;
  std::unordered_map<const void*, const KelpNode*> owner_;
  std::vector<const KelpNode*> nodes_;
};

void Bind(KelpPath* path) {
  if (!path->BindPrefix("d", "urn:d") || !path->BindPrefix("b", "urn:b"))
    Fail("BindPrefix refused a good prefix");
}

// All matches of `path` from `context`, checked against the document and against
// SelectNode and CountNodes.
std::vector<KelpMatch> Run(const KelpPath& path, const KelpNode& context, const Order& order) {
  std::vector<KelpMatch> all;
  if (!context.SelectNodes(path, &all)) Fail("SelectNodes failed on a compiled path");
  long last = -1;
  for (const KelpMatch& m : all) {
    if (!m.node) Fail("a match without a node");
    if (m.attribute && !m.node->ToElement()) Fail("an attribute matched without its element");
    if (!m.attribute && m.node->ToDeclaration()) Fail("the declaration was selected");
    if (m.node->GetDocument() != context.GetDocument()) Fail("a match in another document");
    long at = order.Of(m);
    if (at < 0) Fail("a match that is no node of the document");
    if (at <= last) Fail("matches out of document order or repeated");
    last = at;
  }
  KelpMatch first = context.SelectNode(path);
  if (all.empty() ? static_cast<bool>(first) : first != all[0])
    Fail("SelectNode differs from the first of SelectNodes");
  size_t count = 1;
  if (!context.CountNodes(path, &count)) Fail("CountNodes failed on a compiled path");
  if (count != all.size()) Fail("CountNodes differs from the size of SelectNodes");
  return all;
}

bool IsNamespaceDeclaration(const KelpAttribute* a) {
  return strcmp(a->Name(), "xmlns") == 0 || strncmp(a->Name(), "xmlns:", 6) == 0;
}

// What a step added after a path selects from one of its matches, worked out by walking
// the tree instead of by the evaluator.
struct Extension {
  const char* text;
  void (*from)(const KelpMatch& m, std::vector<KelpMatch>* out);
};

void Descend(const KelpNode* node, bool elements_only, std::vector<KelpMatch>* out) {
  for (const KelpNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (elements_only ? c->ToElement() != nullptr : !c->ToDeclaration())
      out->push_back({c, nullptr});
    Descend(c, elements_only, out);
  }
}

void SelfAndDescendants(const KelpMatch& m, std::vector<const KelpNode*>* out) {
  if (m.attribute) return;
  out->push_back(m.node);
  std::vector<KelpMatch> below;
  Descend(m.node, false, &below);
  for (const KelpMatch& b : below) out->push_back(b.node);
}

const Extension kExtensions[] = {
    {"/.", [](const KelpMatch& m, std::vector<KelpMatch>* out) { out->push_back(m); }},
    {"/..",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       if (m.attribute)
         out->push_back({m.node, nullptr});
       else if (m.node->Parent())
         out->push_back({m.node->Parent(), nullptr});
     }},
    {"/*",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       if (m.attribute) return;
       for (const KelpNode* c = m.node->FirstChild(); c; c = c->NextSibling())
         if (c->ToElement()) out->push_back({c, nullptr});
     }},
    {"/node()",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       if (m.attribute) return;
       for (const KelpNode* c = m.node->FirstChild(); c; c = c->NextSibling())
         if (!c->ToDeclaration()) out->push_back({c, nullptr});
     }},
    {"/@*",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       if (m.attribute || !m.node->ToElement()) return;
       for (const KelpAttribute* a = m.node->ToElement()->FirstAttribute(); a; a = a->Next())
         if (!IsNamespaceDeclaration(a)) out->push_back({m.node, a});
     }},
    {"//*",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       if (!m.attribute) Descend(m.node, true, out);
     }},
    {"//node()",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       if (!m.attribute) Descend(m.node, false, out);
     }},
    {"//text()",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       std::vector<KelpMatch> below;
       if (!m.attribute) Descend(m.node, false, &below);
       for (const KelpMatch& b : below)
         if (b.node->ToText()) out->push_back(b);
     }},
    {"//*[1]",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       std::vector<const KelpNode*> nodes;
       SelfAndDescendants(m, &nodes);
       for (const KelpNode* n : nodes)
         if (const KelpElement* first = n->FirstChildElement()) out->push_back({first, nullptr});
     }},
    {"//*[last()]",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       std::vector<const KelpNode*> nodes;
       SelfAndDescendants(m, &nodes);
       for (const KelpNode* n : nodes)
         for (const KelpNode* c = n->LastChild(); c; c = c->PreviousSibling())
           if (c->ToElement()) {
             out->push_back({c, nullptr});
             break;
           }
     }},
    {"//@*",
     [](const KelpMatch& m, std::vector<KelpMatch>* out) {
       std::vector<const KelpNode*> nodes;
       SelfAndDescendants(m, &nodes);
       for (const KelpNode* n : nodes)
         if (const KelpElement* e = n->ToElement())
           for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next())
             if (!IsNamespaceDeclaration(a)) out->push_back({e, a});
     }},
};

// A step with a name from the document, so that the walks that compare stored names
// meet names that are there: "//NAME", and predicates on an attribute it has, written
// both ways round (the evaluator answers "@a = 'v'" by a path of its own).
struct NamedExtension {
  std::string text;
  std::function<bool(const KelpElement&)> passes;  // on each descendant element
};

bool Plain(const char* name) {
  if (!((*name >= 'a' && *name <= 'z') || (*name >= 'A' && *name <= 'Z') || *name == '_'))
    return false;
  for (++name; *name; ++name)
    if (!strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.", *name))
      return false;
  return true;
}

std::vector<NamedExtension> NamedExtensions(const Order& order) {
  std::vector<NamedExtension> out;
  const char* element = nullptr;
  const KelpAttribute* attribute = nullptr;
  for (const KelpNode* node : order.Nodes()) {
    const KelpElement* e = node->ToElement();
    if (!e) continue;
    if (!element && Plain(e->Value())) element = e->Value();
    for (const KelpAttribute* a = e->FirstAttribute(); a && !attribute; a = a->Next())
      if (Plain(a->Name()) && !IsNamespaceDeclaration(a) && !strchr(a->Value(), '\''))
        attribute = a;
  }
  if (element) {
    std::string name = element;
    out.push_back({"//" + name, [name](const KelpElement& e) { return name == e.Value(); }});
  }
  if (attribute) {
    std::string name = attribute->Name(), value = attribute->Value();
    auto equal = [name, value](const KelpElement& e) {
      const char* v = e.Attribute(name.c_str());
      return v && value == v;
    };
    auto differ = [name, value](const KelpElement& e) {
      const char* v = e.Attribute(name.c_str());
      return v && value != v;
    };
    out.push_back({"//*[@" + name + " = '" + value + "']", equal});
    out.push_back({"//*['" + value + "' = @" + name + "]", equal});
    out.push_back({"//*[@" + name + " != '" + value + "']", differ});
    out.push_back({"//*['" + value + "' != @" + name + "]", differ});
    out.push_back({"//*[not(@" + name + " = '" + value + "')]",
                   [equal](const KelpElement& e) { return !equal(e); }});
  }
  return out;
}

// `longer` (`text` with a step added) must select `expected`.
void Expect(const std::string& text, const char* added, const KelpNode& context,
            std::vector<KelpMatch>* expected, const Order& order) {
  KelpPath longer;
  Bind(&longer);
  if (!longer.Compile((text + added).c_str())) {
    fprintf(stderr, "%s%s: %s at %d\n", text.c_str(), added, longer.ErrorMessage(),
            longer.ErrorOffset());
    Fail("a step added broke a path");
  }
  order.Sort(expected);
  std::vector<KelpMatch> got = Run(longer, context, order);
  if (got != *expected) {
    fprintf(stderr, "%s%s: %zu matches, expected %zu\n", text.c_str(), added, got.size(),
            expected->size());
    Fail("a step added selects other than a walk from the path's matches");
  }
}

// Each step of kExtensions and of `named` added to `text` (one location path that
// selected `base` from `context`) must select what walking from `base` finds.
void Extend(const std::string& text, const KelpNode& context, const std::vector<KelpMatch>& base,
            const Order& order, const std::vector<NamedExtension>& named) {
  for (const Extension& extension : kExtensions) {
    std::vector<KelpMatch> expected;
    for (const KelpMatch& m : base) extension.from(m, &expected);
    Expect(text, extension.text, context, &expected, order);
  }
  for (const NamedExtension& extension : named) {
    std::vector<KelpMatch> expected, below;
    for (const KelpMatch& m : base)
      if (!m.attribute) Descend(m.node, true, &below);
    for (const KelpMatch& b : below)
      if (extension.passes(*b.node->ToElement())) expected.push_back(b);
    Expect(text, extension.text.c_str(), context, &expected, order);
  }
}

// True when every member of the union starts at the root, read from the compiled text
// crudely: it starts with '/' and has no '|' at all (one inside a string would do).
bool Absolute(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  return *text == '/' && !strchr(text, '|');
}

// True when a step can be added to the text and apply to all it selects: one location
// path (no '|' anywhere, crudely) that ends with a step, not "/" alone.
bool Extensible(const char* text) {
  if (strchr(text, '|')) return false;
  std::string trimmed(text);
  while (!trimmed.empty() && strchr(" \t\r\n", trimmed.back())) trimmed.pop_back();
  size_t first = trimmed.find_first_not_of(" \t\r\n");
  return first != std::string::npos && trimmed.substr(first) != "/";
}

void Query(const KelpPath& path, const KelpDocument& doc) {
  Order order(doc);
  std::vector<KelpMatch> from_doc = Run(path, doc, order);
  // A few contexts inside: the first child, the root element, one from the middle and
  // the last node.
  const std::vector<const KelpNode*>& nodes = order.Nodes();
  const KelpNode* contexts[] = {doc.FirstChild(), doc.RootElement(), nodes[nodes.size() / 2],
                                nodes.back()};
  bool absolute = Absolute(path.Text());
  for (const KelpNode* context : contexts) {
    if (!context) continue;
    std::vector<KelpMatch> here = Run(path, *context, order);
    if (absolute && here != from_doc) Fail("an absolute path depends on its context");
  }
  if (Extensible(path.Text())) {
    std::vector<NamedExtension> named = NamedExtensions(order);
    Extend(path.Text(), doc, from_doc, order, named);
    if (const KelpElement* root = doc.RootElement())
      Extend(path.Text(), *root, Run(path, *root, order), order, named);
  }
}

const KelpDocument& Library() {
  static KelpDocument* doc = [] {
    KelpDocument* d = new KelpDocument;
    if (!d->Parse(kLibrary) || d->Error()) Fail("the fixed document does not parse");
    return d;
  }();
  return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* newline = static_cast<const char*>(memchr(bytes, '\n', size));
  size_t path_size = newline ? static_cast<size_t>(newline - bytes) : size;
  // A copy ends the text where the path ends, so AddressSanitizer sees a read past it.
  std::string text(bytes, path_size);

  KelpPath path;
  Bind(&path);
  bool ok = path.Compile(text.c_str());
  if (ok != path.Ok()) Fail("Compile and Ok disagree");
  // The text as the compiler saw it: up to a NUL.
  size_t length = strlen(text.c_str());
  if (strcmp(path.Text(), text.c_str()) != 0) Fail("Text() is not the text compiled");

  // Bound after the text: compiled again, to the same result.
  KelpPath late(text.c_str());
  Bind(&late);
  if (late.Ok() != ok || late.ErrorOffset() != path.ErrorOffset() ||
      strcmp(late.ErrorMessage(), path.ErrorMessage()) != 0)
    Fail("binding after Compile compiled differently");

  if (!ok) {
    int offset = path.ErrorOffset();
    if (offset < 0 || static_cast<size_t>(offset) > length) Fail("error offset outside the text");
    if (!*path.ErrorMessage()) Fail("a failed compile without a message");
    std::vector<KelpMatch> none;
    none.push_back(KelpMatch{&Library(), nullptr});
    if (Library().SelectNodes(path, &none) || !none.empty())
      Fail("SelectNodes ran a path that failed");
    if (Library().SelectNode(path)) Fail("SelectNode ran a path that failed");
    size_t count = 1;
    if (Library().CountNodes(path, &count) || count != 0) Fail("CountNodes ran a path that failed");
    return 0;
  }
  if (path.ErrorOffset() != -1 || *path.ErrorMessage()) Fail("a compiled path holds an error");

  Query(path, Library());
  std::vector<KelpMatch> mine, copied, assigned;
  Library().SelectNodes(path, &mine);
  KelpPath copy(path);
  Library().SelectNodes(copy, &copied);
  KelpPath other("x");
  other = path;
  Library().SelectNodes(other, &assigned);
  if (copied != mine || assigned != mine) Fail("a copied path selects differently");
  std::vector<KelpMatch> bound_late;
  Library().SelectNodes(late, &bound_late);
  if (bound_late != mine) Fail("a path bound after Compile selects differently");

  if (newline) {
    std::string xml(newline + 1, size - path_size - 1);
    KelpDocument doc;
    if (doc.Parse(xml.c_str()) && !doc.Error() && doc.FirstChild()) Query(path, doc);
  }
  return 0;
}
