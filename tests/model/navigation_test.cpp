// Finding children and siblings by value and by kind.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/run_on.h"

namespace {

// p holds: b, a(1), text "a", a(2), comment, c, a(3) where a(n) are elements named a
// carrying n as the attribute "n", and c holds a grandchild element a.
class Siblings : public ::testing::Test {
 protected:
  // Link order is child order, and the expected values in the Siblings tests depend on it. Three
  // elements, a text and a comment share the value "a", so that a search by value alone and a
  // search for elements give different answers.
  void SetUp() override {
    p.LinkEndChild(new KelpElement("b"));
    a1 = Add("a", 1);
    text = p.LinkEndChild(new KelpText("a"));
    a2 = Add("a", 2);
    comment = p.LinkEndChild(new KelpComment("a"));
    c = p.LinkEndChild(new KelpElement("c"));
    c->LinkEndChild(new KelpElement("a"));
    a3 = Add("a", 3);
  }
  KelpNode* Add(const char* name, int n) {
    KelpElement* e = new KelpElement(name);
    e->SetAttribute("n", n);
    return p.LinkEndChild(e);
  }

  // p owns what is linked into it and destroys it with the fixture, so the pointers below are only
  // borrowed and nothing is deleted by hand.
  KelpElement p{"p"};
  KelpNode* a1 = 0;
  KelpNode* text = 0;
  KelpNode* a2 = 0;
  KelpNode* comment = 0;
  KelpNode* c = 0;
  KelpNode* a3 = 0;
};

TEST_F(Siblings, ByValueIsExactAndCaseSensitive) {
  EXPECT_EQ(p.FirstChild("a"), a1);
  EXPECT_EQ(p.LastChild("a"), a3);
  EXPECT_EQ(p.FirstChild("A"), nullptr);
  EXPECT_EQ(p.LastChild("x"), nullptr);
  // An empty string is compared like any other value and is no wildcard: no child here has an
  // empty value, so nothing is found.
  EXPECT_EQ(p.FirstChild(""), nullptr);
  EXPECT_EQ(a1->NextSibling("a"), text);
  // The search goes backwards from a3, passes c and stops at the comment, the nearest match,
  // without reaching a2.
  EXPECT_EQ(a3->PreviousSibling("a"), comment);
  EXPECT_EQ(a1->PreviousSibling("a"), nullptr);
  EXPECT_EQ(a3->NextSibling("a"), nullptr);
  EXPECT_EQ(c->NextSibling("c"), nullptr);
}

TEST_F(Siblings, NonConstFormsAnswerAsTheConstForms) {
  const KelpNode& cp = p;
  EXPECT_EQ(p.FirstChild("c"), cp.FirstChild("c"));
  EXPECT_EQ(p.LastChild("b"), cp.LastChild("b"));
  EXPECT_EQ(p.FirstChildElement(), cp.FirstChildElement());
  EXPECT_EQ(p.FirstChildElement("c"), cp.FirstChildElement("c"));
  // a1 points to a non-const node, so the cast is what selects the const overload to compare with.
  EXPECT_EQ(a1->NextSiblingElement(), static_cast<const KelpNode*>(a1)->NextSiblingElement());
  EXPECT_EQ(a1->NextSiblingElement("a"), static_cast<const KelpNode*>(a1)->NextSiblingElement("a"));
  EXPECT_EQ(p.IterateChildren("a", a1), cp.IterateChildren("a", a1));
}

TEST_F(Siblings, IterateChildrenWalksAllThenEnds) {
  std::string seen;
  // Null starts the walk at the first child, and each call takes the node the last one returned. A
  // descent into c would add one more "a" after the "c".
  for (const KelpNode* n = p.IterateChildren(0); n; n = p.IterateChildren(n)) seen += n->Value();
  EXPECT_EQ(seen, "baaaaca");

  int matches = 0;
  const KelpNode* last = 0;
  for (const KelpNode* n = p.IterateChildren("a", 0); n; n = p.IterateChildren("a", n)) {
    ++matches;
    last = n;
  }
  EXPECT_EQ(matches, 5);  // a1, the text, a2, the comment, a3
  EXPECT_EQ(last, a3);
}

TEST_F(Siblings, IterateChildrenFromANodeOfAnotherParent) {
  KelpElement other("o");
  KelpNode* foreign = other.LinkEndChild(new KelpElement("f"));
  KelpNode* after = other.LinkEndChild(new KelpElement("g"));
  const KelpNode* result = 0;
  // The asserted condition is false for a child of other. The call is still expected to go on from
  // that node in its own list, so f is followed by g, which is no child of p.
  KELP_MISUSE(result = p.IterateChildren(foreign), "previous->parent == this");
  EXPECT_EQ(result, after);
  KELP_MISUSE(result = p.IterateChildren("g", foreign), "previous->parent == this");
  EXPECT_EQ(result, after);
}

TEST_F(Siblings, ElementSearchesSkipOtherKindsAndDoNotDescend) {
  EXPECT_STREQ(p.FirstChildElement()->Value(), "b");
  EXPECT_EQ(p.FirstChildElement("a"), a1);
  EXPECT_EQ(a1->NextSiblingElement(), a2);  // over the text
  EXPECT_EQ(a2->NextSiblingElement(), c);   // over the comment
  EXPECT_EQ(a2->NextSiblingElement("a"), a3);
  EXPECT_EQ(a3->NextSiblingElement(), nullptr);
  EXPECT_EQ(c->NextSiblingElement("c"), nullptr);
  EXPECT_EQ(p.FirstChildElement("x"), nullptr);

  KelpElement onlyText("t");
  onlyText.LinkEndChild(new KelpText("x"));
  onlyText.LinkEndChild(new KelpComment("x"));
  EXPECT_EQ(onlyText.FirstChildElement(), nullptr);
  EXPECT_EQ(onlyText.FirstChildElement("x"), nullptr);
  EXPECT_EQ(onlyText.FirstChild()->NextSiblingElement(), nullptr);
}

TEST_F(Siblings, ValueOfATextOrCommentMatchesLikeAnyOther) {
  // Matching is by value alone; a text and a comment whose value is "a" are found too.
  EXPECT_EQ(a1->NextSibling("a"), text);
  EXPECT_EQ(a2->NextSibling("a"), comment);
  // ...but the element searches pass over them.
  EXPECT_EQ(a1->NextSiblingElement("a"), a2);
}

TEST(NavigationTest, RootElementIsTheFirstChildElement) {
  KelpDocument doc;
  EXPECT_EQ(doc.RootElement(), nullptr);
  // The declaration and the comment stand before the element, so taking simply the first child
  // would give the wrong node.
  doc.LinkEndChild(new KelpDeclaration("1.0", "", ""));
  doc.LinkEndChild(new KelpComment("c"));
  KelpNode* root = doc.LinkEndChild(new KelpElement("root"));
  EXPECT_EQ(doc.RootElement(), root);
}

}  // namespace
