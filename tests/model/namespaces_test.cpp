// Namespaces resolved from the xmlns attributes in scope: the table of cases (which the
// comparison with libxml2 holds to libxml2's answers), the lookups by URI and local
// name, and the promise that a lookup returning a node allocates nothing.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/namespace_cases.h"
#include "support/alloc_hook.h"

namespace {

using kelp_test::NamespaceCase;

// Walks a path of zero-based child element indexes separated by slashes, starting from the root
// element. "1/0" is the first child element of the root's second child element, and an empty path
// is the root itself. An index past the last sibling ends the walk with null, so callers check the
// result. Each index must be a number, since std::stoi throws on anything else.
const KelpElement* ElementAt(const KelpDocument& doc, const std::string& indexes) {
  const KelpElement* e = doc.RootElement();
  for (size_t at = 0; e && at < indexes.size();) {
    size_t slash = indexes.find('/', at);
    int n =
        std::stoi(indexes.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    e = e->FirstChildElement();
    while (e && n-- > 0) e = e->NextSiblingElement();
    // After the last index this jumps to the end of the string. Adding 1 to npos would wrap to 0
    // and start the path over.
    at = slash == std::string::npos ? indexes.size() : slash + 1;
  }
  return e;
}

class NamespaceTable : public ::testing::TestWithParam<NamespaceCase> {};

// Each row is checked both ways: the node found by position must report the row's URI, local name
// and prefix, and a lookup by that URI and local name must lead back to the same node.
TEST_P(NamespaceTable, UriLocalNameAndPrefix) {
  const NamespaceCase& c = GetParam();
  KelpDocument doc;
  ASSERT_TRUE(doc.Parse(c.xml)) << doc.ErrorDesc();
  const KelpElement* e = ElementAt(doc, c.element);
  ASSERT_NE(e, nullptr);
  const char* uri;
  std::string local, prefix;
  // A row without an attribute name describes the element itself.
  if (c.attribute) {
    const KelpAttribute* a = e->FirstAttribute();
    while (a && strcmp(a->Name(), c.attribute) != 0) a = a->Next();
    ASSERT_NE(a, nullptr);
    uri = a->NamespaceURI();
    local = a->LocalName();
    prefix = a->Prefix();
    // Found again by URI and local name.
    EXPECT_EQ(e->FindAttributeNS(c.uri, c.local), a);
    EXPECT_STREQ(e->AttributeNS(c.uri, c.local), a->Value());
  } else {
    uri = e->NamespaceURI();
    local = e->LocalName();
    prefix = e->Prefix();
    // The root's parent is the document, so this works for the root too. The row's element has to
    // be the first among its siblings with that URI and local name, or the lookup would return
    // another one.
    const KelpNode* parent = e->Parent();
    EXPECT_EQ(parent->FirstChildElementNS(c.uri, c.local), e);
  }
  // A null URI in the row means no namespace, and the result must then be null, not an empty
  // string. The URI is streamed only when that check fails, so it is never null there.
  if (c.uri)
    EXPECT_STREQ(uri, c.uri);
  else
    EXPECT_EQ(uri, nullptr) << uri;
  EXPECT_EQ(local, c.local);
  EXPECT_EQ(prefix, c.prefix);
}

INSTANTIATE_TEST_SUITE_P(Namespaces, NamespaceTable,
                         ::testing::ValuesIn(kelp_test::kNamespaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Items 1 and 3 are in urn:p through two different prefixes, while items 2 and 4 take urn:d from
// the default declaration.
const char kMixed[] =
    "<r xmlns='urn:d' xmlns:p='urn:p' xmlns:q='urn:p'>"
    "<p:item n='1'/><item n='2'/><q:item n='3'/><p:other/><item n='4' p:k='a' k='b'/></r>";

TEST(NamespaceLookups, ByUriAndLocalName) {
  KelpDocument doc;
  ASSERT_TRUE(doc.Parse(kMixed));
  KelpElement* root = doc.FirstChildElementNS("urn:d", "r");
  ASSERT_EQ(root, doc.RootElement());
  // A null URI asks for an element in no namespace, and the default declaration puts r in urn:d.
  EXPECT_EQ(doc.FirstChildElementNS(nullptr, "r"), nullptr);
  // Two prefixes for one URI are one namespace.
  std::string found;
  for (const KelpElement* e = root->FirstChildElementNS("urn:p", "item"); e;
       e = e->NextSiblingElementNS("urn:p", "item"))
    found += e->Attribute("n");
  EXPECT_EQ(found, "13");
  found.clear();
  for (const KelpElement* e = root->FirstChildElementNS("urn:d", "item"); e;
       e = e->NextSiblingElementNS("urn:d", "item"))
    found += e->Attribute("n");
  EXPECT_EQ(found, "24");
  // A null local name matches nothing; it is not a wildcard.
  EXPECT_EQ(root->FirstChildElementNS("urn:p", nullptr), nullptr);
  EXPECT_EQ(root->FirstChildElementNS("urn:x", "item"), nullptr);
  // Attributes: the prefixed one by its URI, the unprefixed one by none ("" or null).
  const KelpElement* four = root->LastChild()->ToElement();
  EXPECT_STREQ(four->AttributeNS("urn:p", "k"), "a");
  EXPECT_STREQ(four->AttributeNS("", "k"), "b");
  EXPECT_STREQ(four->AttributeNS(nullptr, "k"), "b");
  // The default namespace applies to unprefixed elements but not to unprefixed attributes, so k is
  // not in urn:d.
  EXPECT_EQ(four->AttributeNS("urn:d", "k"), nullptr);
  EXPECT_EQ(four->FindAttributeNS(nullptr, nullptr), nullptr);
  // The declarations are in the xmlns namespace.
  EXPECT_STREQ(root->FirstAttribute()->NamespaceURI(), "http://www.w3.org/2000/xmlns/");
  EXPECT_STREQ(root->FirstAttribute()->LocalName(), "xmlns");
}

TEST(NamespaceLookups, FollowEditsAndCopies) {
  KelpDocument doc;
  ASSERT_TRUE(doc.Parse("<a xmlns:p='urn:1'><p:b p:x='1'/></a>"));
  KelpElement* b = doc.RootElement()->FirstChildElement();
  EXPECT_STREQ(b->NamespaceURI(), "urn:1");
  // The URI of b has already been asked for once, so an answer remembered from then would still
  // read urn:1 below.
  doc.RootElement()->SetAttribute("xmlns:p", "urn:2");
  EXPECT_STREQ(b->NamespaceURI(), "urn:2");
  EXPECT_STREQ(b->FirstAttribute()->NamespaceURI(), "urn:2");
  // A copy finds the declarations of its own ancestors; detached, it has none.
  KelpElement copy(*b);
  EXPECT_EQ(copy.NamespaceURI(), nullptr);
  EXPECT_EQ(copy.FirstAttribute()->NamespaceURI(), nullptr);
  // Allocated with new because the element it is linked into takes ownership and deletes it.
  KelpElement* moved = new KelpElement(copy);
  KelpElement scope("s");
  scope.SetAttribute("xmlns:p", "urn:3");
  scope.LinkEndChild(moved);
  EXPECT_STREQ(moved->FirstAttribute()->NamespaceURI(), "urn:3");
  // An attribute of no element resolves only "xml".
  KelpAttribute loose("p:x", "1");
  EXPECT_EQ(loose.NamespaceURI(), nullptr);
  KelpAttribute lang("xml:lang", "en");
  EXPECT_STREQ(lang.NamespaceURI(), "http://www.w3.org/XML/1998/namespace");
  // An attribute with an empty name and value is no stand-in for the set's end.
  KelpElement odd("p:e");
  odd.SetAttribute("xmlns:p", "urn:4");
  // Placed between the declaration and p:y, so the nameless attribute lies in the middle of the
  // list.
  odd.SetAttribute("", "");
  odd.SetAttribute("p:y", "2");
  EXPECT_STREQ(odd.LastAttribute()->NamespaceURI(), "urn:4");
}

TEST(NamespaceNames, SplitAtTheFirstColon) {
  // A colon splits a name only with text on both sides: ":a" and "a:" stay whole with an empty
  // prefix, while "p:a:b" gives "p" and "a:b".
  const struct {
    const char* name;
    const char* local;
    const char* prefix;
  } cases[] = {
      {"a", "a", ""}, {"p:a", "a", "p"}, {":a", ":a", ""}, {"a:", "a:", ""}, {"p:a:b", "a:b", "p"}};
  for (const auto& c : cases) {
    KelpElement e(c.name);
    EXPECT_STREQ(e.LocalName(), c.local) << c.name;
    EXPECT_EQ(e.Prefix(), c.prefix) << c.name;
    KelpAttribute a(c.name, "v");
    EXPECT_STREQ(a.LocalName(), c.local) << c.name;
    EXPECT_EQ(a.Prefix(), c.prefix) << c.name;
  }
}

// Long URIs and names, so that nothing could hide in a small-string buffer.
TEST(NamespaceLookups, AllocateNothing) {
  KelpDocument doc;
  ASSERT_TRUE(
      doc.Parse("<root_element_with_a_long_name xmlns='urn:a-default-namespace-that-is-long'"
                " xmlns:prefix_long='urn:a-prefixed-namespace-that-is-long'>"
                "<prefix_long:child_element_with_a_long_name prefix_long:attribute_long_name='v'/>"
                "<second_child_element_with_a_long_name/></root_element_with_a_long_name>"));
  // Armed only after the parse, which has to allocate. Until Disarm there are only lookups and
  // null checks, because a gtest assertion may allocate and disturb the count.
  alloc_hook::Arm(1, alloc_hook::kFailFromNth);
  const KelpElement* root = doc.FirstChildElementNS("urn:a-default-namespace-that-is-long",
                                                    "root_element_with_a_long_name");
  const KelpElement* child =
      root ? root->FirstChildElementNS("urn:a-prefixed-namespace-that-is-long",
                                       "child_element_with_a_long_name")
           : nullptr;
  const KelpElement* second =
      child ? child->NextSiblingElementNS("urn:a-default-namespace-that-is-long",
                                          "second_child_element_with_a_long_name")
            : nullptr;
  const KelpAttribute* attribute =
      child ? child->FindAttributeNS("urn:a-prefixed-namespace-that-is-long", "attribute_long_name")
            : nullptr;
  const char* uri = attribute ? attribute->NamespaceURI() : nullptr;
  const char* local = second ? second->LocalName() : nullptr;
  long counted = alloc_hook::Counted();
  alloc_hook::Disarm();
  EXPECT_EQ(counted, 0);
  // A non-null second implies that root and child were found as well, since each lookup starts
  // from the one before.
  ASSERT_NE(second, nullptr);
  ASSERT_NE(uri, nullptr);
  EXPECT_STREQ(uri, "urn:a-prefixed-namespace-that-is-long");
  EXPECT_STREQ(local, "second_child_element_with_a_long_name");
}

}  // namespace
