// Trees built in memory may nest far deeper than any parse allows; destroying and
// copying them must not use the C stack once per level.
#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

const int kDepth = 1000000;

// A chain of kDepth elements below `top`; returns the innermost one.
KelpNode* Chain(KelpNode* top) {
  KelpNode* at = top;
  for (int i = 0; i < kDepth; ++i) at = at->LinkEndChild(new KelpElement("d"));
  return at;
}

int Depth(const KelpNode* top) {
  int depth = 0;
  for (const KelpNode* at = top->FirstChild(); at; at = at->FirstChild()) ++depth;
  return depth;
}

TEST(DeepTreeTest, DestroyingAMillionLevels) {
  KelpDocument* doc = new KelpDocument;
  Chain(doc)->LinkEndChild(new KelpText("bottom"));
  delete doc;
}

// Linking refuses cycles by walking up from the new parent only when the linked node has
// children: a chain built from the top links leaves (above), one built from the bottom
// links each subtree under a parent that has none, and neither walks the chain.
TEST(DeepTreeTest, BuildingAMillionLevelsFromTheBottomUp) {
  KelpNode* top = new KelpElement("d");
  for (int i = 0; i < kDepth; ++i) {
    KelpNode* above = new KelpElement("d");
    ASSERT_EQ(above->LinkEndChild(top), top);
    top = above;
  }
  EXPECT_EQ(Depth(top), kDepth);
  delete top;
}

TEST(DeepTreeTest, ClearAndRemoveChildOfAMillionLevels) {
  KelpElement top("top");
  Chain(&top);
  top.Clear();
  EXPECT_TRUE(top.NoChildren());
  Chain(&top);
  EXPECT_TRUE(top.RemoveChild(top.FirstChild()));
  EXPECT_TRUE(top.NoChildren());
}

TEST(DeepTreeTest, CloningAndCopyingAMillionLevels) {
  KelpDocument doc;
  KelpNode* bottom = Chain(&doc);
  bottom->ToElement()->SetAttribute("at", "bottom");
  bottom->LinkEndChild(new KelpText("end"));

  {
    KelpDocument copy(doc);
    EXPECT_EQ(Depth(&copy), kDepth + 1);
  }
  KelpNode* clone = doc.FirstChild()->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Depth(clone), kDepth);
  const KelpNode* last = clone;
  while (last->FirstChild() && last->FirstChild()->ToElement()) last = last->FirstChild();
  EXPECT_STREQ(last->ToElement()->Attribute("at"), "bottom");
  EXPECT_STREQ(last->ToElement()->GetText(), "end");
  delete clone;

  KelpDocument assigned;
  assigned = doc;
  EXPECT_EQ(Depth(&assigned), kDepth + 1);
}

}  // namespace
