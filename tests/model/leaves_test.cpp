// Text, CDATA, comment, declaration and unknown nodes: their data, copies and kinds.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

// Which type query answers, as a string of initials: D, E, C, U, T, X (declaration).
std::string Kinds(KelpNode& n) {
  // Calling through a const reference reaches the const overloads, which are separate functions
  // from the plain ones.
  const KelpNode& c = n;
  std::string k;
  // A letter is added if either overload answers, so a result of one letter shows that no query
  // for another kind answers in either form.
  if (n.ToDocument() || c.ToDocument()) k += "D";
  if (n.ToElement() || c.ToElement()) k += "E";
  if (n.ToComment() || c.ToComment()) k += "C";
  if (n.ToUnknown() || c.ToUnknown()) k += "U";
  if (n.ToText() || c.ToText()) k += "T";
  if (n.ToDeclaration() || c.ToDeclaration()) k += "X";
  return k;
}

TEST(LeavesTest, EachKindAnswersOnlyItsOwnTypeQueryWithItself) {
  KelpText text("t");
  KelpComment comment;
  KelpDeclaration declaration;
  KelpUnknown unknown;
  KelpElement element("e");
  KelpDocument document;
  EXPECT_EQ(Kinds(text), "T");
  EXPECT_EQ(Kinds(comment), "C");
  EXPECT_EQ(Kinds(declaration), "X");
  EXPECT_EQ(Kinds(unknown), "U");
  EXPECT_EQ(Kinds(element), "E");
  EXPECT_EQ(Kinds(document), "D");
  // The queries must return the node's own address, which the letters from Kinds do not show.
  EXPECT_EQ(text.ToText(), &text);
  EXPECT_EQ(comment.ToComment(), &comment);
  EXPECT_EQ(declaration.ToDeclaration(), &declaration);
  EXPECT_EQ(unknown.ToUnknown(), &unknown);
  EXPECT_EQ(text.Type(), KelpNode::TEXT);
  EXPECT_EQ(comment.Type(), KelpNode::COMMENT);
  EXPECT_EQ(declaration.Type(), KelpNode::DECLARATION);
  EXPECT_EQ(unknown.Type(), KelpNode::UNKNOWN);
}

// The CDATA flag is kept apart from the text: switching it on and off changes neither the value
// nor the kind, so a CDATA section is still found by ToText.
TEST(TextTest, HoldsTheTextAndIsPlainUntilMarked) {
  KelpText text("a < b");
  EXPECT_STREQ(text.Value(), "a < b");
  EXPECT_FALSE(text.CDATA());
  EXPECT_EQ(text.ToElement(), nullptr);
  KelpText fromString(std::string("s"));
  EXPECT_FALSE(fromString.CDATA());
  text.SetCDATA(true);
  EXPECT_TRUE(text.CDATA());
  EXPECT_STREQ(text.Value(), "a < b");
  EXPECT_EQ(text.ToText(), &text);
  text.SetCDATA(false);
  EXPECT_FALSE(text.CDATA());
}

TEST(TextTest, CloneCarriesValueFlagAndUserData) {
  int marker = 0;
  // Both settings are tried, since a clone that always came out plain, or always as CDATA, would
  // pass one of them.
  for (bool cdata : {false, true}) {
    KelpElement parent("p");
    KelpText* text = new KelpText("x]]y");
    text->SetCDATA(cdata);
    text->SetUserData(&marker);
    // From here on the parent owns the text. The clone has no parent, so it is deleted by the test
    // itself.
    parent.LinkEndChild(text);
    KelpNode* clone = static_cast<const KelpNode*>(text)->Clone();
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->ToText(), nullptr);
    EXPECT_STREQ(clone->Value(), "x]]y");
    EXPECT_EQ(clone->ToText()->CDATA(), cdata);
    EXPECT_EQ(clone->GetUserData(), &marker);
    EXPECT_EQ(clone->Parent(), nullptr);
    EXPECT_EQ(clone->Row(), 0);
    delete clone;
  }
}

// The target starts out plain, so its flag after the assignment can only have come from the
// section.
TEST(TextTest, CopyAndAssignmentCarryTheFlag) {
  KelpText section("raw");
  section.SetCDATA(true);
  KelpText copy(section);
  EXPECT_TRUE(copy.CDATA());
  EXPECT_STREQ(copy.Value(), "raw");
  KelpText target("old");
  target = section;
  EXPECT_TRUE(target.CDATA());
  EXPECT_STREQ(target.Value(), "raw");
}

// All three ways of copying take the value and the user data pointer and leave out the parent.
// User data is compared by address: the copies point to the same marker.
TEST(CommentTest, CopyCloneAndAssignmentCarryValueAndUserData) {
  int marker = 0;
  KelpElement parent("p");
  KelpComment* comment = new KelpComment(" word ");
  comment->SetUserData(&marker);
  parent.LinkEndChild(comment);

  KelpComment copy(*comment);
  EXPECT_STREQ(copy.Value(), " word ");
  EXPECT_EQ(copy.GetUserData(), &marker);
  EXPECT_EQ(copy.Parent(), nullptr);
  EXPECT_EQ(copy.Row(), 0);

  // The clone comes back as a KelpNode, so ToComment confirms that the kind was kept along with
  // the value.
  KelpNode* clone = comment->Clone();
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->ToComment(), nullptr);
  EXPECT_STREQ(clone->Value(), " word ");
  EXPECT_EQ(clone->GetUserData(), &marker);
  EXPECT_EQ(clone->Parent(), nullptr);
  EXPECT_EQ(clone->Column(), 0);
  delete clone;

  KelpComment target;
  target.LinkEndChild(new KelpText("stray"));  // assignment clears any children
  target = *comment;
  EXPECT_STREQ(target.Value(), " word ");
  EXPECT_EQ(target.GetUserData(), &marker);
  EXPECT_TRUE(target.NoChildren());
}

// The value and user data must survive when both sides are the same comment.
TEST(CommentTest, SelfAssignmentChangesNothing) {
  int marker = 0;
  KelpComment comment(" keep ");
  comment.SetUserData(&marker);
  const KelpComment& alias = comment;
  comment = alias;
  EXPECT_STREQ(comment.Value(), " keep ");
  EXPECT_EQ(comment.GetUserData(), &marker);
}

// A comment accepts a child, but its clone takes only the comment's own data, unlike the clone of
// an element or a document, which copies the whole tree below it.
TEST(CommentTest, CloneDoesNotCopyChildren) {
  KelpComment comment("c");
  comment.LinkEndChild(new KelpText("t"));
  KelpNode* clone = comment.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->NoChildren());
  delete clone;
}

TEST(DeclarationTest, HoldsItsThreeValuesAndAnEmptyNodeValue) {
  KelpDeclaration empty;
  EXPECT_STREQ(empty.Version(), "");
  EXPECT_STREQ(empty.Encoding(), "");
  EXPECT_STREQ(empty.Standalone(), "");
  KelpDeclaration declaration("1.0", "UTF-8", "yes");
  EXPECT_STREQ(declaration.Version(), "1.0");
  EXPECT_STREQ(declaration.Encoding(), "UTF-8");
  EXPECT_STREQ(declaration.Standalone(), "yes");
  // The three values are stored apart from the node value, which stays empty, so code that reads
  // only Value() sees nothing of a declaration.
  EXPECT_STREQ(declaration.Value(), "");
  KelpDeclaration fromStrings(std::string("1.1"), std::string("ISO-8859-1"), std::string(""));
  EXPECT_STREQ(fromStrings.Version(), "1.1");
  EXPECT_STREQ(fromStrings.Encoding(), "ISO-8859-1");
  EXPECT_STREQ(fromStrings.Standalone(), "");
}

// Value() is empty for a declaration, so version, encoding and standalone have to be checked one
// by one to see that each way of copying carries them.
TEST(DeclarationTest, CopyCloneAndAssignmentCarryTheThreeValues) {
  int marker = 0;
  KelpDeclaration declaration("1.0", "UTF-8", "yes");
  declaration.SetUserData(&marker);
  KelpNode* clone = declaration.Clone();
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->ToDeclaration(), nullptr);
  EXPECT_STREQ(clone->ToDeclaration()->Version(), "1.0");
  EXPECT_STREQ(clone->ToDeclaration()->Encoding(), "UTF-8");
  EXPECT_STREQ(clone->ToDeclaration()->Standalone(), "yes");
  EXPECT_EQ(clone->GetUserData(), &marker);
  delete clone;

  KelpDeclaration copy(declaration);
  EXPECT_STREQ(copy.Version(), "1.0");
  EXPECT_STREQ(copy.Standalone(), "yes");
  EXPECT_EQ(copy.GetUserData(), &marker);

  KelpDeclaration target("0.9", "latin1", "no");
  // The source is a temporary that is gone after this statement, so the target must hold its own
  // copies. Its empty standalone has to overwrite the old "no" and not be skipped as unset.
  target = KelpDeclaration("1.0", "UTF-8", "");
  EXPECT_STREQ(target.Version(), "1.0");
  EXPECT_STREQ(target.Encoding(), "UTF-8");
  EXPECT_STREQ(target.Standalone(), "");
}

// Each of the three values must survive being assigned from itself.
TEST(DeclarationTest, SelfAssignmentChangesNothing) {
  KelpDeclaration declaration("1.0", "UTF-8", "no");
  const KelpDeclaration& alias = declaration;
  declaration = alias;
  EXPECT_STREQ(declaration.Version(), "1.0");
  EXPECT_STREQ(declaration.Encoding(), "UTF-8");
  EXPECT_STREQ(declaration.Standalone(), "no");
}

TEST(UnknownTest, CloneAndCopyCarryValueAndUserData) {
  int marker = 0;
  KelpUnknown unknown;
  EXPECT_STREQ(unknown.Value(), "");
  // The value is set after construction, as the constructor used here takes none.
  unknown.SetValue("!DOCTYPE x");
  unknown.SetUserData(&marker);
  KelpNode* clone = unknown.Clone();
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->ToUnknown(), nullptr);
  EXPECT_STREQ(clone->Value(), "!DOCTYPE x");
  EXPECT_EQ(clone->GetUserData(), &marker);
  delete clone;
  KelpUnknown copy(unknown);
  EXPECT_STREQ(copy.Value(), "!DOCTYPE x");
  KelpUnknown target;
  target = unknown;
  EXPECT_STREQ(target.Value(), "!DOCTYPE x");
}

// A node that marks its value as it dies, so that a copy read from it afterwards shows.
template <typename Leaf>
class Marked : public Leaf {
 public:
  using Leaf::Leaf;
  // Runs before the destructor of Leaf, while the value still exists and can be set. The this-> is
  // needed because Leaf is a template parameter, so names in the base are not looked up without
  // it.
  ~Marked() override { this->SetValue("destroyed"); }
};

// A leaf takes children like any node; assigned from one of them, it copies that child
// before clearing its children destroys it.
TEST(LeavesTest, AssignmentFromOwnChildTakesTheChildsValue) {
  // A generic lambda, compiled once for each pair of types below. Both pointers are handed over:
  // the child goes to the leaf, and the leaf is deleted at the end.
  auto check = [](auto* leaf, auto* child) {
    child->SetValue("from the child");
    leaf->LinkEndChild(child);
    *leaf = *child;
    // The assignment has destroyed the child by now, so only the leaf may be read. Had the value
    // been taken after the children were cleared, "destroyed" could show up here. The type is
    // printed because the kinds share this line.
    EXPECT_STREQ(leaf->Value(), "from the child") << leaf->Type();
    EXPECT_TRUE(leaf->NoChildren()) << leaf->Type();
    delete leaf;
  };
  // The child converts to its base class, so the leaf's ordinary assignment operator is what runs.
  check(new KelpText("old"), new Marked<KelpText>(""));
  check(new KelpComment("old"), new Marked<KelpComment>());
  check(new KelpUnknown(), new Marked<KelpUnknown>());
  // A declaration's node value starts empty, so the child's text can arrive only if the assignment
  // copies the node value as well as the three declaration values.
  check(new KelpDeclaration("1.0", "", ""), new Marked<KelpDeclaration>());
}

}  // namespace
