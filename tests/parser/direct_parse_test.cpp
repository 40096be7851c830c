// Parse called directly on a node, as a host may: the guards that node identification
// makes unreachable, errors recorded only when the node belongs to a document, and the
// position each parse returns.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;

// A document holding one node of the kind under test, so that its errors are recorded.
class InDocument : public ::testing::Test {
 protected:
  // Call this before Parse, since a node outside a document has nowhere to record its error. It
  // hands back the caller's own pointer type, so a test can call members such as Version or CDATA
  // without a cast. The document holds the node from then on, and the tests do not delete it.
  template <typename Node>
  Node* Add(Node* node) {
    doc_.LinkEndChild(node);
    return node;
  }
  // Google Test builds a new fixture for each test, so the error state starts clear and no nodes
  // carry over.
  KelpDocument doc_;
};

// A row stores a function rather than a node because the test needs two fresh nodes: one that goes
// to a document and one that stays outside.
struct GuardCase {
  const char* name;
  KelpNode* (*make)();
  const char* text;
  int id;
};

class Guards : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guards, RecordInADocumentAndOnlyFailOutside) {
  const GuardCase& c = GetParam();
  {
    KelpDocument doc;
    KelpNode* node = doc.LinkEndChild(c.make());
    EXPECT_EQ(node->Parse(c.text), nullptr);
    EXPECT_EQ(doc.ErrorId(), c.id) << doc.ErrorDesc();
    EXPECT_EQ(doc.ErrorRow(), 0);  // no tracking data, so no position
  }
  // This node was never linked, so the test has to delete it. The parse must fail in the same way
  // with no document to write an error to.
  KelpNode* alone = c.make();
  EXPECT_EQ(alone->Parse(c.text), nullptr);
  delete alone;
}

// The casts to KelpNode* are needed: a lambda converts to the function pointer in GuardCase only
// if its return type matches exactly, and a pointer to a derived class does not.
const GuardCase kGuards[] = {
    {"ElementNotAtMarkup", [] { return static_cast<KelpNode*>(new KelpElement("")); }, "  x",
     KELP_ERROR_PARSING_ELEMENT},
    {"ElementNothing", [] { return static_cast<KelpNode*>(new KelpElement("")); }, "  ",
     KELP_ERROR_PARSING_ELEMENT},
    {"ElementNoName", [] { return static_cast<KelpNode*>(new KelpElement("")); }, "< >",
     KELP_ERROR_READING_ELEMENT_NAME},
    {"ElementOnlyLessThan", [] { return static_cast<KelpNode*>(new KelpElement("")); }, "<  ",
     KELP_ERROR_READING_ELEMENT_NAME},
    {"CommentNotAComment", [] { return static_cast<KelpNode*>(new KelpComment()); }, " <!- x -->",
     KELP_ERROR_PARSING_COMMENT},
    {"CommentNothing", [] { return static_cast<KelpNode*>(new KelpComment()); }, "",
     KELP_ERROR_PARSING_COMMENT},
    {"UnknownNotAtMarkup", [] { return static_cast<KelpNode*>(new KelpUnknown()); }, " x>",
     KELP_ERROR_PARSING_UNKNOWN},
    {"DeclarationNotOne", [] { return static_cast<KelpNode*>(new KelpDeclaration()); }, "<?xm",
     KELP_ERROR_PARSING_DECLARATION},
    {"CdataMarkedButNotOne",
     [] {
       KelpText* t = new KelpText("");
       // The flag makes Parse insist on a CDATA opener. Without it "abc" would be read as ordinary
       // text.
       t->SetCDATA(true);
       return static_cast<KelpNode*>(t);
     },
     "abc", KELP_ERROR_PARSING_CDATA},
};

INSTANTIATE_TEST_SUITE_P(DirectParse, Guards, ::testing::ValuesIn(kGuards),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(InDocument, TextStopsBeforeTheNextMarkup) {
  KelpText* text = Add(new KelpText("old"));
  const char* in = "a<b";
  // The returned position is the '<' itself, left for whichever node is parsed next. The value
  // read replaces "old" and is not added to it.
  EXPECT_EQ(text->Parse(in), in + 1);
  EXPECT_STREQ(text->Value(), "a");
  EXPECT_FALSE(text->CDATA());
  EXPECT_FALSE(doc_.Error());
}

TEST_F(InDocument, TextWithABadReferenceFailsSilently) {
  KelpText* text = Add(new KelpText(""));
  // 'q' is not a hex digit, so the reference is bad and the parse fails, yet the "ab" read before
  // it stays in the value. A caller has to look at the null result, as the document shows no
  // error.
  EXPECT_EQ(text->Parse("ab&#xq;c"), nullptr);
  EXPECT_STREQ(text->Value(), "ab");
  EXPECT_FALSE(doc_.Error());
}

TEST_F(InDocument, TextTurnsIntoCdataWhenGivenOne) {
  KelpText* text = Add(new KelpText(""));
  // The node starts as plain text, and the opener in the input switches the flag on. Inside the
  // section "&amp;" stays five characters, because references are not decoded there.
  const char* in = "<![CDATA[a&amp;]]>rest";
  EXPECT_STREQ(text->Parse(in), "rest");
  EXPECT_TRUE(text->CDATA());
  EXPECT_STREQ(text->Value(), "a&amp;");
}

TEST_F(InDocument, CommentReturnsThePositionAfterIt) {
  KelpComment* comment = Add(new KelpComment("old"));
  // Leading white space is skipped, and the single '-' between a and b does not end the comment.
  EXPECT_STREQ(comment->Parse("  <!--a-b-->rest"), "rest");
  EXPECT_STREQ(comment->Value(), "a-b");
}

// Markup the end of the input cuts off keeps what it read, and fails with its own error,
// whoever calls its parse.
TEST_F(InDocument, UnknownCutOffByTheEndFails) {
  KelpUnknown* unknown = Add(new KelpUnknown());
  EXPECT_EQ(unknown->Parse("<x y"), nullptr);
  EXPECT_STREQ(unknown->Value(), "x y");
  EXPECT_EQ(doc_.ErrorId(), KELP_ERROR_PARSING_UNKNOWN);
}

TEST_F(InDocument, CommentAndCdataCutOffByTheEndFail) {
  KelpComment* comment = Add(new KelpComment());
  EXPECT_EQ(comment->Parse("<!-- x -"), nullptr);
  EXPECT_STREQ(comment->Value(), " x -");
  EXPECT_EQ(doc_.ErrorId(), KELP_ERROR_PARSING_COMMENT);
  // Clears the comment's error so that the last check sees what the CDATA parse recorded.
  doc_.ClearError();
  KelpText* cdata = Add(new KelpText(""));
  EXPECT_EQ(cdata->Parse("<![CDATA[x]]"), nullptr);
  // "]]" with no '>' after it is not a terminator, so both brackets are kept as text.
  EXPECT_STREQ(cdata->Value(), "x]]");
  EXPECT_EQ(doc_.ErrorId(), KELP_ERROR_PARSING_CDATA);
}

TEST_F(InDocument, MalformedDeclarationRecordsNothingOfItsOwn) {
  // The "9" values show that Parse resets the fields: Version is empty afterwards although the
  // parse failed.
  KelpDeclaration* dec = Add(new KelpDeclaration("9", "9", "9"));
  EXPECT_EQ(dec->Parse("<?xml version ?>"), nullptr);
  EXPECT_FALSE(doc_.Error());
  EXPECT_STREQ(dec->Version(), "");
}

TEST_F(InDocument, DeclarationCutOffByTheEndFails) {
  KelpDeclaration* dec = Add(new KelpDeclaration("9", "9", "9"));
  // Values read before the input ran out are kept, including the unquoted "no" that touches the
  // end.
  EXPECT_EQ(dec->Parse("<?xml version='1.0' standalone=no"), nullptr);
  EXPECT_EQ(doc_.ErrorId(), KELP_ERROR_PARSING_DECLARATION);
  EXPECT_STREQ(dec->Version(), "1.0");
  EXPECT_STREQ(dec->Standalone(), "no");
}

TEST_F(InDocument, DeclarationKeepsAPartialUnquotedValue) {
  KelpDeclaration* dec = Add(new KelpDeclaration());
  // A quote ends an unquoted value, so 1'0 leaves "1" in Version and the parse then fails at the
  // quote.
  EXPECT_EQ(dec->Parse("<?xml version=1'0?>"), nullptr);
  EXPECT_STREQ(dec->Version(), "1");
}

TEST_F(InDocument, ElementReturnsThePositionAfterItsEndTag) {
  KelpElement* e = Add(new KelpElement("old"));
  EXPECT_STREQ(e->Parse(" <a x='1'>t</a>rest"), "rest");
  EXPECT_EQ(DumpNode(e), "E(a)[x=1]{T't'}");
}

TEST_F(InDocument, AttributeParseOnItsOwn) {
  KelpAttribute attribute;
  // The attribute belongs to no element here, so it has to be told which document receives its
  // errors.
  attribute.SetDocument(&doc_);
  EXPECT_STREQ(attribute.Parse("  n = \"v&amp;w\" rest"), " rest");
  EXPECT_STREQ(attribute.Name(), "n");
  EXPECT_STREQ(attribute.Value(), "v&w");

  EXPECT_EQ(attribute.Parse("   "), nullptr);  // nothing there: nothing recorded
  // Has to come before the next parse, whose missing '=' does record an error.
  EXPECT_FALSE(doc_.Error());
  EXPECT_EQ(attribute.Parse("n v"), nullptr);
  EXPECT_EQ(doc_.ErrorId(), KELP_ERROR_READING_ATTRIBUTES);
}

}  // namespace
