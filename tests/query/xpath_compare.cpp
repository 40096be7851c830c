// Kelp's paths against libxml2's XPath on real documents: the same query through
// KelpNode::SelectNodes and through xmlXPathEval must select the same nodes, in the same
// order. The documents are the comparison corpus when it is there (KELP_COMPARE_CORPUS),
// else the real documents of tests/data; the queries are made from each document's own
// names, attributes, values and texts, plus one fixed query for each construct of the
// grammar on a fixture.
//
// Nodes are compared by where they stand: the chain of element positions from the
// root, then "t" and the position among the text siblings (CDATA sections included),
// "c" among the comments, "@" and the name of an attribute. Processing instructions and
// the doctype are left out on both sides (Kelp keeps both as unknown markup).
//
// The documented differences are kept out of the way rather than forgiven:
// - Kelp condenses white space unless a document keeps it: every query runs on a Kelp
//   tree that keeps white space, where the text nodes are libxml2's; the queries that
//   do not look at text run on the condensed tree as well.
// - No DTD defaults, no entities from a DTD: libxml2 reads without either, and
//   documents that declare entities are skipped (Kelp keeps their references as text).
// - Unprefixed steps match the stored name: libxml2 gets the default namespace bound to
//   a prefix of its own, so documents whose unprefixed names are in more than one
//   namespace, or whose prefixes mean more than one namespace, are skipped.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace fs = std::filesystem;

namespace {

const char kDefaultPrefix[] = "kd";

// ---- where a node stands ---------------------------------------------------------------

class KelpKeys {
 public:
  explicit KelpKeys(const KelpDocument& doc) { Walk(&doc, ""); }
  // "" for a node left out of the comparison.
  std::string Of(const KelpMatch& m) const {
    auto found = keys_.find(m.node);
    if (found == keys_.end()) return "";
    if (!m.attribute) return found->second;
    return found->second + "/@" + m.attribute->Name();
  }

 private:
  void Walk(const KelpNode* node, const std::string& key) {
    keys_[node] = key.empty() ? "/" : key;
    int elements = 0, texts = 0, comments = 0;
    for (const KelpNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      switch (child->Type()) {
        case KelpNode::ELEMENT:
          Walk(child, key + "/" + std::to_string(elements++));
          break;
        case KelpNode::TEXT:
          // Text beside the root element is no node to libxml2.
          if (node->Type() != KelpNode::DOCUMENT)
            keys_[child] = key + "/t" + std::to_string(texts++);
          break;
        case KelpNode::COMMENT:
          keys_[child] = key + "/c" + std::to_string(comments++);
          break;
        default:
          break;
      }
    }
  }

  std::unordered_map<const KelpNode*, std::string> keys_;
};

class XmlKeys {
 public:
  explicit XmlKeys(xmlDocPtr doc) { Walk(reinterpret_cast<xmlNodePtr>(doc), ""); }
  std::string Of(xmlNodePtr node) const {
    if (node->type == XML_ATTRIBUTE_NODE) {
      auto found = keys_.find(node->parent);
      if (found == keys_.end()) return "";
      std::string name = reinterpret_cast<const char*>(node->name);
      if (node->ns && node->ns->prefix)
        name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
      return found->second + "/@" + name;
    }
    auto found = keys_.find(node);
    return found == keys_.end() ? "" : found->second;
  }

 private:
  void Walk(xmlNodePtr node, const std::string& key) {
    keys_[node] = key.empty() ? "/" : key;
    int elements = 0, texts = 0, comments = 0;
    for (xmlNodePtr child = node->children; child; child = child->next) {
      switch (child->type) {
        case XML_ELEMENT_NODE:
          Walk(child, key + "/" + std::to_string(elements++));
          break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          keys_[child] = key + "/t" + std::to_string(texts++);
          break;
        case XML_COMMENT_NODE:
          keys_[child] = key + "/c" + std::to_string(comments++);
          break;
        default:
          break;
      }
    }
  }

  std::unordered_map<const void*, std::string> keys_;
};

// ---- one document, read by both --------------------------------------------------------

struct Query {
  std::string kelp;
  std::string libxml2;
  bool reads_text;  // runs on the white-space-keeping tree only
};

bool HasSpace(const std::string& s) { return s.find_first_of(" \t\r\n") != std::string::npos; }

bool IsNumber(const std::string& s) {
  if (s.empty() || s.size() > 12) return false;
  size_t dots = 0;
  for (char c : s) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots <= 1 && s != ".";
}

bool Quotable(const std::string& s) {
  return !s.empty() && s.size() <= 40 && !HasSpace(s) && s.find('\'') == std::string::npos &&
         s.find('"') == std::string::npos;
}

class Compared {
 public:
  // False (with the reason) when the document cannot be compared.
  bool Load(const std::string& path, std::string* why) {
    path_ = path;
    kept_.SetKeepWhiteSpace(true);
    if (!kept_.LoadFile(path.c_str()) || !condensed_.LoadFile(path.c_str())) {
      *why = "Kelp does not load it";
      return false;
    }
    xml_ = xmlReadFile(path.c_str(), nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!xml_) {
      *why = "libxml2 does not load it";
      return false;
    }
    return Survey(why);
  }

  ~Compared() {
    if (context_) xmlXPathFreeContext(context_);
    if (xml_) xmlFreeDoc(xml_);
  }

  std::vector<Query> MakeQueries() const;

  // Empty when both agree; else what each selected.
  std::string Run(const Query& q) {
    if (!context_) {
      context_ = xmlXPathNewContext(xml_);
      context_->node = reinterpret_cast<xmlNodePtr>(xml_);  // relative paths start there
      if (!default_uri_.empty())
        xmlXPathRegisterNs(context_, BAD_CAST kDefaultPrefix, BAD_CAST default_uri_.c_str());
      for (const auto& p : prefixes_)
        xmlXPathRegisterNs(context_, BAD_CAST p.first.c_str(), BAD_CAST p.second.c_str());
      kept_keys_.reset(new KelpKeys(kept_));
      condensed_keys_.reset(new KelpKeys(condensed_));
      xml_keys_.reset(new XmlKeys(xml_));
    }
    std::vector<std::string> theirs;
    xmlXPathObjectPtr result = xmlXPathEval(BAD_CAST q.libxml2.c_str(), context_);
    if (!result || result->type != XPATH_NODESET) {
      if (result) xmlXPathFreeObject(result);
      return "libxml2 does not evaluate " + q.libxml2;
    }
    if (result->nodesetval) {
      for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        std::string key = xml_keys_->Of(result->nodesetval->nodeTab[i]);
        if (!key.empty()) theirs.push_back(key);
      }
    }
    xmlXPathFreeObject(result);
    KelpPath path(q.kelp.c_str());
    for (const auto& p : bound_) path.BindPrefix(p.first.c_str(), p.second.c_str());
    if (!path.Ok()) return std::string("Kelp refuses it: ") + path.ErrorMessage();
    std::string diff = Against(kept_, *kept_keys_, path, theirs, "keeping white space");
    if (diff.empty() && !q.reads_text)
      diff = Against(condensed_, *condensed_keys_, path, theirs, "condensed");
    // count(PATH) as a number, on the tree that keeps white space.
    if (diff.empty()) {
      size_t count = 0;
      kept_.CountNodes(path, &count);
      xmlXPathObjectPtr n = xmlXPathEval(BAD_CAST("count(" + q.libxml2 + ")").c_str(), context_);
      std::vector<KelpMatch> all;
      kept_.SelectNodes(path, &all);
      if (n && static_cast<double>(count) != n->floatval && all.size() == theirs.size())
        diff =
            "count() differs: " + std::to_string(count) + " against " + std::to_string(n->floatval);
      if (n) xmlXPathFreeObject(n);
    }
    return diff;
  }

  const std::string& path() const { return path_; }

 private:
  static std::string Against(const KelpDocument& doc, const KelpKeys& keys, const KelpPath& path,
                             const std::vector<std::string>& theirs, const char* tree) {
    std::vector<KelpMatch> matches;
    if (!doc.SelectNodes(path, &matches)) return "SelectNodes failed";
    std::vector<std::string> ours;
    for (const KelpMatch& m : matches) {
      std::string key = keys.Of(m);
      if (!key.empty()) ours.push_back(key);
    }
    if (ours == theirs) return "";
    auto show = [](const std::vector<std::string>& list) {
      std::string s;
      for (size_t i = 0; i < list.size() && i < 6; ++i) s += " " + list[i];
      if (list.size() > 6) s += " ... (" + std::to_string(list.size()) + ")";
      return s;
    };
    return std::string("on the tree ") + tree + ", Kelp:" + show(ours) +
           "\n  libxml2:" + show(theirs);
  }

  // Reads the names the queries are made of, and settles the namespaces; false when the
  // document falls outside what the comparison can hold equal.
  bool Survey(std::string* why);

  std::string path_;
  KelpDocument kept_, condensed_;
  xmlDocPtr xml_ = nullptr;
  xmlXPathContextPtr context_ = nullptr;
  std::unique_ptr<KelpKeys> kept_keys_, condensed_keys_;
  std::unique_ptr<XmlKeys> xml_keys_;

  std::string default_uri_;
  std::map<std::string, std::string> prefixes_;  // as the document declares them
  std::vector<std::pair<std::string, std::string>> bound_;

  // What the queries are made of.
  std::string root_;
  std::string element_, rare_element_;  // a frequent element with attributes; a rare one
  std::string attribute_, value_;       // an attribute of element_ and one of its values
  std::string parent_, child_, text_;   // a child with a short text, and its parent
  std::string parent_attribute_;        // an attribute of parent_, if any
};

bool Compared::Survey(std::string* why) {
  std::map<std::string, int> elements;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> attributes;
  std::map<std::pair<std::string, std::string>, std::string> texts;
  std::map<std::pair<std::string, std::string>, int> pairs;
  std::set<std::string> defaults;
  bool default_below_root = false;
  const KelpElement* root = kept_.RootElement();
  if (!root) {
    *why = "no root element";
    return false;
  }
  root_ = root->Value();
  std::vector<const KelpElement*> stack(1, root);
  while (!stack.empty()) {
    const KelpElement* e = stack.back();
    stack.pop_back();
    ++elements[e->Value()];
    for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      std::string name = a->Name();
      if (name == "xmlns") {
        defaults.insert(a->Value());
        if (e != root) default_below_root = true;
      } else if (name.compare(0, 6, "xmlns:") == 0) {
        auto inserted = prefixes_.emplace(name.substr(6), a->Value());
        if (!inserted.second && inserted.first->second != a->Value()) {
          *why = "the prefix " + name.substr(6) + " means two namespaces";
          return false;
        }
      } else {
        attributes[e->Value()][name].push_back(a->Value());
      }
    }
    const KelpNode* first = e->FirstChild();
    if (first && !first->NextSibling() && first->ToText() && Quotable(first->ValueStr()) &&
        e->Parent()->ToElement())
      texts.emplace(std::make_pair(std::string(e->Parent()->Value()), std::string(e->Value())),
                    first->ValueStr());
    for (const KelpElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      ++pairs[{e->Value(), c->Value()}];
      stack.push_back(c);
    }
  }
  if (defaults.size() > 1 || default_below_root || defaults.count("")) {
    *why = "unprefixed names in more than one namespace";
    return false;
  }
  if (!defaults.empty()) default_uri_ = *defaults.begin();
  if (prefixes_.count(kDefaultPrefix)) {
    *why = "the document uses the comparison's own prefix";
    return false;
  }
  if (prefixes_.count("xml")) prefixes_.erase("xml");
  // Elements with colons that are no declared prefix stay as stored names on both sides
  // only when libxml2 keeps them so too: leave such documents out.
  for (const auto& e : elements) {
    size_t colon = e.first.find(':');
    if (colon != std::string::npos && !prefixes_.count(e.first.substr(0, colon)) &&
        e.first.compare(0, 4, "xml:") != 0) {
      *why = "an undeclared prefix";
      return false;
    }
  }
  // The most frequent element that has an attribute with a quotable value.
  int best = 0, rarest = 1 << 30;
  for (const auto& e : elements) {
    if (e.second < rarest) {
      rarest = e.second;
      rare_element_ = e.first;
    }
    auto found = attributes.find(e.first);
    if (found == attributes.end() || e.second <= best) continue;
    for (const auto& a : found->second) {
      const std::vector<std::string>& values = a.second;
      const std::string& middle = values[values.size() / 2];
      if (Quotable(middle) && a.first.find(':') == std::string::npos) {
        best = e.second;
        element_ = e.first;
        attribute_ = a.first;
        value_ = middle;
        break;
      }
    }
  }
  if (element_.empty()) element_ = root_;
  int most = 0;
  for (const auto& t : texts) {
    int n = pairs[t.first];
    if (n > most) {
      most = n;
      parent_ = t.first.first;
      child_ = t.first.second;
      text_ = t.second;
    }
  }
  if (!parent_.empty()) {
    auto found = attributes.find(parent_);
    if (found != attributes.end() && !found->second.empty())
      for (const auto& a : found->second)
        if (a.first.find(':') == std::string::npos) parent_attribute_ = a.first;
  }
  // Prefixes stay as the document writes them: Kelp matches them as stored, libxml2 by
  // the namespace the document gives them; the same thing when each means one namespace.
  // Bound in Kelp too for half the documents, where both go by namespace.
  if (std::hash<std::string>()(path_) % 2 == 0)
    for (const auto& p : prefixes_) bound_.emplace_back(p.first, p.second);
  // Both must see the same elements before anything else is compared.
  xmlXPathContextPtr probe = xmlXPathNewContext(xml_);
  xmlXPathObjectPtr n = xmlXPathEval(BAD_CAST "count(//*)", probe);
  size_t ours = 0;
  kept_.CountNodes(KelpPath("//*"), &ours);
  bool same = n && static_cast<double>(ours) == n->floatval;
  if (n) xmlXPathFreeObject(n);
  xmlXPathFreeContext(probe);
  if (!same) {
    *why = "the two parses hold different elements";
    return false;
  }
  return true;
}

// The name as libxml2 needs it: unprefixed names of a document with a default namespace
// take the comparison's prefix.
std::string ForLibxml2(const std::string& name, bool has_default) {
  if (!has_default || name.find(':') != std::string::npos) return name;
  return std::string(kDefaultPrefix) + ":" + name;
}

std::vector<Query> Compared::MakeQueries() const {
  bool d = !default_uri_.empty();
  // %E element, %F rare element, %A attribute, %V value, %P parent, %C child, %T text,
  // %R root, %Q the element's stored name (in strings), %B the parent's attribute. An
  // element placeholder becomes the prefixed name for libxml2; the rest stay as they are.
  auto make = [&](const std::string& pattern, bool text, std::vector<Query>* out) {
    std::string kelp, xml;
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] != '%' || i + 1 == pattern.size()) {
        kelp += pattern[i];
        xml += pattern[i];
        continue;
      }
      char c = pattern[++i];
      const std::string* value = nullptr;
      bool element = true;
      switch (c) {
        case 'E':
          value = &element_;
          break;
        case 'F':
          value = &rare_element_;
          break;
        case 'P':
          value = &parent_;
          break;
        case 'C':
          value = &child_;
          break;
        case 'R':
          value = &root_;
          break;
        default:
          element = false;
          value = c == 'A'   ? &attribute_
                  : c == 'V' ? &value_
                  : c == 'T' ? &text_
                  : c == 'Q' ? &element_
                             : &parent_attribute_;
      }
      if (value->empty()) return;
      kelp += *value;
      xml += element ? ForLibxml2(*value, d) : *value;
    }
    out->push_back({kelp, xml, text});
  };
  std::vector<Query> q;
  const char* const kElementQueries[] = {
      "//%E",       "//%E[1]", "//%E[last()]", "//%E[2]", "/%R/*",       "/%R//%E", "//%E/@*",
      "//%E/@*[1]", "//%E/..", "//%E/.",       ".//%E",   "//%E | //%F", "//%F",    "//%F/..",
      "/%R",        "/*",      "//*",          "//*[1]",  "//%F | /%R",
  };
  for (const char* p : kElementQueries) make(p, false, &q);
  const char* const kAttributeQueries[] = {
      "//%E[@%A]",
      "//%E[@%A='%V']",
      "//%E[@%A!='%V']",
      "//%E[not(@%A)]",
      "//%E/@%A",
      "//@%A",
      "//*[@%A='%V']/..",
      "//%E[@%A][1]",
      "//%E[1][@%A]",
      "//%E[@%A = '%V' or @%A = 'no such value']",
      "//%E[@%A and not(@%A = '%V')]",
      "//%E[ @%A = '%V' ]",
      "//*[local-name() = '%Q']",
      "//*[name() = '%Q']",
      "//*[@%A = //%E/@%A]",
  };
  for (const char* p : kAttributeQueries) make(p, false, &q);
  if (value_.size() >= 2) {
    std::string start = value_.substr(0, 2), inner = value_.substr(value_.size() / 2, 1);
    q.push_back(
        {"//" + element_ + "[starts-with(@" + attribute_ + ", '" + start + "')]",
         "//" + ForLibxml2(element_, d) + "[starts-with(@" + attribute_ + ", '" + start + "')]",
         false});
    q.push_back(
        {"//" + element_ + "[contains(@" + attribute_ + ", '" + inner + "')]",
         "//" + ForLibxml2(element_, d) + "[contains(@" + attribute_ + ", '" + inner + "')]",
         false});
  }
  if (IsNumber(value_)) {
    for (const char* op : {">", "<", ">=", "<=", "=", "!="}) {
      std::string p = std::string("//%E[@%A ") + op + " %V]";
      make(p, false, &q);
    }
  }
  const char* const kChildQueries[] = {
      "//%P[%C]",   "//%P[not(%C)]",  "//%P/%C[1]",       "//%P//%C",
      "//%P/%C/..", "//%P/*[last()]", "//%P[%C and @%B]", "//%P[@%B or %C]",
  };
  for (const char* p : kChildQueries) make(p, false, &q);
  const char* const kTextQueries[] = {
      "//%P[%C='%T']",
      "//%P/%C[text()='%T']",
      "//%C[.='%T']",
      "//%C/text()",
      "//%P/node()",
      "//%P/%C/text()[1]",
      "//%C[contains(., '%T')]",
      "//%P[%C != '%T']",
      "//%E/text()",
  };
  for (const char* p : kTextQueries) make(p, true, &q);
  return q;
}

// ---- the documents --------------------------------------------------------------------

std::vector<std::string> Documents() {
  std::vector<std::string> found;
  std::string corpus = KELP_COMPARE_CORPUS;
  if (const char* env = getenv("KELP_COMPARE_CORPUS")) corpus = env;
  std::error_code ec;
  if (!corpus.empty() && fs::is_directory(corpus, ec)) {
    for (fs::recursive_directory_iterator
             it(corpus, fs::directory_options::skip_permission_denied, ec),
         end;
         it != end; it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      if (ext != ".xml" && ext != ".svg" && ext != ".xsl" && ext != ".page" && ext != ".gir" &&
          ext != ".policy" && ext != ".conf")
        continue;
      auto size = it->file_size(ec);
      if (!ec && size > 200 && size < (256u << 10)) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    // Spread over the corpus rather than the first folders in name order.
    std::vector<std::string> spread;
    const size_t kWanted = 40;
    for (size_t i = 0; i < found.size() && spread.size() < kWanted * 2;
         i += std::max<size_t>(1, found.size() / (kWanted * 2)))
      spread.push_back(found[i]);
    if (!spread.empty()) return spread;
  }
  for (const auto& entry : fs::directory_iterator(KELP_REAL_DATA_DIR))
    if (entry.is_regular_file()) found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

bool ContainsEntityDeclaration(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return true;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  fclose(f);
  return text.find("<!ENTITY") != std::string::npos;
}

class LibxmlSession : public ::testing::Environment {
 public:
  void SetUp() override { xmlInitParser(); }
  void TearDown() override { xmlCleanupParser(); }
};

const ::testing::Environment* const kSession =
    ::testing::AddGlobalTestEnvironment(new LibxmlSession);

TEST(XPathAgainstLibxml2, RealDocuments) {
  size_t queries = 0, documents = 0, failures = 0;
  std::string skipped;
  for (const std::string& path : Documents()) {
    if (ContainsEntityDeclaration(path)) {
      skipped += "\n  " + path + ": declares entities";
      continue;
    }
    Compared doc;
    std::string why;
    if (!doc.Load(path, &why)) {
      skipped += "\n  " + path + ": " + why;
      continue;
    }
    ++documents;
    for (const Query& q : doc.MakeQueries()) {
      ++queries;
      std::string diff = doc.Run(q);
      if (!diff.empty() && ++failures <= 20)
        ADD_FAILURE() << path << "\n  " << q.kelp << "  (libxml2: " << q.libxml2 << ")\n  " << diff;
    }
  }
  EXPECT_EQ(failures, 0u);
  EXPECT_GE(queries, 200u) << documents << " documents compared; skipped:" << skipped;
  printf("%zu queries on %zu documents; skipped:%s\n", queries, documents, skipped.c_str());
}

// One query for each construct, on a fixture with a default namespace, a prefix, text,
// CDATA and comments. Kelp binds the prefix p itself; libxml2 binds d as well.
const char kFixture[] =
    "<shop xmlns='urn:d' xmlns:p='urn:p'>\n"
    "  <!-- stock -->\n"
    "  <item id='a1' kind='tool' price='12'><name>Saw</name><p:tag>new</p:tag></item>\n"
    "  <item id='a2' kind='food' price='3.5'><name>Jam</name><name>Preserve</name></item>\n"
    "  <item id='a3' price='x'><name>Odd <![CDATA[<b>]]> one</name>\n"
    "    <box><item id='a4' kind='tool'><name>Bit</name></item></box></item>\n"
    "  <p:note p:by='me' xml:lang='en'>Text</p:note>\n"
    "</shop>\n";

const struct {
  const char* kelp;
  const char* libxml2;
} kConstructs[] = {
    {"/shop/item", "/kd:shop/kd:item"},
    {"shop/item/name", "kd:shop/kd:item/kd:name"},
    {"/", "/"},
    {"//item", "//kd:item"},
    {"/shop//name", "/kd:shop//kd:name"},
    {"//item/.", "//kd:item/."},
    {"//name/..", "//kd:name/.."},
    {"/shop/*", "/kd:shop/*"},
    {"//@id", "//@id"},
    {"//item/@*", "//kd:item/@*"},
    {"//name/text()", "//kd:name/text()"},
    {"//item/node()", "//kd:item/node()"},
    {"/shop/node()", "/kd:shop/node()"},
    {"//item | //p:note", "//kd:item | //p:note"},
    {"//item[2]", "//kd:item[2]"},
    {"//item[last()]", "//kd:item[last()]"},
    {"//name[1]", "//kd:name[1]"},
    {"//item[@kind]", "//kd:item[@kind]"},
    {"//item[name]", "//kd:item[kd:name]"},
    {"//item[@kind = 'tool']", "//kd:item[@kind = 'tool']"},
    {"//item[@kind != 'tool']", "//kd:item[@kind != 'tool']"},
    {"//item[@price < 10]", "//kd:item[@price < 10]"},
    {"//item[@price <= 12]", "//kd:item[@price <= 12]"},
    {"//item[@price > 3.5]", "//kd:item[@price > 3.5]"},
    {"//item[@price >= 3.5]", "//kd:item[@price >= 3.5]"},
    {"//item[name = 'Jam']", "//kd:item[kd:name = 'Jam']"},
    {"//item[name != 'Jam']", "//kd:item[kd:name != 'Jam']"},
    {"//name[text() = 'Saw']", "//kd:name[text() = 'Saw']"},
    {"//name[. = 'Bit']", "//kd:name[. = 'Bit']"},
    {"//item[@price = 12]", "//kd:item[@price = 12]"},
    {"//item[contains(name, 'a')]", "//kd:item[contains(kd:name, 'a')]"},
    {"//item[starts-with(@id, 'a')]", "//kd:item[starts-with(@id, 'a')]"},
    {"//*[local-name() = 'tag']", "//*[local-name() = 'tag']"},
    {"//*[name() = 'p:tag']", "//*[name() = 'p:tag']"},
    {"//item[not(@kind)]", "//kd:item[not(@kind)]"},
    {"//item[@kind and @price > 5]", "//kd:item[@kind and @price > 5]"},
    {"//item[@kind = 'food' or not(@kind)]", "//kd:item[@kind = 'food' or not(@kind)]"},
    {"//item[ 2 ]", "//kd:item[ 2 ]"},
    {"//p:note/@p:by", "//p:note/@p:by"},
    {"//p:*", "//p:*"},
    {"//@xml:lang", "//@xml:lang"},
    {"//item[@id = //item/@id][2]", "//kd:item[@id = //kd:item/@id][2]"},
    {"//item[.//item]", "//kd:item[.//kd:item]"},
    {"//item[@kind][1]", "//kd:item[@kind][1]"},
    {"//name[contains(., '<b>')]", "//kd:name[contains(., '<b>')]"},
    {"//name[text()[2]]", "//kd:name[text()[2]]"},
};

TEST(XPathAgainstLibxml2, EveryConstruct) {
  std::string path = ::testing::TempDir() + "kelp-xpath-fixture.xml";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fputs(kFixture, f);
  fclose(f);
  Compared doc;
  std::string why;
  ASSERT_TRUE(doc.Load(path, &why)) << why;
  for (const auto& c : kConstructs) {
    EXPECT_EQ(doc.Run({c.kelp, c.libxml2, true}), "")
        << c.kelp << "  (libxml2: " << c.libxml2 << ")";
  }
  remove(path.c_str());
}

// What the grammar leaves out is refused by Kelp, though it is XPath that libxml2 reads.
TEST(XPathAgainstLibxml2, LeftOutIsRefused) {
  const char* const kLeftOut[] = {
      "//item/ancestor::shop", "//item[position() = 1]",
      "count(//item)",         "//item[1 + 1]",
      "//comment()",           "//item[string(@id)]",
      "(//item)[1]",           "//item[@price * 2 > 1]",
      "//item[name | @id]",    "//processing-instruction()",
  };
  xmlDocPtr xml = xmlReadMemory(kFixture, static_cast<int>(strlen(kFixture)), "fixture", nullptr,
                                XML_PARSE_NONET);
  ASSERT_TRUE(xml);
  xmlXPathContextPtr context = xmlXPathNewContext(xml);
  for (const char* text : kLeftOut) {
    KelpPath path(text);
    EXPECT_FALSE(path.Ok()) << text;
    EXPECT_GE(path.ErrorOffset(), 0) << text;
    xmlXPathObjectPtr result = xmlXPathEval(BAD_CAST text, context);
    EXPECT_NE(result, nullptr) << "libxml2 does not read " << text;
    if (result) xmlXPathFreeObject(result);
  }
  xmlXPathFreeContext(context);
  xmlFreeDoc(xml);
}

}  // namespace
