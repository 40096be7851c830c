// Destroying trees: nodes of the library's own classes are destroyed without a virtual
// call, so a tree that mixes them with a host's subclasses must still run every
// subclass destructor, once, in document order, and free every attribute.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

using Log = std::vector<std::string>;

// Host subclasses of the two classes the library destroys directly, and of one it does
// not; each logs its value when it dies.
template <typename Base>
class Logged : public Base {
 public:
  Logged(const char* text, Log* log) : Base(text), log_(log) {}
  ~Logged() override { log_->push_back(this->Value()); }

 private:
  Log* log_;
};

class LoggedComment : public KelpComment {
 public:
  LoggedComment(const char* text, Log* log) : log_(log) { SetValue(text); }
  ~LoggedComment() override { log_->push_back(Value()); }

 private:
  Log* log_;
};

// <root> <e1 a="1"> t1 <host-e b="2"> host-t <e2/> </host-e> host-c </e1> t2 </root>,
// where the host-* nodes are subclasses; returns the root.
KelpElement* MixedTree(Log* log) {
  KelpElement* root = new KelpElement("root");
  KelpElement* e1 = root->LinkEndChild(new KelpElement("e1"))->ToElement();
  e1->SetAttribute("a", "1");
  e1->LinkEndChild(new KelpText("t1"));
  KelpNode* hostElement = e1->LinkEndChild(new Logged<KelpElement>("host-e", log));
  hostElement->ToElement()->SetAttribute("b", "2");
  hostElement->LinkEndChild(new Logged<KelpText>("host-t", log));
  hostElement->LinkEndChild(new KelpElement("e2"));
  e1->LinkEndChild(new LoggedComment("host-c", log));
  root->LinkEndChild(new KelpText("t2"));
  return root;
}

TEST(TeardownTest, SubclassesAmongLibraryNodesDieThroughTheirOwnDestructorsInOrder) {
  Log log;
  delete MixedTree(&log);
  EXPECT_EQ(log, (Log{"host-e", "host-t", "host-c"}));

  log.clear();
  KelpDocument doc;
  doc.LinkEndChild(MixedTree(&log));
  doc.Clear();
  EXPECT_EQ(log, (Log{"host-e", "host-t", "host-c"}));
  EXPECT_TRUE(doc.NoChildren());
}

TEST(TeardownTest, ASubclassedRootDestroysItsSubtree) {
  Log log;
  Logged<KelpElement>* root = new Logged<KelpElement>("host-root", &log);
  root->SetAttribute("x", "y");
  root->LinkEndChild(MixedTree(&log));
  delete root;
  EXPECT_EQ(log, (Log{"host-root", "host-e", "host-t", "host-c"}));
}

// Attributes whose names and values are both empty look like the end of the list to
// a walk with Next(): the teardown must not stop at them. Leaks show under the
// sanitizer build; the element must also be usable again after ClearContents.
TEST(TeardownTest, EveryAttributeGoesAndTheElementStaysUsable) {
  KelpElement element("e");
  for (int i = 0; i < 200; ++i) element.SetAttribute("n" + std::to_string(i), "v");
  element.SetAttribute("", "");
  element.SetAttribute(std::string(40, 'k'), std::string(100, 'v'));  // strings on the heap
  element.LinkEndChild(new KelpText("child"));

  KelpElement replacement("r");
  replacement.SetAttribute("only", "one");
  element = replacement;  // clears attributes and children first
  ASSERT_NE(element.FirstAttribute(), nullptr);
  EXPECT_EQ(element.FirstAttribute(), element.LastAttribute());
  EXPECT_STREQ(element.Attribute("only"), "one");
  EXPECT_EQ(element.Attribute("n0"), nullptr);
  EXPECT_TRUE(element.NoChildren());

  element.SetAttribute("again", "2");
  element.RemoveAttribute("only");
  EXPECT_STREQ(element.FirstAttribute()->Name(), "again");
  EXPECT_EQ(element.FirstAttribute()->Next(), nullptr);
  EXPECT_EQ(element.FirstAttribute()->Previous(), nullptr);
}

}  // namespace
