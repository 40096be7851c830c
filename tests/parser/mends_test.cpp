// Inputs where stopping quietly or recursing without bound would harm the caller:
// hostile nesting, top-level nodes that fail without an error of their own, and
// document type declarations with an internal subset.
#include <pthread.h>

#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "parser/accepts.h"
#include "support/errors.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;
using kelp_test::HasError;

std::string Nested(int depth) {
  std::string xml;
  xml.reserve(depth * 7);
  for (int i = 0; i < depth; ++i) xml += "<a>";
  for (int i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

int DepthOf(const KelpNode* node) {
  int depth = 0;
  for (const KelpNode* e = node->FirstChildElement(); e; e = e->FirstChildElement()) ++depth;
  return depth;
}

struct DeepParse {
  std::string xml;
  bool parsed = false;
  int depth = 0;
  int errorId = -1;
};

void* ParseDeep(void* arg) {
  DeepParse* job = static_cast<DeepParse*>(arg);
  KelpDocument doc;
  job->parsed = doc.Parse(job->xml.c_str()) != nullptr;
  job->depth = DepthOf(&doc);
  job->errorId = doc.ErrorId();
  return nullptr;
}

// Runs the parse on a thread with a small stack, as a host's worker thread may have.
void RunOnStack(DeepParse* job, size_t stackBytes) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, ParseDeep, job), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
}

// The parse keeps its open elements in the tree, not on the C stack, so the stack it
// needs does not grow with the nesting.
#if defined(__SANITIZE_ADDRESS__)
const size_t kSmallStack = 1u << 20;  // instrumented frames are several times larger
#else
const size_t kSmallStack = 64u << 10;
#endif

TEST(Depth, TheLimitParsesOnA64KiBStack) {
  DeepParse job;
  job.xml = Nested(KELP_MAX_DEPTH);
  RunOnStack(&job, kSmallStack);
  EXPECT_TRUE(job.parsed);
  EXPECT_EQ(job.errorId, KELP_NO_ERROR);
  EXPECT_EQ(job.depth, KELP_MAX_DEPTH);
}

TEST(Depth, OneLevelMoreFailsAtTheElementTooDeep) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse(Nested(KELP_MAX_DEPTH + 1).c_str()), nullptr);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_PARSING_ELEMENT);
  EXPECT_EQ(doc.ErrorRow(), 1);
  EXPECT_EQ(doc.ErrorCol(), 3 * KELP_MAX_DEPTH + 1);  // the '<' of the element too deep
  // What was read stays: the levels within the limit, and the failed element.
  EXPECT_EQ(DepthOf(&doc), KELP_MAX_DEPTH + 1);
}

TEST(Depth, AMillionLevelsFailCleanly) {
  DeepParse job;
  job.xml = Nested(1000000);
  RunOnStack(&job, kSmallStack);
  EXPECT_FALSE(job.parsed);
  EXPECT_EQ(job.errorId, KELP_ERROR_PARSING_ELEMENT);
}

TEST(Depth, CountsFromWhereADirectParseStarts) {
  // An element parsed on its own below others counts its ancestors.
  KelpDocument doc;
  KelpNode* parent = &doc;
  for (int i = 0; i < KELP_MAX_DEPTH - 1; ++i) parent = parent->LinkEndChild(new KelpElement("a"));
  KelpElement* last = new KelpElement("");
  parent->LinkEndChild(last);
  EXPECT_NE(last->Parse("<b/>"), nullptr);
  EXPECT_EQ(last->Parse("<b><c/></b>"), nullptr);
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_PARSING_ELEMENT);
}

// Top-level nodes whose failure would record nothing of its own, and a repeated
// attribute, reported at its second name.
struct TopLevelFailure {
  const char* name;
  const char* xml;
  int id, row, col;
  const char* tree;
};

class TopLevelFailures : public ::testing::TestWithParam<TopLevelFailure> {};

TEST_P(TopLevelFailures, RecordAnError) {
  const TopLevelFailure& c = GetParam();
  KelpDocument doc;
  EXPECT_EQ(doc.Parse(c.xml), nullptr);
  ASSERT_TRUE(doc.Error());
  EXPECT_TRUE(HasError(doc, c.id, c.row, c.col));
  EXPECT_EQ(DumpNode(&doc), c.tree);
}

const TopLevelFailure kTopLevelFailures[] = {
    {"DuplicateAttribute", "<a x='1' x='2'/><b/>", KELP_ERROR_READING_ATTRIBUTES, 1, 10,
     "E(a)[x=2]"},
    {"DuplicateAttributeOnLaterLine", "<r/>\n<a x='1'\n  x='2'>", KELP_ERROR_READING_ATTRIBUTES, 3,
     3, "E(r) E(a)[x=2]"},
    {"MalformedDeclaration", "<?xml version ?><a/>", KELP_ERROR_PARSING_DECLARATION, 1, 1, "X(,,)"},
    {"UnclosedDeclaration", "\n <?xml version='1.0'", KELP_ERROR_PARSING_DECLARATION, 2, 2,
     "X(1.0,,)"},
    {"UnclosedDoctype", "<!DOCTYPE a [ 'x", KELP_ERROR_PARSING_UNKNOWN, 1, 1, "U'!DOCTYPE a [ 'x'"},
};

INSTANTIATE_TEST_SUITE_P(Mends, TopLevelFailures, ::testing::ValuesIn(kTopLevelFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DuplicateAttribute, InsideAnElementIsReportedAtTheSecondName) {
  KelpDocument doc;
  EXPECT_EQ(doc.Parse("<r>\n <s><a x='1' x='2'/></s></r>"), nullptr);
  EXPECT_TRUE(HasError(doc, KELP_ERROR_READING_ATTRIBUTES, 2, 14));
  EXPECT_EQ(DumpNode(&doc), "E(r){E(s){E(a)[x=2]}}");
}

TEST(DuplicateAttribute, OutsideADocumentOnlyFails) {
  KelpElement e("");
  EXPECT_EQ(e.Parse("<a x='1' y='2' x='3'/>"), nullptr);
  EXPECT_EQ(DumpNode(&e), "E(a)[x=3,y=2]");
}

// Document type declarations are read whole: rows of the accepted-text table.
using kelp_test::Accepts;

const kelp_test::GoodInput kDoctypes[] = {
    {"InternalSubset", "<!DOCTYPE a [ <!ENTITY b 'c'> ]><a/>",
     "U'!DOCTYPE a [ <!ENTITY b 'c'> ]' E(a)", ""},
    {"MultiLineSubset",
     "<!DOCTYPE r [\n  <!ELEMENT r (#PCDATA)>\n  <!ATTLIST r x CDATA \"]>\">\n]>\n<r/>",
     "U'!DOCTYPE r [\n  <!ELEMENT r (#PCDATA)>\n  <!ATTLIST r x CDATA \"]>\">\n]' E(r)", ""},
    {"CommentInSubset", "<!DOCTYPE a [ <!-- ]> --> ]><a/>", "U'!DOCTYPE a [ <!-- ]> --> ]' E(a)",
     ""},
    {"ExternalIdWithGreaterThan", "<!DOCTYPE a SYSTEM 'a>b'><a/>",
     "U'!DOCTYPE a SYSTEM 'a>b'' E(a)", ""},
    {"InsideAnElement", "<r><!DOCTYPE a [ <!ENTITY b 'c'> ]>t</r>",
     "E(r){U'!DOCTYPE a [ <!ENTITY b 'c'> ]',T't'}", ""},
    {"UnclosedSubsetEndsAtTheFirstGreaterThan", "<!DOCTYPE a [ <!ENTITY b 'c'> <a/>",
     "U'!DOCTYPE a [ <!ENTITY b 'c'' E(a)", ""},
    {"OtherMarkupEndsAtTheFirstGreaterThan", "<!ELEMENT a [x>y]><a/>",
     "U'!ELEMENT a [x' T'y]>' E(a)", ""},
    {"LowerCaseDoctypeIsOtherMarkup", "<!doctype a [<!ENTITY b 'c'>]><a/>",
     "U'!doctype a [<!ENTITY b 'c'' T']>' E(a)", ""},
};

INSTANTIATE_TEST_SUITE_P(Doctypes, Accepts, ::testing::ValuesIn(kDoctypes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Doctypes, PrintBackUnchanged) {
  const char* xml = "<!DOCTYPE a [ <!ENTITY b 'c'> <!-- > --> ]>";
  KelpDocument doc;
  ASSERT_NE(doc.Parse(xml), nullptr);
  std::string printed;
  printed << doc;
  EXPECT_EQ(printed, xml);
}

}  // namespace
