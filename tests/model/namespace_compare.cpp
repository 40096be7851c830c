// The namespace table of the model's tests held against libxml2: each case parsed by
// libxml2, its node's namespace URI, local name and prefix read from libxml2's tree.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "model/namespace_cases.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

using kelp_test::NamespaceCase;

// Walks a path such as "0/1" down from the root: first child, then that element's second child. An
// empty path gives the root, and a step that leads nowhere gives null. Each part must be a number,
// or stoi throws.
xmlNodePtr ElementAt(xmlDocPtr doc, const std::string& indexes) {
  xmlNodePtr e = xmlDocGetRootElement(doc);
  for (size_t at = 0; e && at < indexes.size();) {
    size_t slash = indexes.find('/', at);
    int n =
        std::stoi(indexes.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    // Counts elements only, so text and comments between them do not shift the indexes.
    e = xmlFirstElementChild(e);
    while (e && n-- > 0) e = xmlNextElementSibling(e);
    at = slash == std::string::npos ? indexes.size() : slash + 1;
  }
  return e;
}

const char* Text(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

class NamespacesAgainstLibxml2 : public ::testing::TestWithParam<NamespaceCase> {};

TEST_P(NamespacesAgainstLibxml2, SameAnswers) {
  const NamespaceCase& c = GetParam();
  // An undeclared prefix is a namespace error that leaves the document well-formed, so libxml2
  // still returns a tree for those cases.
  xmlDocPtr doc = xmlReadMemory(c.xml, static_cast<int>(strlen(c.xml)), "case", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ASSERT_TRUE(doc);
  xmlNodePtr e = ElementAt(doc, c.element);
  ASSERT_TRUE(e);
  xmlNsPtr ns = e->ns;
  const char* name = Text(e->name);
  if (c.attribute) {
    xmlAttrPtr a = e->properties;
    for (; a; a = a->next) {
      // libxml2 keeps an attribute's prefix apart from its name, so "p:x" is put together again
      // for the comparison. With an undeclared prefix there is no namespace, and the name itself
      // is "q:x".
      std::string qname = a->ns && a->ns->prefix ? std::string(Text(a->ns->prefix)) + ":" : "";
      if (qname + Text(a->name) == c.attribute ||
          (!a->ns && strcmp(Text(a->name), c.attribute) == 0))
        break;
    }
    ASSERT_TRUE(a) << c.attribute;
    ns = a->ns;
    name = Text(a->name);
  }
  const char* uri = ns ? Text(ns->href) : nullptr;
  if (c.uri)
    EXPECT_STREQ(uri, c.uri);
  else
    EXPECT_EQ(uri, nullptr) << uri;
  if (c.libxml2_agrees) {
    EXPECT_STREQ(name, c.local);
    // A default namespace has a null prefix, which the table writes as "".
    EXPECT_STREQ(ns && ns->prefix ? Text(ns->prefix) : "", c.prefix);
  } else {
    // libxml2 keeps an undeclared prefix in the name; Kelp splits it off.
    EXPECT_EQ(std::string(name), std::string(c.prefix) + ":" + c.local);
  }
  // The names and URI compared above point into this tree, so it is freed last.
  xmlFreeDoc(doc);
}

INSTANTIATE_TEST_SUITE_P(Namespaces, NamespacesAgainstLibxml2,
                         ::testing::ValuesIn(kelp_test::kNamespaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
