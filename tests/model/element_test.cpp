// Elements: setting, reading, querying and removing attributes, GetText, and copies.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::Attributes;

// The type queries return the object itself for its own kind and null for the others; the
// static_cast reaches the const overload.
TEST(ElementTest, ConstructorsSetTheTagName) {
  KelpElement e("tag");
  EXPECT_STREQ(e.Value(), "tag");
  EXPECT_EQ(e.Type(), KelpNode::ELEMENT);
  EXPECT_EQ(e.FirstAttribute(), nullptr);
  EXPECT_EQ(e.LastAttribute(), nullptr);
  EXPECT_TRUE(e.NoChildren());
  EXPECT_EQ(e.ToElement(), &e);
  EXPECT_EQ(static_cast<const KelpElement&>(e).ToElement(), &e);
  EXPECT_EQ(e.ToText(), nullptr);
  EXPECT_EQ(e.ToDocument(), nullptr);
  KelpElement s(std::string("other"));
  EXPECT_STREQ(s.Value(), "other");
}

// Setting a, b and then a again gives "a=3 b=2" and not "b=2 a=3": an existing name keeps its
// place and only a new one goes to the end. The std::string forms follow the same rule.
TEST(ElementTest, SetAttributeAddsAtTheEndAndReplacesInPlace) {
  KelpElement e("e");
  e.SetAttribute("a", "1");
  e.SetAttribute("b", "2");
  e.SetAttribute("a", "3");
  EXPECT_EQ(Attributes(e), "a=3 b=2");
  e.SetAttribute(std::string("c"), std::string("4"));
  e.SetAttribute(std::string("b"), std::string("5"));
  EXPECT_EQ(Attributes(e), "a=3 b=5 c=4");
  EXPECT_STREQ(e.FirstAttribute()->Name(), "a");
  EXPECT_STREQ(e.LastAttribute()->Name(), "c");
  // Two steps back from c pass b and land on a, so the backward links hold and there are exactly
  // three attributes.
  EXPECT_EQ(e.LastAttribute()->Previous()->Previous(), e.FirstAttribute());
}

// Doubles are stored with six decimals, as printf's %f writes them, so 0.5 becomes "0.500000".
// 2147483647 is the largest 32-bit int and must come out with all ten digits.
TEST(ElementTest, NumberFormsStoreDecimalText) {
  KelpElement e("e");
  e.SetAttribute("i", 5);
  e.SetAttribute("n", -5);
  e.SetAttribute(std::string("s"), 5);
  e.SetAttribute(std::string("t"), -5);
  e.SetAttribute(std::string("big"), 2147483647);
  e.SetDoubleAttribute("d", 0.5);
  e.SetDoubleAttribute("m", -12.25);
  EXPECT_EQ(Attributes(e), "i=5 n=-5 s=5 t=-5 big=2147483647 d=0.500000 m=-12.250000");
}

// Names are matched by case, so removing "B" leaves b alone, and removing a missing name does
// nothing. The removals then take the middle, the first and the last remaining attribute, which
// are the different ways of unlinking from the list.
TEST(ElementTest, RemoveAttribute) {
  KelpElement e("e");
  e.SetAttribute("a", "1");
  e.SetAttribute("b", "2");
  e.SetAttribute("c", "3");
  e.RemoveAttribute("x");
  e.RemoveAttribute("B");
  EXPECT_EQ(Attributes(e), "a=1 b=2 c=3");
  e.RemoveAttribute("b");
  EXPECT_EQ(Attributes(e), "a=1 c=3");
  e.RemoveAttribute(std::string("a"));
  e.RemoveAttribute("c");
  EXPECT_EQ(e.FirstAttribute(), nullptr);
  // Adding to the emptied list shows that the removals left it usable, with no link to a deleted
  // attribute.
  e.SetAttribute("b", "again");
  EXPECT_EQ(Attributes(e), "b=again");
}

TEST(ElementTest, AttributeReturnsTheValueOrNull) {
  KelpElement e("e");
  e.SetAttribute("w", "7px");
  EXPECT_STREQ(e.Attribute("w"), "7px");
  EXPECT_EQ(e.Attribute("W"), nullptr);
  EXPECT_EQ(e.Attribute("x"), nullptr);
}

// Attribute with a number output, in its four forms, on a missing, a numeric and a
// non-numeric value.
struct OutputCase {
  const char* name;
  const char* value;  // of w; null when w is missing
  // What the int form must write; d below is what the double form must write. They differ when the
  // text has a fraction.
  int i;
  double d;
};

// Conversion stops at the first character that does not fit: "7px" gives 7, "2.5" gives 2 as an
// int and 2.5 as a double. Text without a leading number gives 0, and so does a missing attribute.
const OutputCase kOutputCases[] = {
    {"Missing", nullptr, 0, 0.0},
    {"Number", "7px", 7, 7.0},
    {"Fraction", "2.5", 2, 2.5},
    {"NotANumber", "abc", 0, 0.0},
};

class AttributeWithOutput : public ::testing::TestWithParam<OutputCase> {
 protected:
  // A null value leaves w unset, which is how the Missing row gets its case.
  void SetUp() override {
    if (GetParam().value) e.SetAttribute("w", GetParam().value);
  }
  KelpElement e{"e"};
};

TEST_P(AttributeWithOutput, WritesWhatAtoiAndAtofGive) {
  const OutputCase& c = GetParam();
  // No row expects -1, so a 0 found afterwards was really written, also when the attribute is
  // missing and the call returns null.
  int i = -1;
  double d = -1.0;
  const char* text = e.Attribute("w", &i);
  if (c.value)
    EXPECT_STREQ(text, c.value);
  else
    EXPECT_EQ(text, nullptr);
  EXPECT_EQ(i, c.i);
  // EXPECT_EQ on two char pointers compares addresses, so the double form must return the very
  // same stored text as the int form, or null again when w is missing.
  EXPECT_EQ(e.Attribute("w", &d), text);
  EXPECT_EQ(d, c.d);

  // Both outputs go back to -1 so that the std::string forms have to write them again and cannot
  // pass on the values left from above.
  i = -1;
  d = -1.0;
  e.Attribute(std::string("w"), &i);
  e.Attribute(std::string("w"), &d);
  EXPECT_EQ(i, c.i);
  EXPECT_EQ(d, c.d);

  // A null output is simply not written.
  EXPECT_EQ(e.Attribute("w", static_cast<int*>(0)), text);
  // The cast chooses the overload: a bare 0 would fit int* and double* equally well and would not
  // compile.
  EXPECT_EQ(e.Attribute("w", static_cast<double*>(0)), text);
}

INSTANTIATE_TEST_SUITE_P(Values, AttributeWithOutput, ::testing::ValuesIn(kOutputCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Rows for the Query calls, which report success by a result code. The int and double forms have
// separate expected results because each does its own conversion.
struct QueryCase {
  const char* name;
  const char* value;  // of w; null when w is missing
  int intResult;
  int i;  // written, or the -1 held before
  int doubleResult;
  double d;  // written, or the -1.0 held before
};

// A query that fails leaves the output at -1, unlike Attribute, which writes 0. An empty value is
// there but holds no number, so it gives KELP_WRONG_TYPE and not KELP_NO_ATTRIBUTE. "1.5kg" gives
// 1 as an int, stopping at the point, and 1.5 as a double, stopping at k.
const QueryCase kQueryCases[] = {
    {"Missing", nullptr, KELP_NO_ATTRIBUTE, -1, KELP_NO_ATTRIBUTE, -1.0},
    {"NotANumber", "abc", KELP_WRONG_TYPE, -1, KELP_WRONG_TYPE, -1.0},
    {"Empty", "", KELP_WRONG_TYPE, -1, KELP_WRONG_TYPE, -1.0},
    {"Number", "7px", KELP_SUCCESS, 7, KELP_SUCCESS, 7.0},
    {"Fraction", "1.5kg", KELP_SUCCESS, 1, KELP_SUCCESS, 1.5},
};

class QueryAttribute : public ::testing::TestWithParam<QueryCase> {
 protected:
  void SetUp() override {
    if (GetParam().value) e.SetAttribute("w", GetParam().value);
  }
  KelpElement e{"e"};
};

// The two spellings are the attribute name as a C string and as a std::string. The output is reset
// to -1 before each call, so every one is measured by itself.
TEST_P(QueryAttribute, BothSpellingsGiveTheSameResults) {
  const QueryCase& c = GetParam();
  int i = -1;
  EXPECT_EQ(e.QueryIntAttribute("w", &i), c.intResult);
  EXPECT_EQ(i, c.i);
  i = -1;
  EXPECT_EQ(e.QueryIntAttribute(std::string("w"), &i), c.intResult);
  EXPECT_EQ(i, c.i);
  double d = -1.0;
  EXPECT_EQ(e.QueryDoubleAttribute("w", &d), c.doubleResult);
  EXPECT_EQ(d, c.d);
  d = -1.0;
  EXPECT_EQ(e.QueryDoubleAttribute(std::string("w"), &d), c.doubleResult);
  EXPECT_EQ(d, c.d);
}

INSTANTIATE_TEST_SUITE_P(Values, QueryAttribute, ::testing::ValuesIn(kQueryCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The text is the first child's value if that child is a text node, CDATA included. In the other
// cases, with no children at all among them, the result is an empty string and not null.
TEST(ElementTest, GetTextLooksAtTheFirstChildOnly) {
  KelpElement empty("e");
  EXPECT_STREQ(empty.GetText(), "");

  KelpElement plain("e");
  plain.LinkEndChild(new KelpText("hello"));
  plain.LinkEndChild(new KelpElement("x"));
  EXPECT_STREQ(plain.GetText(), "hello");

  KelpElement cdata("e");
  KelpText* section = new KelpText("<raw>");
  section->SetCDATA(true);
  cdata.LinkEndChild(section);
  EXPECT_STREQ(cdata.GetText(), "<raw>");

  KelpElement commentFirst("e");
  commentFirst.LinkEndChild(new KelpComment("c"));
  commentFirst.LinkEndChild(new KelpText("late"));
  // Stops the test if GetText ever returns null, so that the next check is only about the string
  // being empty.
  ASSERT_NE(commentFirst.GetText(), nullptr);
  EXPECT_STREQ(commentFirst.GetText(), "");

  KelpElement elementFirst("e");
  // LinkEndChild returns the node it linked, so the text goes into x and not into elementFirst.
  // GetText does not look a level deeper, and "inner" is not found.
  elementFirst.LinkEndChild(new KelpElement("x"))->LinkEndChild(new KelpText("inner"));
  EXPECT_STREQ(elementFirst.GetText(), "");
}

// An element with attributes, nested children, user data and a parent.
class ElementCopy : public ::testing::Test {
 protected:
  // The source is linked into a document so that the tests can see whether a copy wrongly takes
  // over its parent. The child has an attribute and a text of its own, which only a copy going
  // deeper than one level brings along.
  void SetUp() override {
    source = new KelpElement("root");
    doc.LinkEndChild(source);
    source->SetUserData(&marker);
    source->SetAttribute("a", "1");
    source->SetAttribute("b", "2");
    KelpNode* child = source->LinkEndChild(new KelpElement("child"));
    child->ToElement()->SetAttribute("c", "3");
    child->LinkEndChild(new KelpText("deep"));
    source->LinkEndChild(new KelpComment("note"));
  }
  // Compares the whole tree built in SetUp, including that the child's parent is the element
  // passed in and not the source. A failed ASSERT leaves this helper only.
  static void ExpectLikeSource(const KelpElement& e, const void* userData) {
    EXPECT_STREQ(e.Value(), "root");
    EXPECT_EQ(Attributes(e), "a=1 b=2");
    EXPECT_EQ(e.GetUserData(), userData);
    const KelpNode* child = e.FirstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Parent(), &e);
    ASSERT_NE(child->ToElement(), nullptr);
    EXPECT_EQ(Attributes(*child->ToElement()), "c=3");
    EXPECT_STREQ(child->ToElement()->GetText(), "deep");
    ASSERT_NE(child->NextSibling(), nullptr);
    EXPECT_NE(child->NextSibling()->ToComment(), nullptr);
    EXPECT_STREQ(child->NextSibling()->Value(), "note");
    EXPECT_EQ(child->NextSibling()->NextSibling(), nullptr);
  }

  int marker = 0;
  KelpDocument doc;
  // Owned by doc once SetUp has linked it, so the tests must not delete it.
  KelpElement* source = 0;
};

// The clone has the same content but no parent, no document and no location, and it shares neither
// children nor attributes with the source. The caller owns it.
TEST_F(ElementCopy, CloneIsAnIndependentDeepCopy) {
  KelpNode* node = source->Clone();
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->ToElement(), nullptr);
  KelpElement* clone = node->ToElement();
  ExpectLikeSource(*clone, &marker);
  EXPECT_EQ(clone->Parent(), nullptr);
  EXPECT_EQ(clone->GetDocument(), nullptr);
  EXPECT_EQ(clone->Row(), 0);
  EXPECT_EQ(clone->Column(), 0);
  EXPECT_NE(clone->FirstChild(), source->FirstChild());
  EXPECT_NE(clone->FirstAttribute(), source->FirstAttribute());
  // Editing one leaves the other alone.
  clone->SetAttribute("a", "changed");
  clone->FirstChild()->SetValue("renamed");
  EXPECT_STREQ(source->Attribute("a"), "1");
  EXPECT_STREQ(source->FirstChild()->Value(), "child");
  delete node;
  // With the clone edited and then destroyed, the source must still be whole; anything shared
  // between the two would be gone by now.
  ExpectLikeSource(*source, &marker);
}

TEST_F(ElementCopy, CopyConstructorIsADetachedDeepCopy) {
  KelpElement copy(*source);
  ExpectLikeSource(copy, &marker);
  EXPECT_EQ(copy.Parent(), nullptr);
}

// The target already has a b, so a merge would show: it would give "z=9 b=2 a=1", while replacing
// gives the source's own "a=1 b=2".
TEST_F(ElementCopy, AssignmentReplacesAttributesAndChildren) {
  KelpElement target("target");
  target.SetAttribute("z", "9");
  target.SetAttribute("b", "old");
  target.LinkEndChild(new KelpText("gone"));
  target = *source;
  ExpectLikeSource(target, &marker);
}

// The target sits between a parent and a sibling, and the source has a different parent.
// Assignment may bring over content only; copying the links as well would tear the target out of
// its tree.
TEST_F(ElementCopy, AssignmentKeepsTheTargetsPlace) {
  KelpElement other("other");
  KelpNode* placed = other.LinkEndChild(new KelpElement("placed"));
  KelpNode* after = other.LinkEndChild(new KelpElement("after"));
  *placed->ToElement() = *source;
  EXPECT_EQ(placed->Parent(), &other);
  EXPECT_EQ(placed->NextSibling(), after);
  ExpectLikeSource(*placed->ToElement(), &marker);
}

// An assignment that first cleared the target would wipe the attributes and children it is about
// to copy, because both sides are the same element.
TEST_F(ElementCopy, SelfAssignmentChangesNothing) {
  const KelpElement& alias = *source;
  *source = alias;
  ExpectLikeSource(*source, &marker);
  EXPECT_EQ(source->Parent(), &doc);
}

// The copy walks attributes with Next, so an empty name and value after the first place
// ends it.
TEST(ElementCopyTest, AnEmptyAttributeInLaterPlaceEndsTheCopiedAttributes) {
  KelpElement e("e");
  e.SetAttribute("a", "1");
  // This one takes the second place. The walk ends in front of it, so b behind it is not copied
  // either and "a=1" is all that arrives, the same for Clone, copy construction and assignment.
  e.SetAttribute("", "");
  e.SetAttribute("b", "2");
  KelpNode* clone = e.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Attributes(*clone->ToElement()), "a=1");
  delete clone;
  KelpElement copy(e);
  EXPECT_EQ(Attributes(copy), "a=1");
  KelpElement assigned("x");
  assigned = e;
  EXPECT_EQ(Attributes(assigned), "a=1");
}

// The walk gets its first attribute from FirstAttribute and not from Next, so an empty one there
// does not end it, and b is reached as usual.
TEST(ElementCopyTest, AnEmptyAttributeInFirstPlaceIsCopied) {
  KelpElement e("e");
  e.SetAttribute("", "");
  e.SetAttribute("b", "2");
  KelpElement copy(e);
  ASSERT_NE(copy.FirstAttribute(), nullptr);
  EXPECT_STREQ(copy.FirstAttribute()->Name(), "");
  EXPECT_STREQ(copy.Attribute("b"), "2");
  // The copy holds exactly two attributes: stepping on from the empty one lands on the last.
  EXPECT_EQ(copy.FirstAttribute()->Next(), copy.LastAttribute());
}

// An empty name is looked up like any other, so the second call finds the first attribute and
// changes its value; first and last are then the same one.
TEST(ElementTest, SetAttributeOnAnEmptyNameReplacesTheFirstOne) {
  KelpElement e("e");
  e.SetAttribute("", "x");
  e.SetAttribute("", "y");
  ASSERT_NE(e.FirstAttribute(), nullptr);
  EXPECT_STREQ(e.FirstAttribute()->Value(), "y");
  EXPECT_EQ(e.FirstAttribute(), e.LastAttribute());
}

}  // namespace
