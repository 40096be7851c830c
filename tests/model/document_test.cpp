// The document: construction, the error state with its first-error rule, and copying.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/run_on.h"

namespace {

// One way of constructing a document and the value it must end up with. The name becomes part of
// the generated test's name, so each row needs its own, made of letters, digits or underscores.
struct Constructed {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing. The
  // document returned is on the heap and belongs to the caller.
  KelpDocument* (*make)();
  const char* value;
};

const Constructed kConstructors[] = {
    {"Default", [] { return new KelpDocument(); }, ""},
    {"CString", [] { return new KelpDocument("notes.xml"); }, "notes.xml"},
    {"String", [] { return new KelpDocument(std::string("notes.xml")); }, "notes.xml"},
};

class NewDocument : public ::testing::TestWithParam<Constructed> {};

TEST_P(NewDocument, StartsClearWithTabSizeFour) {
  // The test owns this document. Its checks are all EXPECT, which carries on after a failure, so
  // the delete at the end is still reached.
  KelpDocument* doc = GetParam().make();
  EXPECT_STREQ(doc->Value(), GetParam().value);
  EXPECT_EQ(doc->Type(), KelpNode::DOCUMENT);
  EXPECT_FALSE(doc->Error());
  EXPECT_EQ(doc->ErrorId(), KELP_NO_ERROR);
  EXPECT_STREQ(doc->ErrorDesc(), "");
  // ClearError leaves the error location at 0/0, reported from 1.
  EXPECT_EQ(doc->ErrorRow(), 1);
  EXPECT_EQ(doc->ErrorCol(), 1);
  EXPECT_EQ(doc->TabSize(), 4);
  EXPECT_FALSE(doc->UseBom());
  EXPECT_TRUE(doc->NoChildren());
  EXPECT_EQ(doc->Parent(), nullptr);
  // The document's own row is separate from the error row above: it reads 0 here while ErrorRow
  // reads 1.
  EXPECT_EQ(doc->Row(), 0);
  EXPECT_EQ(doc->GetUserData(), nullptr);
  EXPECT_EQ(doc->ToDocument(), doc);
  EXPECT_EQ(static_cast<const KelpDocument*>(doc)->ToDocument(), doc);
  EXPECT_EQ(doc->ToElement(), nullptr);
  delete doc;
}

INSTANTIATE_TEST_SUITE_P(Constructors, NewDocument, ::testing::ValuesIn(kConstructors),
                         [](const auto& row) { return std::string(row.param.name); });

struct ErrorRow {
  int id;
  const char* message;
};

// Each id may appear only once, since the generated test name is built from it and gtest rejects
// duplicate names. The messages are compared in full, so a change of wording in the library must
// be repeated here.
const ErrorRow kErrors[] = {
    {KELP_ERROR, "Error"},
    {KELP_ERROR_OPENING_FILE, "Failed to open file"},
    {KELP_ERROR_OUT_OF_MEMORY, "Memory allocation failed."},
    {KELP_ERROR_PARSING_ELEMENT, "Error parsing Element."},
    {KELP_ERROR_READING_ELEMENT_NAME, "Failed to read Element name"},
    {KELP_ERROR_READING_ELEMENT_VALUE, "Error reading Element value."},
    {KELP_ERROR_READING_ATTRIBUTES, "Error reading Attributes."},
    {KELP_ERROR_EMPTY_TAG, "Error: empty tag."},
    {KELP_ERROR_READING_END_TAG, "Error reading end tag."},
    {KELP_ERROR_PARSING_UNKNOWN, "Error parsing Unknown."},
    {KELP_ERROR_PARSING_COMMENT, "Error parsing Comment."},
    {KELP_ERROR_PARSING_DECLARATION, "Error parsing Declaration."},
    {KELP_ERROR_DOCUMENT_EMPTY, "Error document empty."},
    {KELP_ERROR_NULL_OR_EOF, "Error null (0) or unexpected EOF found in input stream."},
    {KELP_ERROR_PARSING_CDATA, "Error parsing CDATA."},
    {KELP_ERROR_DOCUMENT_NOT_AT_ROOT,
     "Error when KelpDocument added to document, because KelpDocument can only be at the "
     "root."},
    {KELP_ERROR_COMPRESSED_DATA, "Error in compressed data."},
    {KELP_ERROR_ENCODING, "Error in character encoding."},
    {KELP_ERROR_LOAD_LIMIT, "Error document exceeds the load limit."},
};

class ErrorTable : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(ErrorTable, SetErrorRecordsTheCodeAndItsExactMessage) {
  KelpDocument doc;
  doc.SetError(GetParam().id, 0, 0, KELP_ENCODING_UNKNOWN);
  EXPECT_TRUE(doc.Error());
  EXPECT_EQ(doc.ErrorId(), GetParam().id);
  EXPECT_STREQ(doc.ErrorDesc(), GetParam().message);
  // No position given: the location is unset.
  EXPECT_EQ(doc.ErrorRow(), 0);
  // An unset location is stored as -1/-1 and reported one higher, as 0/0. That keeps it apart from
  // the 1/1 that a cleared document reports.
  EXPECT_EQ(doc.ErrorCol(), 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTable, ::testing::ValuesIn(kErrors),
                         [](const auto& row) { return "Code" + std::to_string(row.param.id); });

TEST(DocumentErrorTest, TheFirstErrorStaysUntilCleared) {
  KelpDocument doc;
  doc.SetError(KELP_ERROR_READING_ELEMENT_NAME, 0, 0, KELP_ENCODING_UNKNOWN);
  // This second error is dropped whole: both the code and the message checked below are still
  // those of the first.
  doc.SetError(KELP_ERROR_PARSING_COMMENT, 0, 0, KELP_ENCODING_UNKNOWN);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_READING_ELEMENT_NAME);
  EXPECT_STREQ(doc.ErrorDesc(), "Failed to read Element name");

  doc.ClearError();
  EXPECT_FALSE(doc.Error());
  EXPECT_EQ(doc.ErrorId(), KELP_NO_ERROR);
  EXPECT_STREQ(doc.ErrorDesc(), "");
  EXPECT_EQ(doc.ErrorRow(), 1);
  EXPECT_EQ(doc.ErrorCol(), 1);

  // ClearError has lifted the first-error rule, so a new error is recorded again, here the very
  // code that was ignored above.
  doc.SetError(KELP_ERROR_PARSING_COMMENT, 0, 0, KELP_ENCODING_UNKNOWN);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_PARSING_COMMENT);
}

TEST(DocumentErrorTest, ARecordedErrorIgnoresEvenAnOutOfRangeCode) {
  // The range is checked only when an error is about to be recorded.
  KelpDocument doc;
  // KELP_ERROR is a valid code, and recording it makes the two calls below return before their
  // codes are looked at. That is why neither is wrapped in KELP_MISUSE, though both are out of
  // range.
  doc.SetError(KELP_ERROR, 0, 0, KELP_ENCODING_UNKNOWN);
  doc.SetError(KELP_ERROR_STRING_COUNT, 0, 0, KELP_ENCODING_UNKNOWN);
  doc.SetError(-1, 0, 0, KELP_ENCODING_UNKNOWN);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR);
  EXPECT_STREQ(doc.ErrorDesc(), "Error");
}

TEST(DocumentErrorTest, ACodeOutsideTheTableReadsNoMessageOutsideIt) {
  // Both ends of the range are covered: KELP_NO_ERROR and -3 fail the lower bound,
  // KELP_ERROR_STRING_COUNT and 1000 the upper.
  const int codes[] = {KELP_NO_ERROR, KELP_ERROR_STRING_COUNT, -3, 1000};
  for (int code : codes) {
    // A fresh document for each code, because an error already recorded would make the next call
    // return before the range check.
    KelpDocument doc;
    KELP_MISUSE(doc.SetError(code, 0, 0, KELP_ENCODING_UNKNOWN),
                "err > 0 && err < KELP_ERROR_STRING_COUNT");
    EXPECT_TRUE(doc.Error());
    // The flag is still raised for a bad code, with the general message of KELP_ERROR in place of
    // a table entry.
    EXPECT_STREQ(doc.ErrorDesc(), "Error") << code;
  }
}

TEST(DocumentErrorTest, APositionWithoutATrackerIsNoPosition) {
  KelpDocument doc;
  const char text[] = "<a>";
  // The position points at the 'a', but the tracker argument is null, so there is nothing to turn
  // the pointer into a row and column, and both stay unset.
  doc.SetError(KELP_ERROR_PARSING_ELEMENT, text + 1, 0, KELP_ENCODING_UNKNOWN);
  EXPECT_EQ(doc.ErrorRow(), 0);
  EXPECT_EQ(doc.ErrorCol(), 0);
}

TEST(DocumentTest, TabSizeIsTheCallersToSet) {
  KelpDocument doc;
  doc.SetTabSize(8);
  EXPECT_EQ(doc.TabSize(), 8);
}

// A source document with a name, user data, KELP_ERROR_PARSING_ELEMENT and two children.
class DocumentCopy : public ::testing::Test {
 protected:
  // The error is set without a position, so the source's own error location is -1/-1. The linked
  // nodes belong to the source and go with it.
  void SetUp() override {
    source.SetUserData(&marker);
    source.SetError(KELP_ERROR_PARSING_ELEMENT, 0, 0, KELP_ENCODING_UNKNOWN);
    KelpElement* root = new KelpElement("root");
    root->SetAttribute("k", "v");
    root->LinkEndChild(new KelpText("hello"));
    source.LinkEndChild(root);
    source.LinkEndChild(new KelpComment("after"));
  }
  // ASSERT needs a void function and leaves only this helper, so a calling test runs on after a
  // failure here. The parent check catches a copied child that still points back to the source.
  static void ExpectSourceChildren(const KelpNode& doc) {
    const KelpNode* root = doc.FirstChild();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->ToElement(), nullptr);
    EXPECT_STREQ(root->Value(), "root");
    EXPECT_STREQ(root->ToElement()->Attribute("k"), "v");
    EXPECT_STREQ(root->ToElement()->GetText(), "hello");
    ASSERT_NE(root->NextSibling(), nullptr);
    EXPECT_STREQ(root->NextSibling()->Value(), "after");
    EXPECT_EQ(root->NextSibling()->NextSibling(), nullptr);
    EXPECT_EQ(root->Parent(), &doc);
  }

  // Only the address matters: a copy must hold this same pointer as its user data.
  int marker = 0;
  KelpDocument source{"source.xml"};
};

TEST_F(DocumentCopy, CopyConstructorCarriesFlagAndMessageButNotCodeOrPlace) {
  KelpDocument copy(source);
  EXPECT_STREQ(copy.Value(), "source.xml");
  EXPECT_EQ(copy.GetUserData(), &marker);
  EXPECT_TRUE(copy.Error());
  EXPECT_STREQ(copy.ErrorDesc(), "Error parsing Element.");
  EXPECT_EQ(copy.ErrorId(), 0);
  EXPECT_EQ(copy.ErrorRow(), 0);  // -1/-1
  EXPECT_EQ(copy.ErrorCol(), 0);
  EXPECT_EQ(copy.TabSize(), 4);
  EXPECT_FALSE(copy.UseBom());
  ExpectSourceChildren(copy);
  // The children are copied, not shared; with shared ones both documents would delete the same
  // nodes.
  EXPECT_NE(copy.FirstChild(), source.FirstChild());
}

TEST_F(DocumentCopy, CloneIsADefaultDocumentFilledByCopy) {
  // A value other than the default 4, so that the 4 expected of the clone shows that the tab size
  // was not copied.
  source.SetTabSize(2);
  KelpNode* node = static_cast<const KelpNode&>(source).Clone();
  ASSERT_NE(node, nullptr);
  KelpDocument* clone = node->ToDocument();
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->Value(), "source.xml");
  EXPECT_EQ(clone->GetUserData(), &marker);
  EXPECT_TRUE(clone->Error());
  EXPECT_STREQ(clone->ErrorDesc(), "Error parsing Element.");
  EXPECT_EQ(clone->ErrorId(), 0);
  EXPECT_EQ(clone->ErrorRow(), 1);  // 0/0 from the default constructor
  EXPECT_EQ(clone->ErrorCol(), 1);
  EXPECT_EQ(clone->TabSize(), 4);
  EXPECT_EQ(clone->Row(), 0);
  ExpectSourceChildren(*clone);
  // Clone hands over ownership, and deleting through the base pointer destroys the whole document.
  delete node;
}

TEST_F(DocumentCopy, AssignmentReplacesChildrenAndKeepsTheTargetsOwnState) {
  KelpDocument target("target.xml");
  target.LinkEndChild(new KelpElement("old"));
  target.SetTabSize(8);
  // The target's error code and tab size differ from the source's, so each check below shows which
  // side a value came from. Afterwards the id is still the target's while the message is the
  // source's.
  target.SetError(KELP_ERROR_READING_ATTRIBUTES, 0, 0, KELP_ENCODING_UNKNOWN);
  target = source;
  EXPECT_STREQ(target.Value(), "source.xml");
  EXPECT_EQ(target.GetUserData(), &marker);
  EXPECT_TRUE(target.Error());
  EXPECT_STREQ(target.ErrorDesc(), "Error parsing Element.");
  EXPECT_EQ(target.ErrorId(), KELP_ERROR_READING_ATTRIBUTES);
  EXPECT_EQ(target.TabSize(), 8);
  ExpectSourceChildren(target);
}

TEST_F(DocumentCopy, AssigningAClearDocumentClearsFlagAndMessageOnly) {
  KelpDocument clean;
  KelpDocument target;
  target.SetError(KELP_ERROR_EMPTY_TAG, 0, 0, KELP_ENCODING_UNKNOWN);
  target = clean;
  EXPECT_FALSE(target.Error());
  EXPECT_STREQ(target.ErrorDesc(), "");
  EXPECT_EQ(target.ErrorId(), KELP_ERROR_EMPTY_TAG);
  // Still the target's unset location. Had the assignment gone through ClearError, this would read
  // 1.
  EXPECT_EQ(target.ErrorRow(), 0);
}

TEST_F(DocumentCopy, SelfAssignmentChangesNothing) {
  source.SetTabSize(3);
  // Going through a reference keeps compilers from warning about a plain self-assignment. An
  // assignment that dropped the target's children before copying would lose the tree here.
  const KelpDocument& alias = source;
  source = alias;
  EXPECT_STREQ(source.Value(), "source.xml");
  EXPECT_EQ(source.GetUserData(), &marker);
  EXPECT_TRUE(source.Error());
  EXPECT_EQ(source.ErrorId(), KELP_ERROR_PARSING_ELEMENT);
  EXPECT_STREQ(source.ErrorDesc(), "Error parsing Element.");
  EXPECT_EQ(source.TabSize(), 3);
  ExpectSourceChildren(source);
}

}  // namespace
