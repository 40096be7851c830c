// The library allocates nodes and attributes with the non-throwing new. This binary
// links the allocation hook, so a test can make the next such allocations fail and
// check that every "cannot be allocated" path reports and leaves the tree sound.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/alloc_hook.h"
#include "support/errors.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::Attributes;
using kelp_test::HasError;

// Tests build their trees first, arm the hook just before the operation under test, and call
// Heal() before checking, so that setup and checks run with working allocations.
class OutOfMemory : public ::testing::Test {
 protected:
  // Disarms even when a test returns before its own Heal(), so a failure cannot carry over into
  // the next test.
  void TearDown() override { Heal(); }
  // The next `successes` non-throwing allocations succeed, every later one fails.
  static void FailAfter(int successes) {
    // Arm counts from one: FailAfter(0) arms at 1 and the very next allocation fails, while
    // FailAfter(3) arms at 4 and lets three through.
    alloc_hook::Arm(successes + 1, alloc_hook::kFailFromNth, alloc_hook::kNothrowNew);
  }
  static void Heal() { alloc_hook::Disarm(); }
};

TEST_F(OutOfMemory, SetAttributeInADocumentRecordsTheFailure) {
  KelpDocument doc;
  KelpElement* e = new KelpElement("e");
  doc.LinkEndChild(e);
  e->SetAttribute("a", "1");
  FailAfter(0);
  e->SetAttribute("b", "2");
  e->SetAttribute(std::string("c"), std::string("3"));
  e->SetAttribute("a", "replaced");  // replacing allocates nothing
  Heal();
  // Neither b nor c may remain as a half-made entry, while a, which existed before the failure,
  // takes its new value.
  EXPECT_EQ(Attributes(*e), "a=replaced");
  EXPECT_TRUE(doc.Error());
  EXPECT_TRUE(HasError(doc, KELP_ERROR_OUT_OF_MEMORY, 0, 0));
  EXPECT_STREQ(doc.ErrorDesc(), "Memory allocation failed.");
}

// The element belongs to no document, so there is nowhere to record an error; the absent
// attributes are the only sign.
TEST_F(OutOfMemory, SetAttributeOutsideADocumentFailsSilently) {
  KelpElement e("e");
  FailAfter(0);
  e.SetAttribute("a", 1);
  e.SetDoubleAttribute("b", 2.0);
  Heal();
  EXPECT_EQ(e.FirstAttribute(), nullptr);
}

TEST_F(OutOfMemory, CloneOfEachKindReturnsNull) {
  KelpElement element("e");
  KelpComment comment("c");
  KelpText text("t");
  KelpDeclaration declaration("1.0", "", "");
  KelpUnknown unknown;
  KelpDocument document;
  const KelpNode* nodes[] = {&element, &comment, &text, &declaration, &unknown, &document};
  for (const KelpNode* node : nodes) {
    // Armed anew for each node, because Heal() ends the previous round.
    FailAfter(0);
    KelpNode* clone = node->Clone();
    Heal();
    EXPECT_EQ(clone, nullptr) << node->Type();
    // Does nothing for the expected null; it frees the copy if the expectation above failed.
    delete clone;
  }
}

TEST_F(OutOfMemory, InsertAndReplaceReturnNullAndLeaveTheTree) {
  KelpDocument doc;
  KelpNode* parent = doc.LinkEndChild(new KelpElement("p"));
  KelpNode* child = parent->LinkEndChild(new KelpElement("c"));
  // The insert and replace calls receive the model by reference and link a clone of it, so each
  // needs an allocation even though the model already exists.
  KelpComment model("m");
  FailAfter(0);
  EXPECT_EQ(parent->InsertEndChild(model), nullptr);
  EXPECT_EQ(parent->InsertBeforeChild(child, model), nullptr);
  EXPECT_EQ(parent->InsertAfterChild(child, model), nullptr);
  // The replacement has to be made before the old child is removed, or a failure would lose the
  // child.
  EXPECT_EQ(parent->ReplaceChild(child, model), nullptr);
  Heal();
  // First and last being the same node shows that child is still there and that nothing was linked
  // beside it.
  EXPECT_EQ(parent->FirstChild(), child);
  EXPECT_EQ(parent->LastChild(), child);
  EXPECT_FALSE(doc.Error());
}

TEST_F(OutOfMemory, ACloneThatRunsOutHalfwayIsNull) {
  // A clone missing an attribute or a descendant would pass for a copy; the part that
  // was made is freed instead.
  KelpElement source("s");
  // The source is six objects: s, its attributes a and b, the element x, the text t and the
  // comment y. Cutting off after different counts stops the clone among the attributes or among
  // the descendants.
  source.SetAttribute("a", "1");
  source.SetAttribute("b", "2");
  source.LinkEndChild(new KelpElement("x"))->LinkEndChild(new KelpText("t"));
  source.LinkEndChild(new KelpComment("y"));
  int nulls = 0;
  for (int successes = 1; successes < 8; ++successes) {
    FailAfter(successes);
    KelpNode* clone = source.Clone();
    Heal();
    if (!clone) {
      ++nulls;
      continue;
    }
    // Only a clone that was not null gets here, and it must print in full.
    std::string printed;
    printed << *clone;
    EXPECT_EQ(printed, "<s a=\"1\" b=\"2\"><x>t</x><!--y--></s>");
    delete clone;
  }
  // Proves that the loop did hit the failing path; without it, a loop of nothing but full copies
  // would pass.
  EXPECT_GT(nulls, 0);
}

TEST_F(OutOfMemory, AnElementAssignedFromItsChildStaysWhenItCannotCopyTheChild) {
  KelpDocument doc;
  KelpElement* root = doc.LinkEndChild(new KelpElement("r"))->ToElement();
  root->SetAttribute("x", "1");
  KelpElement* child = root->LinkEndChild(new KelpElement("c"))->ToElement();
  child->SetAttribute("y", "2");
  // The child is both the source and part of what the assignment clears. Its copy has to be made
  // first, and when that fails the root must keep its name, attributes and the same child node.
  FailAfter(0);
  *root = *child;
  Heal();
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_OUT_OF_MEMORY);
  EXPECT_STREQ(root->Value(), "r");
  EXPECT_EQ(Attributes(*root), "x=1");
  EXPECT_EQ(root->FirstChild(), child);
  EXPECT_EQ(Attributes(*child), "y=2");
}

TEST_F(OutOfMemory, ADocumentAssignedFromItsNestedDocumentStaysWhenItCannotCopyIt) {
  KelpDocument outer("outer");
  KelpElement* root = outer.LinkEndChild(new KelpElement("r"))->ToElement();
  KelpNode* placeholder = root->LinkEndChild(new KelpElement("p"));
  KelpDocument model("inner");
  // ReplaceChild puts a clone of the model in place of the placeholder, so nested is a document
  // inside outer's own tree. This must succeed, hence the ASSERT before the hook is armed.
  KelpNode* nested = root->ReplaceChild(placeholder, model);
  ASSERT_NE(nested, nullptr);
  FailAfter(0);
  outer = *nested->ToDocument();
  Heal();
  EXPECT_EQ(outer.ErrorId(), KELP_ERROR_OUT_OF_MEMORY);
  EXPECT_STREQ(outer.Value(), "outer");
  EXPECT_EQ(outer.FirstChild(), root);
  EXPECT_EQ(root->FirstChild(), nested);
}

}  // namespace
