// Assignments whose source and target lie in one tree: an element assigned from one of
// its ancestors, or from one of its descendants. Each child is copied as it stands when
// the copy reaches it, so a copy never walks into what it has just built, and a source
// that the target's clearing would destroy is copied before that.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

// name(attributes)[children], text as its value, so a whole tree compares as one string.
std::string Shape(const KelpNode& node) {
  std::string out = node.Value();
  if (const KelpElement* element = node.ToElement()) {
    std::string attributes;
    for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next())
      attributes += std::string(attributes.empty() ? "" : " ") + a->Name() + "=" + a->Value();
    if (!attributes.empty()) out += "(" + attributes + ")";
  }
  if (node.FirstChild()) {
    out += "[";
    for (const KelpNode* child = node.FirstChild(); child; child = child->NextSibling())
      out += (child == node.FirstChild() ? "" : " ") + Shape(*child);
    out += "]";
  }
  return out;
}

// r(x=1)[c(y=2)[g] t] inside a document.
class OneTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = doc.LinkEndChild(new KelpElement("r"))->ToElement();
    root->SetAttribute("x", "1");
    child = root->LinkEndChild(new KelpElement("c"))->ToElement();
    child->SetAttribute("y", "2");
    grandchild = child->LinkEndChild(new KelpElement("g"))->ToElement();
    root->LinkEndChild(new KelpText("t"));
  }

  KelpDocument doc;
  KelpElement* root = nullptr;
  KelpElement* child = nullptr;
  KelpElement* grandchild = nullptr;
};

TEST_F(OneTree, AChildAssignedFromItsParentHoldsWhatItHeldWhenReached) {
  *child = *root;
  // The child is emptied first and then receives the root's name and attributes; when
  // the copy reaches the child among the root's children, the child has no children yet.
  EXPECT_EQ(Shape(*root), "r(x=1)[r(x=1)[r(x=1) t] t]");
  EXPECT_EQ(root->FirstChild(), child);
  EXPECT_EQ(child->Parent(), root);
  EXPECT_FALSE(doc.Error());
}

TEST_F(OneTree, AGrandchildAssignedFromTheRoot) {
  *grandchild = *root;
  EXPECT_EQ(Shape(*root), "r(x=1)[c(y=2)[r(x=1)[c(y=2)[r(x=1)] t]] t]");
  EXPECT_EQ(grandchild->Parent(), child);
}

TEST_F(OneTree, AnElementAssignedFromItsChildBecomesACopyOfIt) {
  *root = *child;
  EXPECT_EQ(Shape(*root), "c(y=2)[g]");
  EXPECT_EQ(root->Parent(), &doc);
  EXPECT_EQ(doc.FirstChild(), root);
  EXPECT_FALSE(doc.Error());
}

TEST_F(OneTree, AnElementAssignedFromItsGrandchild) {
  grandchild->SetAttribute("z", "3");
  grandchild->LinkEndChild(new KelpComment("note"));
  *root = *grandchild;
  EXPECT_EQ(Shape(*root), "g(z=3)[note]");
}

TEST(NestedDocumentCopy, ADocumentAssignedFromADocumentNestedInIt) {
  KelpDocument outer("outer");
  KelpElement* root = outer.LinkEndChild(new KelpElement("r"))->ToElement();
  KelpNode* placeholder = root->LinkEndChild(new KelpElement("p"));
  KelpDocument model("inner");
  model.LinkEndChild(new KelpElement("n"))->LinkEndChild(new KelpText("t"));
  KelpDocument* nested = root->ReplaceChild(placeholder, model)->ToDocument();
  ASSERT_NE(nested, nullptr);

  outer = *nested;
  EXPECT_STREQ(outer.Value(), "inner");
  EXPECT_EQ(Shape(outer), "inner[n[t]]");
  EXPECT_FALSE(outer.Error());
}

}  // namespace
