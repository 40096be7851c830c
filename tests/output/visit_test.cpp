// Accept: the order of the hooks, and how a false result cuts the walk short.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/trees.h"

namespace {

using namespace kelp_test::trees;

// Logs every hook as one word and answers false where it is told to.
class Recorder : public KelpVisitor {
 public:
  std::vector<std::string> log;
  std::set<std::string> refuseEnter;  // element names whose VisitEnter answers false
  std::set<std::string> refuseExit;   // element names whose VisitExit answers false
  std::set<std::string> refuseLeaf;   // values of leaves whose Visit answers false
  // Becomes the result of Accept on a whole document, since that walk ends with this hook.
  bool documentExit = true;

  bool VisitEnter(const KelpDocument&) override {
    log.push_back("+doc");
    return true;
  }
  bool VisitExit(const KelpDocument&) override {
    log.push_back("-doc");
    return documentExit;
  }
  // The attribute names go into the same log entry as the element, so x="1" y="2" on e gives "+e x
  // y". A null first attribute ends the loop at once and leaves just "+e".
  bool VisitEnter(const KelpElement& e, const KelpAttribute* first) override {
    std::string entry = std::string("+") + e.Value();
    for (const KelpAttribute* a = first; a; a = a->Next()) entry += std::string(" ") + a->Name();
    log.push_back(entry);
    // The entry is logged before the answer is looked up, so a refused hook still shows in the
    // log.
    return !refuseEnter.count(e.Value());
  }
  bool VisitExit(const KelpElement& e) override {
    log.push_back(std::string("-") + e.Value());
    return !refuseExit.count(e.Value());
  }
  bool Visit(const KelpText& t) override { return Leaf(t.CDATA() ? "cdata:" : "text:", t); }
  bool Visit(const KelpComment& c) override { return Leaf("comment:", c); }
  bool Visit(const KelpUnknown& u) override { return Leaf("unknown:", u); }
  // A declaration is logged and refused by its version, not by Value as the other leaves are, so
  // refuseLeaf has to hold "1.0" to refuse one.
  bool Visit(const KelpDeclaration& d) override {
    log.push_back(std::string("decl:") + d.Version());
    return !refuseLeaf.count(d.Version());
  }

  // The comma goes in front of each entry but the first. This works because no entry is empty:
  // each starts with a sign or a kind prefix.
  std::string Joined() const {
    std::string s;
    for (const std::string& e : log) s += (s.empty() ? "" : ",") + e;
    return s;
  }

 private:
  bool Leaf(const char* kind, const KelpNode& n) {
    // One side must be a std::string, because two char pointers cannot be added.
    log.push_back(kind + std::string(n.Value()));
    return !refuseLeaf.count(n.Value());
  }
};

// The recorder is not cleared between the two walks, so the expected log holds both of them in a
// row.
TEST(Accept, EmptyDocumentEntersAndExits) {
  KelpDocument doc;
  Recorder r;
  EXPECT_TRUE(doc.Accept(&r));
  r.documentExit = false;
  EXPECT_FALSE(doc.Accept(&r));
  EXPECT_EQ(r.Joined(), "+doc,-doc,+doc,-doc");
}

// An element's exit comes after all of its children, as with text:t before -a, while declarations,
// comments, unknowns and texts give one entry and have no exit.
TEST(Accept, DepthFirstInDocumentOrder) {
  std::unique_ptr<KelpNode> doc(
      Doc({Decl("1.0"), Comment("c"), El("a", {El("b"), Tx("t")}), Unknown("!x"), El("z")}));
  Recorder r;
  EXPECT_TRUE(doc->Accept(&r));
  EXPECT_EQ(r.Joined(), "+doc,decl:1.0,comment:c,+a,+b,-b,text:t,-a,unknown:!x,+z,-z,-doc");
}

TEST(Accept, EnterGetsTheFirstAttribute) {
  std::unique_ptr<KelpNode> e(El("e", {{"x", "1"}, {"y", "2"}}));
  std::unique_ptr<KelpNode> bare(El("f"));
  Recorder r;
  e->Accept(&r);
  bare->Accept(&r);
  EXPECT_EQ(r.Joined(), "+e x y,-e,+f,-f");
}

// Starting at a, the walk must neither climb to the document nor go on to the sibling c, so "doc"
// and "c" are missing from the log.
TEST(Accept, ElementWalksOnlyItsSubtree) {
  std::unique_ptr<KelpNode> doc(Doc({El("a", {El("b", {Cdata("d")})}), El("c")}));
  Recorder r;
  EXPECT_TRUE(doc->FirstChild()->Accept(&r));
  EXPECT_EQ(r.Joined(), "+a,+b,cdata:d,-b,-a");
}

// Accept on a leaf returns the answer of its hook. Each call is a walk of its own, so the false
// for "c" does not keep the later nodes from being visited.
TEST(Accept, LeavesAnswerWithTheirHook) {
  std::unique_ptr<KelpNode> nodes[] = {
      std::unique_ptr<KelpNode>(Tx("t")), std::unique_ptr<KelpNode>(Cdata("c")),
      std::unique_ptr<KelpNode>(Comment("m")), std::unique_ptr<KelpNode>(Unknown("u")),
      std::unique_ptr<KelpNode>(Decl("v"))};
  Recorder r;
  r.refuseLeaf = {"c", "u"};
  std::string results;
  for (const auto& n : nodes) results += n->Accept(&r) ? "T" : "F";
  EXPECT_EQ(results, "TFTFT");
  EXPECT_EQ(r.Joined(), "text:t,cdata:c,comment:m,unknown:u,decl:v");
}

// The three sets are copied into the recorder, so their strings must match the element names and
// text values of the tree that the test builds.
struct CutCase {
  const char* name;
  std::set<std::string> refuseEnter, refuseExit, refuseLeaf;
  bool expectedResult;
  const char* expectedLog;
};

class Cut : public ::testing::TestWithParam<CutCase> {};

// <doc><p><a><x/></a><t1/><t2/><t3/></p><q><y/></q></doc>, with t1..t3 texts.
TEST_P(Cut, SkipsWhatTheFalseResultCovers) {
  const CutCase& c = GetParam();
  std::unique_ptr<KelpNode> doc(
      Doc({El("p", {El("a", {El("x")}), Tx("t1"), Tx("t2"), Tx("t3")}), El("q", {El("y")})}));
  Recorder r;
  r.refuseEnter = c.refuseEnter;
  r.refuseExit = c.refuseExit;
  r.refuseLeaf = c.refuseLeaf;
  EXPECT_EQ(doc->Accept(&r), c.expectedResult);
  EXPECT_EQ(r.Joined(), c.expectedLog);
}

// A false answer drops the later siblings of the node that gave it, and a false enter drops the
// node's children, but the exit of an element already entered still runs and alone decides what
// its parent sees. In ParentExitFalseSkipsItsSiblings, t1 answers false, so t2 and t3 are dropped.
// Then -p is logged and answers false as well, which drops q. The document's exit still runs and
// answers true, so the result is true.
const CutCase kCutCases[] = {
    {"NothingRefused",
     {},
     {},
     {},
     true,
     "+doc,+p,+a,+x,-x,-a,text:t1,text:t2,text:t3,-p,+q,+y,-y,-q,-doc"},
    {"EnterFalseSkipsChildrenNotExit",
     {"a"},
     {},
     {},
     true,
     "+doc,+p,+a,-a,text:t1,text:t2,text:t3,-p,+q,+y,-y,-q,-doc"},
    {"TextFalseSkipsLaterSiblingsOnly",
     {},
     {},
     {"t1"},
     true,
     "+doc,+p,+a,+x,-x,-a,text:t1,-p,+q,+y,-y,-q,-doc"},
    {"ExitFalseSkipsParentsLaterChildren",
     {},
     {"a"},
     {},
     true,
     "+doc,+p,+a,+x,-x,-a,-p,+q,+y,-y,-q,-doc"},
    {"ParentExitFalseSkipsItsSiblings",
     {},
     {"p"},
     {"t1"},
     true,
     "+doc,+p,+a,+x,-x,-a,text:t1,-p,-doc"},
    {"RefusedEnterOnRootLevel", {"p", "q"}, {}, {}, true, "+doc,+p,-p,+q,-q,-doc"},
    {"FalseFromLastChildStaysInside",
     {},
     {"q"},
     {},
     true,
     "+doc,+p,+a,+x,-x,-a,text:t1,text:t2,text:t3,-p,+q,+y,-y,-q,-doc"},
};

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Accept, Cut, ::testing::ValuesIn(kCutCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Accept, ElementResultIsItsExitResult) {
  std::unique_ptr<KelpNode> e(El("e", {Tx("t1"), Tx("t2")}));
  Recorder r;
  r.refuseLeaf = {"t1"};
  EXPECT_TRUE(e->Accept(&r));  // the child's false stays inside
  r.refuseExit = {"e"};
  EXPECT_FALSE(e->Accept(&r));
  // The exit refusal has to go first, or it would make the last result false whatever the refused
  // enter does.
  r.refuseExit.clear();
  r.refuseEnter = {"e"};
  EXPECT_TRUE(e->Accept(&r));
}

// The second walk starts at the element a, which follows the declaration, so the element's own
// path is covered without the document's hooks.
TEST(Accept, DefaultVisitorAlwaysTrue) {
  std::unique_ptr<KelpNode> doc(
      Doc({Decl("1.0"), El("a", {{"k", "v"}}, {Tx("t"), Comment("c"), Unknown("u")})}));
  KelpVisitor v;
  EXPECT_TRUE(doc->Accept(&v));
  EXPECT_TRUE(doc->FirstChild()->NextSibling()->Accept(&v));
}

// Counts hooks; a million nested elements must neither overflow the stack nor skip.
class Counter : public KelpVisitor {
 public:
  long enters = 0, exits = 0, texts = 0;
  // The comma operator counts the call and then yields true, so the walk is never cut short.
  bool VisitEnter(const KelpElement&, const KelpAttribute*) override { return ++enters, true; }
  bool VisitExit(const KelpElement&) override { return ++exits, true; }
  bool Visit(const KelpText&) override { return ++texts, true; }
};

TEST(Accept, MillionLevelsDeep) {
  const long kDepth = 1000000;
  KelpDocument doc;
  KelpNode* node = &doc;
  // LinkEndChild returns the node it linked, so each pass goes one level deeper. After the loop,
  // node is the innermost element and takes the text.
  for (long i = 0; i < kDepth; ++i) node = node->LinkEndChild(new KelpElement("a"));
  node->LinkEndChild(new KelpText("x"));

  Counter counter;
  EXPECT_TRUE(doc.Accept(&counter));
  EXPECT_EQ(counter.enters, kDepth);
  EXPECT_EQ(counter.exits, kDepth);
  EXPECT_EQ(counter.texts, 1);

  std::string compact;
  compact << doc;
  // Each level writes "<a>" and "</a>", seven bytes, and the text adds one, which makes 7000001.
  // The check is fatal because the lookups below count back from the end, and on a string shorter
  // than eight bytes that position would wrap around.
  ASSERT_EQ(compact.size(), static_cast<size_t>(kDepth * 7 + 1));
  EXPECT_EQ(compact.compare(0, 6, "<a><a>"), 0);
  EXPECT_NE(compact.find("<a>x</a>"), std::string::npos);
  EXPECT_EQ(compact.compare(compact.size() - 8, 8, "</a></a>"), 0);
}

}  // namespace
