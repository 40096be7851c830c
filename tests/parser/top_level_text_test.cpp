// Text outside the root element, through every reader: kept as a text node of the
// document, trimmed at both ends and dropped when blank, and the read goes on. Text
// alone is no document. Stream input still ends right after the root element.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "parser/readers.h"
#include "support/errors.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;
using kelp_test::HasError;
using kelp_test::kReaderNames;
using kelp_test::kReaders;
using kelp_test::kStream;
using kelp_test::Read;
using kelp_test::Reader;

struct TextCase {
  const char* name;
  const char* xml;
  const char* tree;
  const char* streamed;  // the tree of stream input where it differs, else null
  bool keep;             // read into a document that keeps white space
};

class TopLevelText : public ::testing::TestWithParam<TextCase> {};

TEST_P(TopLevelText, IsKeptAndTheReadGoesOn) {
  const TextCase& c = GetParam();
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    doc.SetKeepWhiteSpace(c.keep);
    EXPECT_TRUE(Read(reader, c.xml, &doc)) << doc.ErrorDesc();
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    EXPECT_EQ(DumpNode(&doc), reader == kStream && c.streamed ? c.streamed : c.tree);
  }
}

const TextCase kTexts[] = {
    {"BeforeTheRoot", "x<a/>", "T'x' E(a)", nullptr, false},
    {"AfterTheDeclaration", "<?xml version=\"1.0\"?>\nx<a>data</a>", "X(1.0,,) T'x' E(a){T'data'}",
     nullptr, false},
    {"BetweenElements", "<a/> words <b/>", "E(a) T'words' E(b)", "E(a)", false},
    {"TrimmedAndCondensed", "  lead \n\t text <a/>  tail  end \n", "T'lead text' E(a) T'tail end'",
     "T'lead text' E(a)", false},
    {"BlankDropped", "<!--c-->\n  \n<a/>\n\n", "C'c' E(a)", nullptr, false},
    {"BetweenPrologNodes", "<?xml version='1.0'?>t1<!--c-->t2<!DOCTYPE a>t3<a/>t4",
     "X(1.0,,) T't1' C'c' T't2' U'!DOCTYPE a' T't3' E(a) T't4'",
     "X(1.0,,) T't1' C'c' T't2' U'!DOCTYPE a' T't3' E(a)", false},
    {"ReferencesDecoded", "&lt;x&gt; &#65;<a/>", "T'<x> A' E(a)", nullptr, false},
    {"GreaterThanInText", "a > b<r/>", "T'a > b' E(r)", nullptr, false},
    {"AfterMarkupEndedAtItsFirstGreaterThan", "<!ELEMENT a [x>y]><a/>",
     "U'!ELEMENT a [x' T'y]>' E(a)", nullptr, false},
    {"KeptWhiteSpaceTrimmedAtTheEnds", "  x \n y  <a> z </a>\n w \n", "T'x \n y' E(a){T' z '} T'w'",
     "T'x \n y' E(a){T' z '}", true},
    {"KeptWhiteSpaceBlankDropped", " \n<a/>\n \n", "E(a)", nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Documents, TopLevelText, ::testing::ValuesIn(kTexts),
                         [](const auto& row) { return std::string(row.param.name); });

// Input without markup records "Error document empty." and leaves no node, whatever the
// reader and whatever the text holds.
class TextAlone : public ::testing::TestWithParam<const char*> {};

TEST_P(TextAlone, IsNoDocument) {
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    EXPECT_FALSE(Read(reader, GetParam(), &doc));
    EXPECT_TRUE(HasError(doc, KELP_ERROR_DOCUMENT_EMPTY, 0, 0));
    EXPECT_STREQ(doc.ErrorDesc(), "Error document empty.");
    EXPECT_EQ(doc.FirstChild(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, TextAlone,
                         ::testing::Values("just words", "  x > y \n", "a &#zz; b", "&amp;"));

TEST(TopLevelText, ParseReturnsTheTerminator) {
  const std::string xml = "<?xml version='1.0'?>\nx<a/> tail";
  KelpDocument doc;
  const char* stop = doc.Parse(xml.c_str());
  ASSERT_NE(stop, nullptr) << doc.ErrorDesc();
  EXPECT_EQ(stop, xml.c_str() + xml.size());
}

TEST(TopLevelText, IsLocatedAtItsFirstWord) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<a/>\n  \t tail"), nullptr);
  const KelpNode* text = doc.LastChild();
  ASSERT_NE(text->ToText(), nullptr);
  EXPECT_EQ(text->Row(), 2);
  EXPECT_EQ(text->Column(), 6);
}

// A malformed character reference fails top-level text as it fails an element's.
TEST(TopLevelText, WithABadReferenceFailsTheRead) {
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    EXPECT_FALSE(Read(reader, "x &#q; <a/>", &doc));
    EXPECT_TRUE(HasError(doc, KELP_ERROR_READING_ELEMENT_VALUE, 0, 0));
  }
}

// A document that already holds nodes is not empty: text alone is appended to it.
TEST(TopLevelText, AloneIsAppendedToADocumentWithNodes) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<a/>"), nullptr);
  const char* text = " more ";
  EXPECT_EQ(doc.Parse(text), text + 6);
  EXPECT_FALSE(doc.Error());
  EXPECT_EQ(DumpNode(&doc), "E(a) T'more'");
}

// Stream input ends the document after its root, and the next read takes what follows:
// text between two documents opens the second one.
TEST(TopLevelText, BetweenStreamedDocumentsBelongsToTheSecond) {
  std::istringstream in("<a/> between <b/> after");
  KelpDocument first;
  KelpDocument second;
  in >> first >> second;
  EXPECT_EQ(DumpNode(&first), "E(a)");
  EXPECT_EQ(DumpNode(&second), "T'between' E(b)");
  EXPECT_FALSE(second.Error()) << second.ErrorDesc();
}

}  // namespace
