// A 0 byte met while streaming an element that lives in a document. The document's own
// stream read hides what streaming recorded (its parse starts afresh), so only an
// element streamed on its own shows where KELP_ERROR_NULL_OR_EOF is recorded and where it is not.
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

using namespace std::string_literals;

struct NulCase {
  const char* name;
  std::string input;
  int errorId;       // on the document after streaming and the parse of what was read
  int row, col;      // of that error, counted from the first byte streamed; 0 for none
  std::string rest;  // what stays in the stream, the 0 byte first
};

void PrintTo(const NulCase& c, std::ostream* os) { *os << c.name; }

class NulWhileStreaming : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulWhileStreaming, StopsEveryOpenElementAndLeavesTheByte) {
  const NulCase& c = GetParam();
  KelpDocument doc;
  KelpElement* element = new KelpElement("");
  doc.LinkEndChild(element);
  std::istringstream in(c.input);
  in >> *element;
  EXPECT_EQ(doc.ErrorId(), c.errorId) << doc.ErrorDesc();
  if (c.errorId) {
    EXPECT_EQ(doc.ErrorRow(), c.row);
    EXPECT_EQ(doc.ErrorCol(), c.col);
  }
  EXPECT_STREQ(element->Value(), "a");
  in.clear();
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            c.rest);
}

// Text and the gaps between tags are read through a node of no document, so a 0 byte
// there records nothing; the parse then judges the cut text: content ending in text
// fails without a position, content ending in white space fails at its end. Inside a
// tag the element's own reader meets it and records KELP_ERROR_NULL_OR_EOF, which has
// no position.
const NulCase kNulCases[] = {
    {"InText", "<a>te\0xt</a>"s, KELP_ERROR_READING_ELEMENT_VALUE, 0, 0, "\0xt</a>"s},
    {"InNestedText", "<a><b>x\0</b></a>"s, KELP_ERROR_READING_ELEMENT_VALUE, 0, 0, "\0</b></a>"s},
    {"BetweenTags", "<a><b/> \0<c/></a>"s, KELP_ERROR_READING_ELEMENT_VALUE, 1, 9, "\0<c/></a>"s},
    {"InChildTag", "<a><b\0/></a>"s, KELP_ERROR_NULL_OR_EOF, 0, 0, "\0/></a>"s},
    {"InCommentTag", "<a><!--x\0--></a>"s, KELP_ERROR_NULL_OR_EOF, 0, 0, "\0--></a>"s},
    {"InCdataSection", "<a><![CDATA[x\0]]></a>"s, KELP_ERROR_NULL_OR_EOF, 0, 0, "\0]]></a>"s},
};

INSTANTIATE_TEST_SUITE_P(Streams, NulWhileStreaming, ::testing::ValuesIn(kNulCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
