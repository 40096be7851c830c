// Where a document type declaration ends, fed byte by byte as the parser and the stream
// reader feed it.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "parser/doctype.h"

namespace {

// The declaration's text up to (not including) its final '>', or the whole input when
// it never closes.
std::string ValueOf(const char* afterLt) {
  kelp::DoctypeScanner scanner;
  const char* p = afterLt;
  while (*p && !scanner.Feed(*p)) ++p;
  return std::string(afterLt, p - afterLt) + (*p ? "|" : "");
}

struct DoctypeCase {
  const char* name;
  const char* in;        // the bytes after '<'
  const char* expected;  // the value, then '|' when the final '>' was found
};

class DoctypeScannerTest : public ::testing::TestWithParam<DoctypeCase> {};

TEST_P(DoctypeScannerTest, FindsTheFinalGreaterThan) {
  EXPECT_EQ(ValueOf(GetParam().in), GetParam().expected);
}

const DoctypeCase kDoctypes[] = {
    {"NoSubset", "!DOCTYPE html>rest", "!DOCTYPE html|"},
    {"Subset", "!DOCTYPE a [ <!ENTITY b 'c'> ]><a/>", "!DOCTYPE a [ <!ENTITY b 'c'> ]|"},
    {"QuotedInSubset", "!DOCTYPE a [<!ENTITY b \"]>\">]>", "!DOCTYPE a [<!ENTITY b \"]>\">]|"},
    {"CommentInSubset", "!DOCTYPE a [<!-- ]> ' -->]>", "!DOCTYPE a [<!-- ]> ' -->]|"},
    {"CommentWithDashes", "!DOCTYPE a [<!-- a -- ]> --->]>", "!DOCTYPE a [<!-- a -- ]> --->]|"},
    {"ProcessingInstruction", "!DOCTYPE a [<?pi don't ]> ?>]>", "!DOCTYPE a [<?pi don't ]> ?>]|"},
    {"QuotedExternalId", "!DOCTYPE a SYSTEM \"x>[y\"><a/>", "!DOCTYPE a SYSTEM \"x>[y\"|"},
    {"SpaceAfterSubset", "!DOCTYPE a [ ] >", "!DOCTYPE a [ ] |"},
    {"NestedBrackets", "!DOCTYPE a [ [ ] > ]>", "!DOCTYPE a [ [ ] > ]|"},
    {"UnclosedSubset", "!DOCTYPE a [ <!ENTITY b 'c'>", "!DOCTYPE a [ <!ENTITY b 'c'>"},
    {"UnclosedQuote", "!DOCTYPE a [ 'x> ]>", "!DOCTYPE a [ 'x> ]>"},
    {"NotACommentOpener", "!DOCTYPE a [<!-x '>' ]>", "!DOCTYPE a [<!-x '>' ]|"},
};

INSTANTIATE_TEST_SUITE_P(Doctype, DoctypeScannerTest, ::testing::ValuesIn(kDoctypes),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
