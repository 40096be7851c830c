// Child lists: linking, copying in, replacing, removing and destroying children, and
// the refusal of a document anywhere below the root.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/run_on.h"

namespace {

// A comment that logs its own destruction, to see which nodes die and in what order.
class Tracked : public KelpComment {
 public:
  // The base is built without a value, so the name is set here and read back when the node dies.
  // The log is only borrowed: it must outlive the node, which is why the tests declare it before
  // the parent that owns the node.
  Tracked(const char* name, std::vector<std::string>* log) : log_(log) { SetValue(name); }
  // The base part is still whole while this body runs, so Value() can be read here.
  ~Tracked() override { log_->push_back(Value()); }

 private:
  std::vector<std::string>* log_;
};

// Values of the children, first to last, checked against the links both ways.
std::string Children(const KelpNode& parent) {
  std::string forward, backward;
  // The node visited before c, null at the first step, so the first child must have no previous
  // sibling. After the loop it is the last node reached, which LastChild() must equal; for a
  // parent without children both are null.
  const KelpNode* last = 0;
  for (const KelpNode* c = parent.FirstChild(); c; c = c->NextSibling()) {
    EXPECT_EQ(c->Parent(), &parent) << c->Value();
    EXPECT_EQ(c->PreviousSibling(), last) << c->Value();
    forward += std::string(forward.empty() ? "" : ",") + c->Value();
    last = c;
  }
  EXPECT_EQ(parent.LastChild(), last);
  // The backward walk puts each value in front of what it has, so it gives the same text as the
  // forward one if both chains agree: for a, b, c it grows as "c", "b,c", "a,b,c". A node missing
  // from one chain only makes the strings differ.
  for (const KelpNode* c = parent.LastChild(); c; c = c->PreviousSibling())
    backward = std::string(c->Value()) + (backward.empty() ? "" : ",") + backward;
  EXPECT_EQ(forward, backward);
  return forward;
}

// A parent element with the children a, b, c inside a document.
class ThreeChildren : public ::testing::Test {
 protected:
  // The document owns the parent and the parent owns a, b and c, so the fixture frees nothing
  // itself. Once a test has a child replaced or removed, the pointer to it here dangles and must
  // not be used again.
  void SetUp() override {
    parent = new KelpElement("p");
    doc.LinkEndChild(parent);
    a = parent->LinkEndChild(new KelpElement("a"));
    b = parent->LinkEndChild(new KelpElement("b"));
    c = parent->LinkEndChild(new KelpElement("c"));
  }

  KelpDocument doc;
  KelpNode* parent = 0;
  KelpNode* a = 0;
  KelpNode* b = 0;
  KelpNode* c = 0;
  // Stands in no tree and is handed to the insert and replace calls, which copy it; a test can
  // therefore change its value and use it again.
  KelpElement model{"m"};
};

TEST(NodeTest, NewNodeHasNoLinksNoPositionAndNoUserData) {
  KelpComment node;
  EXPECT_EQ(node.Parent(), nullptr);
  EXPECT_EQ(node.FirstChild(), nullptr);
  EXPECT_EQ(node.LastChild(), nullptr);
  EXPECT_EQ(node.PreviousSibling(), nullptr);
  EXPECT_EQ(node.NextSibling(), nullptr);
  EXPECT_TRUE(node.NoChildren());
  EXPECT_STREQ(node.Value(), "");
  EXPECT_EQ(node.Row(), 0);
  EXPECT_EQ(node.Column(), 0);
  EXPECT_EQ(node.GetUserData(), nullptr);
  EXPECT_EQ(node.Type(), KelpNode::COMMENT);
}

TEST(NodeTest, LinkEndChildAppendsTheNodeItself) {
  KelpElement parent("p");
  KelpNode* first = new KelpElement("a");
  // The return value is the pointer passed in, not a copy. The parent owns the node from here on.
  EXPECT_EQ(parent.LinkEndChild(first), first);
  EXPECT_EQ(parent.FirstChild(), first);
  EXPECT_EQ(parent.LastChild(), first);
  EXPECT_EQ(first->Parent(), &parent);

  KelpNode* second = new KelpText("t");
  EXPECT_EQ(parent.LinkEndChild(second), second);
  EXPECT_EQ(parent.FirstChild(), first);
  EXPECT_EQ(first->NextSibling(), second);
  EXPECT_EQ(Children(parent), "a,t");
}

// Linking a node that is already a child of this node again moves it to the end; left
// in place it would be linked twice, losing its siblings or looping on itself.
struct RelinkCase {
  const char* name;
  // Used as an index into the array of the fixture's nodes, since a static table cannot hold
  // pointers made anew by SetUp for each test.
  int which;  // 0 = a, 1 = b, 2 = c
  const char* order;
};

// The last row names the child that already stands at the end, where taking it out and appending
// it again must leave the order as it was.
const RelinkCase kRelinkCases[] = {
    {"First", 0, "b,c,a"},
    {"Middle", 1, "a,c,b"},
    {"Last", 2, "a,b,c"},
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RelinkChild : public ThreeChildren, public ::testing::WithParamInterface<RelinkCase> {};

TEST_P(RelinkChild, MovesTheChildToTheEnd) {
  KelpNode* nodes[] = {a, b, c};
  KelpNode* node = nodes[GetParam().which];
  EXPECT_EQ(parent->LinkEndChild(node), node);
  EXPECT_EQ(Children(*parent), GetParam().order);
  EXPECT_EQ(parent->LastChild(), node);
  EXPECT_EQ(node->NextSibling(), nullptr);
  EXPECT_FALSE(doc.Error());
}

// The row's name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(NodeTest, RelinkChild, ::testing::ValuesIn(kRelinkCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(NodeTest, RelinkingTheOnlyChildKeepsIt) {
  KelpElement parent("p");
  KelpNode* only = parent.LinkEndChild(new KelpElement("only"));
  // Here the node is both first and last child, so taking it out empties the list for a moment
  // before it is appended again.
  EXPECT_EQ(parent.LinkEndChild(only), only);
  EXPECT_EQ(Children(parent), "only");
}

// The subtree below `node` as values with parentheses around each node's children,
// every level's links checked both ways.
std::string Tree(const KelpNode& node) {
  // Calls itself for each child and joins the results with commas. A node without children gives
  // its bare value, so mid with leaf and other below it, and note below leaf, reads
  // "mid(leaf(note),other)".
  std::string out = node.Value();
  if (node.NoChildren()) return out;
  // Called only for its checks of the links at this level; the string it returns is not needed.
  Children(node);
  out += "(";
  for (const KelpNode* c = node.FirstChild(); c; c = c->NextSibling())
    out += (c == node.FirstChild() ? "" : ",") + Tree(*c);
  return out + ")";
}

// A document doc > root > (mid > (leaf, other), side) with a comment as the leaf's child,
// so that every node has a name to be found by.
class SmallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The document's value opens every string that Tree(doc) gives, so it is set to a known word.
    doc.SetValue("doc");
    root = doc.LinkEndChild(new KelpElement("root"));
    mid = root->LinkEndChild(new KelpElement("mid"));
    leaf = mid->LinkEndChild(new KelpElement("leaf"));
    leaf->LinkEndChild(new KelpComment("note"));
    mid->LinkEndChild(new KelpElement("other"));
    side = root->LinkEndChild(new KelpElement("side"));
  }
  // Turns the names in the case tables into this test's nodes. "note" is looked up as the leaf's
  // first child at the time of the call, so both names of a case are resolved before anything is
  // linked. A name not listed, "other" among them, gives null, which the tests would dereference.
  KelpNode* Named(const std::string& name) {
    if (name == "doc") return &doc;
    if (name == "root") return root;
    if (name == "mid") return mid;
    if (name == "leaf") return leaf;
    if (name == "note") return leaf->FirstChild();
    if (name == "side") return side;
    return 0;
  }

  KelpDocument doc;
  KelpNode* root = 0;
  KelpNode* mid = 0;
  KelpNode* leaf = 0;
  KelpNode* side = 0;
  // The tree as SetUp leaves it, in the form Tree() writes; a refused link must still give exactly
  // this string.
  const std::string kWhole = "doc(root(mid(leaf(note),other),side))";
};

// Linking a node under itself or under one of its descendants would make a cycle: every
// walk would loop, and the destructor free nodes twice. Such a link is refused before
// anything else is looked at, the document rule included (a document is an ancestor of
// every node in it): null, nothing destroyed, nothing recorded.
struct CycleCase {
  const char* name;
  const char* linkUnder;
  const char* linked;
};

const CycleCase kCycleCases[] = {
    {"Itself", "mid", "mid"},
    {"ALeafItself", "note", "note"},
    {"ItsParent", "mid", "root"},
    {"ItsGrandparent", "leaf", "root"},
    {"ItsDocumentFromDeepDown", "note", "doc"},
    {"ItsDocumentFromTheRoot", "root", "doc"},
    {"TheDocumentItself", "doc", "doc"},
};

class LinkMakingACycle : public SmallTree, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(LinkMakingACycle, IsRefusedAndChangesNothing) {
  KelpNode* under = Named(GetParam().linkUnder);
  KelpNode* linked = Named(GetParam().linked);
  // A refusal here leaves the linked node alive, unlike the refusal of a document that would make
  // no cycle, which destroys it. The walk over the whole tree that follows relies on that.
  EXPECT_EQ(under->LinkEndChild(linked), nullptr);
  EXPECT_EQ(Tree(doc), kWhole);
  EXPECT_FALSE(doc.Error());
  // Where the linked node is the document, both the cycle rule and the document rule apply. No
  // recorded error shows that the cycle rule answered first.
  EXPECT_EQ(doc.ErrorId(), KELP_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(NodeTest, LinkMakingACycle, ::testing::ValuesIn(kCycleCases),
                         [](const auto& row) { return std::string(row.param.name); });

// With no children and no parent there is no chain to follow, so the node itself must be compared
// too. Both objects are on the stack, and a refusal that destroyed them would free memory that was
// never allocated.
TEST(NodeTest, LinkingANodeWithoutChildrenUnderItselfIsRefused) {
  KelpDocument alone;
  EXPECT_EQ(alone.LinkEndChild(&alone), nullptr);
  KelpComment comment("c");
  EXPECT_EQ(comment.LinkEndChild(&comment), nullptr);
  EXPECT_TRUE(comment.NoChildren());
  EXPECT_EQ(comment.Parent(), nullptr);
}

// A node that still has another parent is taken out of that parent's children first,
// with its whole subtree, as a child linked again here moves to the end.
struct MoveCase {
  const char* name;
  const char* linkUnder;
  const char* linked;
  const char* after;
};

// The last column is the whole tree afterwards. Moving leaf under root is allowed although root is
// above it already: only a node that would end up below itself makes a cycle. There leaf leaves
// mid with its note and lands behind side, giving "root(mid(other),side,leaf(note))".
const MoveCase kMoveCases[] = {
    {"LeafToAnUncle", "side", "note", "doc(root(mid(leaf,other),side(note)))"},
    {"SubtreeToAnUncle", "side", "leaf", "doc(root(mid(other),side(leaf(note))))"},
    {"SubtreeUpToItsGrandparent", "root", "leaf", "doc(root(mid(other),side,leaf(note)))"},
    {"UncleDownIntoASubtree", "leaf", "side", "doc(root(mid(leaf(note,side),other)))"},
    {"OnlyChildLeavesAnEmptyParent", "mid", "note", "doc(root(mid(leaf,other,note),side))"},
};

class LinkMovingANode : public SmallTree, public ::testing::WithParamInterface<MoveCase> {};

// The return value, the new parent and the last position show the arrival; the tree string shows
// that the old parent let go of the node and that its subtree came along.
TEST_P(LinkMovingANode, TakesItOutOfItsOldParentFirst) {
  KelpNode* under = Named(GetParam().linkUnder);
  KelpNode* linked = Named(GetParam().linked);
  EXPECT_EQ(under->LinkEndChild(linked), linked);
  EXPECT_EQ(linked->Parent(), under);
  EXPECT_EQ(under->LastChild(), linked);
  EXPECT_EQ(Tree(doc), GetParam().after);
  EXPECT_FALSE(doc.Error());
}

INSTANTIATE_TEST_SUITE_P(NodeTest, LinkMovingANode, ::testing::ValuesIn(kMoveCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SmallTree, LinkMovesANodeIntoAnotherDocumentOrOutOfAnyDocument) {
  KelpDocument other;
  other.SetValue("other");
  KelpNode* there = other.LinkEndChild(new KelpElement("there"));
  // Ownership moves with the node: other now destroys mid and all below it, and doc no longer
  // does. If doc kept a link to it, the subtree would be freed twice when both documents go out of
  // scope.
  EXPECT_EQ(there->LinkEndChild(mid), mid);
  EXPECT_EQ(mid->GetDocument(), &other);
  EXPECT_EQ(Tree(doc), "doc(root(side))");
  EXPECT_EQ(Tree(other), "other(there(mid(leaf(note),other)))");

  KelpElement detached("detached");
  EXPECT_EQ(detached.LinkEndChild(side), side);
  // GetDocument() follows the parents, and the chain from side now ends at an element, so it finds
  // no document.
  EXPECT_EQ(side->GetDocument(), nullptr);
  EXPECT_EQ(Tree(doc), "doc(root)");
  EXPECT_EQ(Tree(detached), "detached(side)");
  EXPECT_FALSE(doc.Error());
  EXPECT_FALSE(other.Error());
}

TEST(NodeTest, DestroyingANodeDestroysItsChildrenFirstToLast) {
  std::vector<std::string> log;
  {
    // The inner block ends the parent's life before the log is read. The parent's first child is a
    // plain element that logs nothing, so "x" in front shows that its whole subtree went before y
    // and z.
    KelpElement parent("p");
    KelpNode* inner = parent.LinkEndChild(new KelpElement("inner"));
    inner->LinkEndChild(new Tracked("x", &log));
    parent.LinkEndChild(new Tracked("y", &log));
    parent.LinkEndChild(new Tracked("z", &log));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"x", "y", "z"}));
}

TEST(NodeTest, ClearDestroysEveryChild) {
  std::vector<std::string> log;
  KelpElement parent("p");
  // Called first on an empty list, which it must leave empty.
  parent.Clear();  // nothing to do on a node without children
  EXPECT_TRUE(parent.NoChildren());
  parent.LinkEndChild(new Tracked("x", &log));
  parent.LinkEndChild(new Tracked("y", &log));
  parent.Clear();
  EXPECT_EQ(log, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(parent.FirstChild(), nullptr);
  EXPECT_EQ(parent.LastChild(), nullptr);
}

TEST(NodeTest, InsertEndChildAppendsAClone) {
  KelpElement parent("p");
  KelpElement original("a");
  original.SetAttribute("k", "v");
  // The original is passed by reference and copied with its attributes, so it may live on the
  // stack and stays without a parent. The copy belongs to the parent.
  KelpNode* copy = parent.InsertEndChild(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &original);
  EXPECT_EQ(original.Parent(), nullptr);
  EXPECT_EQ(copy->Parent(), &parent);
  ASSERT_NE(copy->ToElement(), nullptr);
  EXPECT_STREQ(copy->ToElement()->Attribute("k"), "v");
  EXPECT_EQ(Children(parent), "a");
}

// One model serves for four inserts, its value changed in between; the clones made earlier keep
// theirs. The first and last inserts also have to move the parent's first and last child pointers,
// while the two in the middle touch only sibling links.
TEST_F(ThreeChildren, InsertBeforeAndAfterPutTheCloneInPlace) {
  model.SetValue("0");
  KelpNode* front = parent->InsertBeforeChild(a, model);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(parent->FirstChild(), front);
  model.SetValue("ab");
  EXPECT_NE(parent->InsertBeforeChild(b, model), nullptr);
  model.SetValue("bc");
  EXPECT_NE(parent->InsertAfterChild(b, model), nullptr);
  model.SetValue("9");
  KelpNode* back = parent->InsertAfterChild(c, model);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(parent->LastChild(), back);
  EXPECT_EQ(Children(*parent), "0,a,ab,b,bc,c,9");
  EXPECT_EQ(model.Parent(), nullptr);
}

TEST_F(ThreeChildren, InsertAtAPositionThatIsNoChildFailsSilently) {
  KelpElement stranger("s");
  KelpDocument other;
  // A null position is refused; it does not mean the front or the end of the list.
  EXPECT_EQ(parent->InsertBeforeChild(0, model), nullptr);
  EXPECT_EQ(parent->InsertAfterChild(0, model), nullptr);
  EXPECT_EQ(parent->InsertBeforeChild(&stranger, model), nullptr);
  EXPECT_EQ(parent->InsertAfterChild(&stranger, model), nullptr);
  // The position is looked at before the model, so a document model records nothing.
  EXPECT_EQ(parent->InsertBeforeChild(0, other), nullptr);
  EXPECT_EQ(parent->InsertAfterChild(&stranger, other), nullptr);
  EXPECT_FALSE(doc.Error());
  EXPECT_EQ(Children(*parent), "a,b,c");
}

TEST_F(ThreeChildren, ReplaceChildPutsACloneInPlaceAndDestroysTheOld) {
  std::vector<std::string> log;
  // b is a plain element and logs nothing when it dies, so a tracked child stands in for it: its
  // entry shows that b's subtree was destroyed.
  b->LinkEndChild(new Tracked("inside-b", &log));
  model.SetValue("B");
  KelpNode* replacement = parent->ReplaceChild(b, model);
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"inside-b"});
  EXPECT_EQ(Children(*parent), "a,B,c");
  model.SetValue("A");
  // Replacing the first and then the last child checks that the parent's end pointers follow the
  // clones, which the replacement of b in the middle did not touch.
  EXPECT_NE(parent->ReplaceChild(a, model), nullptr);
  model.SetValue("C");
  EXPECT_NE(parent->ReplaceChild(c, model), nullptr);
  EXPECT_EQ(Children(*parent), "A,B,C");
}

TEST(NodeTest, ReplaceTheOnlyChild) {
  KelpElement parent("p");
  KelpNode* only = parent.LinkEndChild(new KelpElement("old"));
  // The model is a temporary that is gone at the end of this statement, so the node left in the
  // tree must be a copy of it. It also shows that the kind may change, here from element to
  // comment.
  KelpNode* replacement = parent.ReplaceChild(only, KelpComment("new"));
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(parent.FirstChild(), replacement);
  EXPECT_EQ(parent.LastChild(), replacement);
  EXPECT_EQ(Children(parent), "new");
}

TEST_F(ThreeChildren, ReplaceChildWithItselfOrWithPartOfItsSubtree) {
  b->LinkEndChild(new KelpElement("b1"))->LinkEndChild(new KelpText("deep"));
  // The model is the node being replaced, so it has to be cloned before the old one is destroyed;
  // the other order would copy from freed memory. b is dead after this call and only the returned
  // node may be used.
  KelpNode* same = parent->ReplaceChild(b, *b);
  ASSERT_NE(same, nullptr);
  EXPECT_STREQ(same->FirstChild()->FirstChild()->Value(), "deep");
  // Now the model lies inside the node being replaced. The clone of b1, with its text, takes the
  // place of the node that held it, so "a,b,c" becomes "a,b1,c".
  KelpNode* lifted = parent->ReplaceChild(same, *same->FirstChild());
  ASSERT_NE(lifted, nullptr);
  EXPECT_EQ(Children(*parent), "a,b1,c");
  EXPECT_STREQ(lifted->FirstChild()->Value(), "deep");
}

TEST_F(ThreeChildren, ReplaceChildOfAStrangerFailsSilently) {
  KelpElement stranger("s");
  EXPECT_EQ(parent->ReplaceChild(&stranger, model), nullptr);
  EXPECT_FALSE(doc.Error());
  EXPECT_EQ(Children(*parent), "a,b,c");
}

TEST_F(ThreeChildren, RemoveChildUnlinksAndDestroys) {
  // The middle, the first and the only remaining child are removed in turn, so each way of mending
  // the list is used, down to an empty one. Each pointer is dead after its call.
  EXPECT_TRUE(parent->RemoveChild(b));
  EXPECT_EQ(Children(*parent), "a,c");
  EXPECT_TRUE(parent->RemoveChild(a));
  EXPECT_EQ(Children(*parent), "c");
  EXPECT_TRUE(parent->RemoveChild(c));
  EXPECT_EQ(parent->FirstChild(), nullptr);
  EXPECT_EQ(parent->LastChild(), nullptr);
}

TEST_F(ThreeChildren, RemoveChildOfAStrangerChangesNeitherTree) {
  KelpElement other("o");
  KelpNode* foreign = other.LinkEndChild(new KelpElement("f"));
  // Starts as the opposite of what is expected, so that false afterwards can only have come from
  // the call.
  bool removed = true;
  KELP_MISUSE(removed = parent->RemoveChild(foreign), "0");
  EXPECT_FALSE(removed);
  EXPECT_EQ(Children(*parent), "a,b,c");
  EXPECT_EQ(Children(other), "f");
}

TEST(NodeTest, GetDocumentWalksUpToTheDocument) {
  KelpDocument doc;
  EXPECT_EQ(doc.GetDocument(), &doc);
  // LinkEndChild returns the node it linked, so the second call adds b below a and not beside it.
  KelpNode* deep = doc.LinkEndChild(new KelpElement("a"))->LinkEndChild(new KelpElement("b"));
  EXPECT_EQ(deep->GetDocument(), &doc);
  const KelpNode& constDeep = *deep;
  EXPECT_EQ(constDeep.GetDocument(), &doc);
  KelpElement detached("d");
  KelpNode* under = detached.LinkEndChild(new KelpText("t"));
  // The topmost node is an element, so the walk ends without a document and gives null.
  EXPECT_EQ(under->GetDocument(), nullptr);
}

// KELP_ERROR_DOCUMENT_NOT_AT_ROOT: a document may only stand at the root.
class DocumentBelowRoot : public ::testing::Test {
 protected:
  void SetUp() override { inDoc = doc.LinkEndChild(new KelpElement("root")); }
  // Checks the error the refusal leaves on doc. Row and column are 0 because the error comes from
  // a call and not from a place in parsed text.
  void ExpectRefusedOnce() {
    EXPECT_TRUE(doc.Error());
    EXPECT_EQ(doc.ErrorId(), KELP_ERROR_DOCUMENT_NOT_AT_ROOT);
    EXPECT_STREQ(doc.ErrorDesc(),
                 "Error when KelpDocument added to document, because KelpDocument can only be at "
                 "the root.");
    EXPECT_EQ(doc.ErrorRow(), 0);
    EXPECT_EQ(doc.ErrorCol(), 0);
  }

  KelpDocument doc;
  KelpNode* inDoc = 0;
  // A document used as the model for the insert and replace calls, which take it by reference and
  // leave it alive, so one object serves for several calls.
  KelpDocument model;
};

TEST_F(DocumentBelowRoot, LinkEndChildDestroysTheDocumentAndRecords) {
  // Starts non-null in the tests of this fixture, so that null afterwards shows that the call
  // returned it.
  KelpNode* result = inDoc;
  // A new document is its own GetDocument(), which is neither null nor the document of inDoc, so
  // the asserted condition is false. The call takes ownership even when it refuses: it destroys
  // the document, and the test must not delete it.
  KELP_MISUSE(result = inDoc->LinkEndChild(new KelpDocument("nested")),
              "node->GetDocument() == 0 || node->GetDocument() == this->GetDocument()");
  EXPECT_EQ(result, nullptr);
  ExpectRefusedOnce();
  EXPECT_TRUE(inDoc->NoChildren());
}

TEST_F(DocumentBelowRoot, LinkEndChildOnTheDocumentItselfRecords) {
  KelpNode* result = inDoc;
  // A document as the target is no exception: it refuses another document among its own children
  // and records the error on itself.
  KELP_MISUSE(result = doc.LinkEndChild(new KelpDocument),
              "node->GetDocument() == 0 || node->GetDocument() == this->GetDocument()");
  EXPECT_EQ(result, nullptr);
  ExpectRefusedOnce();
  EXPECT_EQ(Children(doc), "root");
}

TEST_F(DocumentBelowRoot, LinkEndChildOutsideAnyDocumentRecordsNothing) {
  KelpElement detached("d");
  KelpNode* result = inDoc;
  // The node is refused and destroyed as before, but detached has no document above it, so there
  // is nowhere to record the error.
  KELP_MISUSE(result = detached.LinkEndChild(new KelpDocument),
              "node->GetDocument() == 0 || node->GetDocument() == this->GetDocument()");
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(detached.NoChildren());
  EXPECT_FALSE(doc.Error());
}

TEST_F(DocumentBelowRoot, InsertOperationsRefuseADocumentModel) {
  KelpNode* child = inDoc->LinkEndChild(new KelpElement("c"));
  EXPECT_EQ(inDoc->InsertEndChild(model), nullptr);
  ExpectRefusedOnce();
  // A recorded error is not replaced by a later one, so without clearing it the next check would
  // pass on the old error even if the next call recorded nothing.
  doc.ClearError();
  EXPECT_EQ(inDoc->InsertBeforeChild(child, model), nullptr);
  ExpectRefusedOnce();
  doc.ClearError();
  EXPECT_EQ(inDoc->InsertAfterChild(child, model), nullptr);
  ExpectRefusedOnce();
  EXPECT_EQ(Children(*inDoc), "c");
}

TEST_F(DocumentBelowRoot, InsertOutsideAnyDocumentRecordsNothing) {
  KelpElement detached("d");
  EXPECT_EQ(detached.InsertEndChild(model), nullptr);
  EXPECT_TRUE(detached.NoChildren());
  EXPECT_FALSE(doc.Error());
}

TEST_F(DocumentBelowRoot, AnEarlierErrorStays) {
  // Puts an unrelated error in place first. The insert still fails with null, but the id and text
  // that were there remain.
  doc.SetError(KELP_ERROR_READING_END_TAG, 0, 0, KELP_ENCODING_UNKNOWN);
  EXPECT_EQ(inDoc->InsertEndChild(model), nullptr);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_READING_END_TAG);
  EXPECT_STREQ(doc.ErrorDesc(), "Error reading end tag.");
}

TEST_F(DocumentBelowRoot, ReplaceChildPutsADocumentInPlaceThatCopiesLeaveOut) {
  inDoc->LinkEndChild(new KelpElement("a"));
  KelpNode* x = inDoc->LinkEndChild(new KelpElement("x"));
  inDoc->LinkEndChild(new KelpElement("b"));
  model.SetValue("nested");
  // Unlike the link and insert calls, ReplaceChild accepts a document here and records nothing.
  // The tests below use it to get a document beneath the root.
  KelpNode* nested = inDoc->ReplaceChild(x, model);
  ASSERT_NE(nested, nullptr);
  EXPECT_NE(nested->ToDocument(), nullptr);
  EXPECT_EQ(Children(*inDoc), "a,nested,b");
  EXPECT_FALSE(doc.Error());

  // The clone of the element is detached while its children are copied: no error.
  KelpNode* copy = 0;
  KELP_MISUSE(copy = inDoc->Clone(),
              "node->GetDocument() == 0 || node->GetDocument() == this->GetDocument()");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Children(*copy), "a,b");
  // A clone has no parent, so the test owns it.
  delete copy;
  EXPECT_FALSE(doc.Error());
}

// Linking a document that ReplaceChild put below the root again refuses and destroys it
// like any other document, after taking it out of the list.
TEST_F(DocumentBelowRoot, RelinkingANestedDocumentTakesItOutFirst) {
  KelpNode* x = inDoc->LinkEndChild(new KelpElement("x"));
  inDoc->LinkEndChild(new KelpElement("b"));
  model.SetValue("nested");
  KelpNode* nested = inDoc->ReplaceChild(x, model);
  ASSERT_NE(nested, nullptr);
  KelpNode* result = inDoc;
  // The document is destroyed by the refusal, so nested must not be used afterwards. Taking it out
  // of the list first is what keeps inDoc from holding a link to freed memory; only b remains.
  KELP_MISUSE(result = inDoc->LinkEndChild(nested),
              "node->GetDocument() == 0 || node->GetDocument() == this->GetDocument()");
  EXPECT_EQ(result, nullptr);
  ExpectRefusedOnce();
  EXPECT_EQ(Children(*inDoc), "b");
}

TEST(NodeTest, CopyingADocumentWithANestedDocumentRecordsOnTheCopy) {
  KelpDocument source;
  KelpNode* x = source.LinkEndChild(new KelpElement("x"));
  source.LinkEndChild(new KelpElement("y"));
  // The nested document is a direct child of source, so its copy is linked straight into the new
  // document. That one is a document itself and can record the error, while source stays without
  // one.
  source.ReplaceChild(x, KelpDocument("nested"));
  EXPECT_FALSE(source.Error());
  // Held by pointer so that the object made inside the macro's argument can still be examined and
  // deleted after it.
  KelpDocument* copy = 0;
  KELP_MISUSE(copy = new KelpDocument(source),
              "node->GetDocument() == 0 || node->GetDocument() == this->GetDocument()");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Children(*copy), "y");
  EXPECT_TRUE(copy->Error());
  EXPECT_STREQ(copy->ErrorDesc(),
               "Error when KelpDocument added to document, because KelpDocument can only be at "
               "the root.");
  delete copy;
}

// A document nested deeper down is left out inside the copy of its parent element,
// which is not yet in any document while its children are copied: nothing records.
TEST(NodeTest, CopyingADocumentWithADeeperNestedDocumentRecordsNothing) {
  KelpDocument source;
  KelpNode* root = source.LinkEndChild(new KelpElement("root"));
  root->LinkEndChild(new KelpElement("a"));
  KelpNode* x = root->LinkEndChild(new KelpElement("x"));
  root->LinkEndChild(new KelpElement("b"));
  root->ReplaceChild(x, KelpDocument("nested"));

  KelpDocument copy(source);
  ASSERT_NE(copy.FirstChild(), nullptr);
  EXPECT_EQ(Children(*copy.FirstChild()), "a,b");
  EXPECT_FALSE(copy.Error());

  // Assignment is a second way to copy a document and must give the same result: the nested one
  // left out, a and b kept in order, no error on the target.
  KelpDocument assigned;
  assigned = source;
  ASSERT_NE(assigned.FirstChild(), nullptr);
  EXPECT_EQ(Children(*assigned.FirstChild()), "a,b");
  EXPECT_FALSE(assigned.Error());
}

// Copying an element into one that is in a document links the copied children there.
TEST(NodeTest, AssigningAnElementWithANestedDocumentRecordsOnTheTargetsDocument) {
  KelpElement source("s");
  KelpNode* x = source.LinkEndChild(new KelpElement("x"));
  source.LinkEndChild(new KelpElement("y"));
  source.ReplaceChild(x, KelpDocument("nested"));
  KelpDocument doc;
  // On the heap because doc takes ownership of it. It is linked before the assignment, so the
  // children are copied into an element that already has a document above it, and the refusal is
  // recorded there.
  KelpElement* target = new KelpElement("t");
  doc.LinkEndChild(target);
  KELP_MISUSE(*target = source,
              "node->GetDocument() == 0 || node->GetDocument() == this->GetDocument()");
  EXPECT_EQ(Children(*target), "y");
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_DOCUMENT_NOT_AT_ROOT);
}

}  // namespace
