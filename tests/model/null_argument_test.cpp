// A null name or value is refused in every build, never read: constructors take the
// empty string, setters change nothing, lookups find nothing, and a query with nowhere
// to write its result says KELP_WRONG_TYPE. A null must not be taken for the empty
// name either, so the fixture holds a child and an attribute whose names are empty.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

// Typed as const char* so that each call picks the C-string overload; a bare nullptr could also
// convert to std::string or another pointer type, and the call could be ambiguous or build a
// string from null.
const char* const kNull = nullptr;

// Each constructor must finish with readable empty strings, so Value() and its relatives return ""
// here and not null.
TEST(NullArgumentTest, ConstructorsTakeTheEmptyString) {
  EXPECT_STREQ(KelpElement(kNull).Value(), "");
  EXPECT_STREQ(KelpText(kNull).Value(), "");
  EXPECT_STREQ(KelpComment(kNull).Value(), "");
  EXPECT_STREQ(KelpDocument(kNull).Value(), "");

  KelpAttribute attribute(kNull, kNull);
  EXPECT_STREQ(attribute.Name(), "");
  EXPECT_STREQ(attribute.Value(), "");

  KelpDeclaration declaration(kNull, kNull, kNull);
  EXPECT_STREQ(declaration.Version(), "");
  EXPECT_STREQ(declaration.Encoding(), "");
  EXPECT_STREQ(declaration.Standalone(), "");
}

// The tree is e with the attributes ""="unnamed" and n="7" and three children: an empty-named
// element, the text t, and another empty-named element. Code that took null for "" would find
// something in each direction, and the tests would see it.
class NullArgument : public ::testing::Test {
 protected:
  // LinkEndChild hands each new node to its parent, so doc owns the whole tree and frees it when
  // the fixture is destroyed; no test deletes these nodes.
  void SetUp() override {
    element = new KelpElement("e");
    doc.LinkEndChild(element);
    // The value is not empty, since an attribute with both name and value empty looks like the end
    // of the list to a walk with Next().
    element->SetAttribute("", "unnamed");
    element->SetAttribute("n", "7");
    first = element->LinkEndChild(new KelpElement(""));
    // The text sits between the two empty-named elements, so sibling searches from it have a wrong
    // answer within reach both forwards and backwards.
    middle = element->LinkEndChild(new KelpText("t"));
    element->LinkEndChild(new KelpElement(""));
  }

  // The element's attributes as name=value pairs, in order.
  std::string Attributes() const {
    std::string out;
    for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next())
      out += std::string(a->Name()) + "=" + a->Value() + ";";
    return out;
  }

  KelpDocument doc;
  KelpElement* element = nullptr;
  KelpNode* first = nullptr;
  KelpNode* middle = nullptr;
  // What Attributes() returns right after SetUp. The empty name leaves nothing before the first
  // equals sign.
  const std::string kAttributes = "=unnamed;n=7;";
};

// Refusing a null is not an error either: the document that holds the element must still report
// none at the end.
TEST_F(NullArgument, SettersChangeNothing) {
  element->SetValue(kNull);
  EXPECT_STREQ(element->Value(), "e");
  // Taken as the empty name, this call would turn the list into "=v;n=7;". Likewise a null value
  // read as "" would leave "n=;", and RemoveAttribute would drop the unnamed entry.
  element->SetAttribute(kNull, "v");
  element->SetAttribute("n", kNull);
  element->SetAttribute("new", kNull);
  element->SetAttribute(kNull, 5);
  element->SetDoubleAttribute(kNull, 1.5);
  element->RemoveAttribute(kNull);
  EXPECT_EQ(Attributes(), kAttributes);

  // The first attribute is the empty-named one, whose value must survive a null passed straight to
  // the attribute.
  KelpAttribute* attribute = element->FirstAttribute();
  attribute->SetValue(kNull);
  EXPECT_STREQ(attribute->Value(), "unnamed");
  EXPECT_FALSE(doc.Error());
}

// One row for each lookup form. The result is const void* so that nodes, elements and attribute
// text can all be compared with null by the same test body.
struct NullLookup {
  const char* name;
  std::function<const void*(KelpElement&, KelpNode* child)> find;
};

// Rows that search children use the element, rows that search siblings use the child.
// HandleChildElement asks for index 1 because the element has two empty-named children, so a null
// read as "" would reach the second one.
const NullLookup kNullLookups[] = {
    {"FirstChild", [](KelpElement& e, KelpNode*) { return e.FirstChild(kNull); }},
    {"FirstChildConst",
     [](KelpElement& e, KelpNode*) {
       // The cast selects the const overload, which the row above does not reach through a
       // non-const reference.
       return static_cast<const KelpElement&>(e).FirstChild(kNull);
     }},
    {"LastChild", [](KelpElement& e, KelpNode*) { return e.LastChild(kNull); }},
    {"NextSibling", [](KelpElement&, KelpNode* c) { return c->NextSibling(kNull); }},
    {"PreviousSibling", [](KelpElement&, KelpNode* c) { return c->PreviousSibling(kNull); }},
    {"FirstChildElement", [](KelpElement& e, KelpNode*) { return e.FirstChildElement(kNull); }},
    {"NextSiblingElement", [](KelpElement&, KelpNode* c) { return c->NextSiblingElement(kNull); }},
    {"IterateChildrenFromTheStart",
     [](KelpElement& e, KelpNode*) { return e.IterateChildren(kNull, nullptr); }},
    {"IterateChildrenOnward",
     [](KelpElement& e, KelpNode* c) { return e.IterateChildren(kNull, c); }},
    {"HandleFirstChild",
     [](KelpElement& e, KelpNode*) { return KelpHandle(&e).FirstChild(kNull).ToNode(); }},
    {"HandleFirstChildElement",
     [](KelpElement& e, KelpNode*) { return KelpHandle(&e).FirstChildElement(kNull).ToNode(); }},
    {"HandleChild",
     [](KelpElement& e, KelpNode*) { return KelpHandle(&e).Child(kNull, 0).ToNode(); }},
    {"HandleChildElement",
     [](KelpElement& e, KelpNode*) { return KelpHandle(&e).ChildElement(kNull, 1).ToNode(); }},
    {"Attribute", [](KelpElement& e, KelpNode*) { return e.Attribute(kNull); }},
};

// NullArgument already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NullLookupFindsNothing : public NullArgument,
                               public ::testing::WithParamInterface<NullLookup> {};

TEST_P(NullLookupFindsNothing, EvenWhereANameIsEmpty) {
  EXPECT_EQ(GetParam().find(*element, middle), nullptr);
  // A lookup must not create or alter an attribute on its way to finding nothing.
  EXPECT_EQ(Attributes(), kAttributes);
}

INSTANTIATE_TEST_SUITE_P(NullArgumentTest, NullLookupFindsNothing,
                         ::testing::ValuesIn(kNullLookups),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(NullArgument, AttributeWithANullNameIsAMissingAttribute) {
  // The starting values are not zero, so the zero written by Attribute() for a missing attribute
  // shows: i goes from 3 to 0 and d from 3.5 to 0.0.
  int i = 3;
  double d = 3.5;
  EXPECT_EQ(element->Attribute(kNull, &i), nullptr);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(element->Attribute(kNull, &d), nullptr);
  EXPECT_EQ(d, 0.0);
  // The output pointer is valid here, so the result is KELP_NO_ATTRIBUTE; the queries leave the
  // zeros as they were.
  EXPECT_EQ(element->QueryIntAttribute(kNull, &i), KELP_NO_ATTRIBUTE);
  EXPECT_EQ(element->QueryDoubleAttribute(kNull, &d), KELP_NO_ATTRIBUTE);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(d, 0.0);

  KelpAttributeSet set;
  KelpAttribute unnamed("", "v");
  set.Add(&unnamed);
  EXPECT_EQ(set.Find(kNull), nullptr);
  // The set links an attribute that lives on the stack. It is declared after the set and so dies
  // first; unlinking it here keeps the set from pointing at a dead object.
  set.Remove(&unnamed);
}

// With a null output a query cannot deliver its number, whether the attribute is there
// (and holds a number) or not.
TEST_F(NullArgument, QueriesWithANullOutputAreTheWrongType) {
  // The last attribute is n with the text 7, a valid number, so only the null output can make
  // these queries fail.
  const KelpAttribute* n = element->LastAttribute();
  EXPECT_EQ(n->QueryIntValue(nullptr), KELP_WRONG_TYPE);
  EXPECT_EQ(n->QueryDoubleValue(nullptr), KELP_WRONG_TYPE);
  // A null output outranks a missing name: the query for "missing" gives KELP_WRONG_TYPE, not
  // KELP_NO_ATTRIBUTE.
  for (const char* name : {"n", "missing"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(element->QueryIntAttribute(name, static_cast<int*>(nullptr)), KELP_WRONG_TYPE);
    EXPECT_EQ(element->QueryDoubleAttribute(name, static_cast<double*>(nullptr)), KELP_WRONG_TYPE);
    EXPECT_EQ(element->QueryIntAttribute(std::string(name), static_cast<int*>(nullptr)),
              KELP_WRONG_TYPE);
    EXPECT_EQ(element->QueryDoubleAttribute(std::string(name), static_cast<double*>(nullptr)),
              KELP_WRONG_TYPE);
  }
}

}  // namespace
