// Every failed read records its error, at the place the fault was found, through every
// reader: content cut off after white space, a repeated attribute at any depth, markup
// cut off by the end of the input at any level. Stream input counts rows and columns
// from the first byte it took.
#include <random>
#include <sstream>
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

struct FailureCase {
  const char* name;
  const char* xml;
  int id, row, col;  // 0, 0: no position
  // Stream input stops after the root element: true when what fails lies behind it, so
  // that a stream reads the document whole.
  bool afterRoot;
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, RecordTheErrorWhereTheFaultIs) {
  const FailureCase& c = GetParam();
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    const bool read = Read(reader, c.xml, &doc);
    if (reader == kStream && c.afterRoot) {
      EXPECT_TRUE(read) << doc.ErrorDesc();
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_TRUE(HasError(doc, c.id, c.row, c.col));
  }
}

const FailureCase kFailures[] = {
    // Content cut off after white space fails where the input ends.
    {"ContentEndsInALineBreak", "<a>\n", KELP_ERROR_READING_ELEMENT_VALUE, 2, 1, false},
    {"ContentEndsInSpaceAfterAChild", "<a><b/> ", KELP_ERROR_READING_ELEMENT_VALUE, 1, 9, false},
    {"NestedContentEndsInIndentation", "<r>\n  <a>\n    <b/>\n    ",
     KELP_ERROR_READING_ELEMENT_VALUE, 4, 5, false},
    {"ContentEndsAfterTextAndChild", "<p>Some <b>bold</b>\n", KELP_ERROR_READING_ELEMENT_VALUE, 2,
     1, false},
    // Cut off right after markup or in text: no position, as always.
    {"ContentEndsAfterAChild", "<a><b/>", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0, false},
    {"ContentEndsInText", "<a>\n x", KELP_ERROR_READING_ELEMENT_VALUE, 0, 0, false},
    // A repeated attribute, at the second name, at any depth.
    {"RepeatedAttributeAtTheRoot", "<a x='1' x='2'/>", KELP_ERROR_READING_ATTRIBUTES, 1, 10, false},
    {"RepeatedAttributeNested", "<r><s>\n<a y='' x='1'\n   x='2'/></s></r>",
     KELP_ERROR_READING_ATTRIBUTES, 3, 4, false},
    {"RepeatedAttributeWithContent", "<r>t<a x='1' x='2'>u</a></r>", KELP_ERROR_READING_ATTRIBUTES,
     1, 14, false},
    // Markup cut off by the end of the input, at its '<', at any level.
    {"CommentAtTheTop", "<!-- x", KELP_ERROR_PARSING_COMMENT, 1, 1, false},
    {"CommentAfterTheRoot", "<a/><!-- x", KELP_ERROR_PARSING_COMMENT, 1, 5, true},
    {"CommentInContent", "<r>\n  <!-- x --", KELP_ERROR_PARSING_COMMENT, 2, 3, false},
    {"CdataAtTheTop", "<![CDATA[x", KELP_ERROR_PARSING_CDATA, 1, 1, false},
    {"CdataNested", "<r><s>\n <![CDATA[x]]", KELP_ERROR_PARSING_CDATA, 2, 2, false},
    {"DoctypeAtTheTop", "<!DOCTYPE a", KELP_ERROR_PARSING_UNKNOWN, 1, 1, false},
    {"DoctypeSubsetAtTheTop", "<!DOCTYPE a [ <!-- ", KELP_ERROR_PARSING_UNKNOWN, 1, 1, false},
    {"ProcessingInstructionAfterTheRoot", "<a/><?pi x", KELP_ERROR_PARSING_UNKNOWN, 1, 5, true},
    {"ProcessingInstructionInContent", "<r>x<?pi", KELP_ERROR_PARSING_UNKNOWN, 1, 5, false},
    {"LoneLessThanAtTheTop", "\n<", KELP_ERROR_PARSING_UNKNOWN, 2, 1, false},
    {"DeclarationAtTheTop", "<?xml version='1.0'", KELP_ERROR_PARSING_DECLARATION, 1, 1, false},
    {"DeclarationInContent", "<r>\n\t<?xml version='1.0' encoding=", KELP_ERROR_PARSING_DECLARATION,
     2, 5, false},
    {"DeclarationWithAQuotedGreaterThan", "<?xml version='>", KELP_ERROR_PARSING_DECLARATION, 1, 1,
     false},
};

INSTANTIATE_TEST_SUITE_P(Reads, Failures, ::testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

// What was read before the fault stays in the tree.
TEST(Failures, KeepWhatWasRead) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse("<r a='1'><b>t</b><!-- c"), nullptr);
  EXPECT_EQ(DumpNode(&doc), "E(r)[a=1]{E(b){T't'},C' c'}");
  doc.Clear();
  EXPECT_EQ(doc.Parse("<r><a x='1' y='2' x='3'/><c/></r>"), nullptr);
  EXPECT_EQ(DumpNode(&doc), "E(r){E(a)[x=3,y=2]}");
}

// An element read from a stream on its own, below a document, locates its errors from
// the first byte it took.
TEST(StreamedElement, LocatesErrorsFromItsFirstByte) {
  KelpDocument doc;
  KelpElement* element = new KelpElement("");
  doc.LinkEndChild(element);
  std::istringstream in("  <e>\n  <f x='1' x='2'/></e>");
  in >> *element;
  EXPECT_TRUE(HasError(doc, KELP_ERROR_READING_ATTRIBUTES, 2, 12));
  EXPECT_EQ(element->FirstChild()->Row(), 2);  // the nodes are located too
}

// Whatever the text, a parse that gives null has recorded why, and a load never has to
// fall back on the bare "Error".
TEST(Failures, EveryFailedParseSaysWhy) {
  const char* pieces[] = {"<a>",   "</a>",       "<b/>",     "<a x='1'", " x='2'",      ">",
                          " ",     "\n",         "text",     "&amp;",    "&#zz;",       "<!--",
                          "-->",   "<![CDATA[",  "]]>",      "<?xml",    "?>",          "<?pi",
                          "<!DOC", "<!DOCTYPE ", "[<!x>]",   "'",        "\"",          "<",
                          "/",     "=",          "version=", "\xC3\xA9", "\xEF\xBB\xBF"};
  std::mt19937 rng(2027);
  for (int round = 0; round < 20000; ++round) {
    std::string xml;
    for (int n = 1 + rng() % 8; n > 0; --n)
      xml += pieces[rng() % (sizeof(pieces) / sizeof(*pieces))];
    KelpDocument doc;
    doc.SetKeepWhiteSpace(rng() % 4 == 0);
    const bool parsed = doc.Parse(xml.c_str()) != nullptr;
    ASSERT_EQ(parsed, !doc.Error()) << testing::PrintToString(xml) << " " << doc.ErrorDesc();
    ASSERT_NE(doc.ErrorId(), KELP_ERROR) << testing::PrintToString(xml);
  }
}

}  // namespace
