// Chained navigation through handles: each step finds the right child, and any step
// that finds nothing, or starts from nothing, gives a handle that wraps null.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

// p holds, in order: the text "t", element a, the comment "a", element b, element a and
// the unknown markup "u".
class HandleTest : public ::testing::Test {
 protected:
  // The fixture has no delete of its own: parent goes straight into doc in the constructor body,
  // and the six nodes below go into parent.
  HandleTest() : parent(new KelpElement("p")) {
    doc.LinkEndChild(parent);
    // A braced list is evaluated from left to right, so the nodes are linked in the order written
    // and children[i] is the child at position i of p. The expected indexes in kSteps rely on
    // this.
    children = {
        parent->LinkEndChild(new KelpText("t")),    parent->LinkEndChild(new KelpElement("a")),
        parent->LinkEndChild(new KelpComment("a")), parent->LinkEndChild(new KelpElement("b")),
        parent->LinkEndChild(new KelpElement("a")), parent->LinkEndChild(new KelpUnknown()),
    };
    // Gives the unknown node a value that a search by name could match, so the row asking
    // ChildElement for "u" fails because of the node's kind and not for want of the name.
    children[5]->SetValue("u");
  }

  KelpDocument doc;
  KelpElement* parent;
  // Results are compared by address, since the nodes at 1, 2 and 4 all have the value "a".
  std::vector<KelpNode*> children;
};

struct StepCase {
  const char* name;
  // Takes the starting handle as an argument, so the same row can run from p and from null.
  std::function<KelpHandle(const KelpHandle&)> step;
  int child;  // index among p's children of the node found; -1 for none
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because HandleTest already derives from Test; TestWithParam would bring
// in a second Test base.
class HandleStep : public HandleTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(HandleStep, FindsTheChild) {
  const StepCase& c = GetParam();
  KelpNode* found = c.step(KelpHandle(parent)).ToNode();
  // The sign is tested before indexing, so -1 never reaches the vector.
  EXPECT_EQ(found, c.child < 0 ? nullptr : children[c.child]);
}

// Here the row's child index is ignored: even a step that finds a node from p must give null.
TEST_P(HandleStep, GivesNullFromNull) {
  EXPECT_EQ(GetParam().step(KelpHandle(0)).ToNode(), nullptr);
}

// Indexes count from 0 among the matches. Child("a", n) counts nodes of any kind, at 1, 2 and 4,
// so n = 2 gives 4; ChildElement("a", n) leaves out the comment at 2, so n = 1 already gives 4.
const StepCase kSteps[] = {
    {"FirstChild", [](const KelpHandle& h) { return h.FirstChild(); }, 0},
    {"FirstChildNamed", [](const KelpHandle& h) { return h.FirstChild("a"); }, 1},
    {"FirstChildNamedMissing", [](const KelpHandle& h) { return h.FirstChild("z"); }, -1},
    {"FirstChildElement", [](const KelpHandle& h) { return h.FirstChildElement(); }, 1},
    {"FirstChildElementNamed", [](const KelpHandle& h) { return h.FirstChildElement("b"); }, 3},
    {"FirstChildElementSkipsText", [](const KelpHandle& h) { return h.FirstChildElement("t"); },
     -1},
    {"ChildFirst", [](const KelpHandle& h) { return h.Child(0); }, 0},
    {"ChildLast", [](const KelpHandle& h) { return h.Child(5); }, 5},
    {"ChildPastTheEnd", [](const KelpHandle& h) { return h.Child(6); }, -1},
    {"ChildNegativeIsFirst", [](const KelpHandle& h) { return h.Child(-3); }, 0},
    {"ChildNamedCountsComments", [](const KelpHandle& h) { return h.Child("a", 1); }, 2},
    {"ChildNamedThird", [](const KelpHandle& h) { return h.Child("a", 2); }, 4},
    {"ChildNamedPastTheEnd", [](const KelpHandle& h) { return h.Child("a", 3); }, -1},
    {"ChildNamedOnlyOne", [](const KelpHandle& h) { return h.Child("b", 1); }, -1},
    {"ChildElementFirst", [](const KelpHandle& h) { return h.ChildElement(0); }, 1},
    {"ChildElementSkipsOtherKinds", [](const KelpHandle& h) { return h.ChildElement(1); }, 3},
    {"ChildElementLast", [](const KelpHandle& h) { return h.ChildElement(2); }, 4},
    {"ChildElementPastTheEnd", [](const KelpHandle& h) { return h.ChildElement(3); }, -1},
    {"ChildElementNegativeIsFirst", [](const KelpHandle& h) { return h.ChildElement(-1); }, 1},
    {"ChildElementNamedSkipsComment", [](const KelpHandle& h) { return h.ChildElement("a", 1); },
     4},
    {"ChildElementNamedPastTheEnd", [](const KelpHandle& h) { return h.ChildElement("a", 2); }, -1},
    {"ChildElementNamedMissing", [](const KelpHandle& h) { return h.ChildElement("u", 0); }, -1},
    {"StepFromALeafFindsNothing", [](const KelpHandle& h) { return h.Child(0).FirstChild(); }, -1},
};

// Row names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Handles, HandleStep, ::testing::ValuesIn(kSteps),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(HandleTest, LongChainEndsInNullWithoutTestsOnTheWay) {
  KelpHandle root(&doc);
  EXPECT_EQ(root.FirstChildElement("p").ChildElement("b", 0).ToElement(), children[3]);
  // There is one b, so index 1 already gives null, and the two steps after it must carry that null
  // through.
  EXPECT_EQ(root.FirstChildElement("p").ChildElement("b", 1).FirstChild().Child("x", 2).ToNode(),
            nullptr);
  EXPECT_EQ(root.FirstChild("missing").FirstChildElement().ChildElement(0).ToElement(), nullptr);
}

// A conversion to a kind the node does not have gives null, so callers can use it as a test of
// kind.
TEST_F(HandleTest, ConvertsToTheNodesKindOnly) {
  KelpHandle text(children[0]);
  KelpHandle element(children[1]);
  KelpHandle unknown(children[5]);
  EXPECT_EQ(text.ToText(), children[0]);
  EXPECT_EQ(text.ToElement(), nullptr);
  EXPECT_EQ(element.ToElement(), children[1]);
  EXPECT_EQ(element.ToText(), nullptr);
  EXPECT_EQ(element.ToUnknown(), nullptr);
  EXPECT_EQ(unknown.ToUnknown(), children[5]);
  KelpHandle none(0);
  EXPECT_EQ(none.ToNode(), nullptr);
  EXPECT_EQ(none.ToElement(), nullptr);
  EXPECT_EQ(none.ToText(), nullptr);
  EXPECT_EQ(none.ToUnknown(), nullptr);
}

}  // namespace
