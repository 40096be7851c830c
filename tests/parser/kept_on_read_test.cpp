// What real documents hold and a read must keep: an '&' that starts no known reference,
// processing instructions whose target begins with "xml", comment bodies as written,
// character references in every encoding, broken UTF-8 next to markup, line breaks in
// attribute values, and end tags with white space before the '>'. Each text goes
// through every reader, which must all give the same tree.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "parser/readers.h"
#include "support/errors.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;
using kelp_test::kReaderNames;
using kelp_test::kReaders;
using kelp_test::Read;
using kelp_test::Reader;

struct KeptCase {
  const char* name;
  std::string xml;
  const char* tree;  // DumpNode of the document, the same from every reader
  int error;         // KELP_NO_ERROR, or what every reader records
};

class KeptOnRead : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptOnRead, ByEveryReader) {
  const KeptCase& c = GetParam();
  for (Reader reader : kReaders) {
    SCOPED_TRACE(kReaderNames[reader]);
    KelpDocument doc;
    EXPECT_EQ(Read(reader, c.xml, &doc), c.error == KELP_NO_ERROR) << doc.ErrorDesc();
    EXPECT_EQ(doc.ErrorId(), c.error) << doc.ErrorDesc();
    EXPECT_EQ(DumpNode(&doc), c.tree);
  }
}

const KeptCase kKept[] = {
    // An '&' that starts no known reference is kept; known ones still decode.
    {"AmpersandInText", "<a>Enewetak & Ujelang</a>", "E(a){T'Enewetak & Ujelang'}", KELP_NO_ERROR},
    {"EntityInText", "<a>&nbsp;x</a>", "E(a){T'&nbsp;x'}", KELP_NO_ERROR},
    {"EntityInAttribute", "<svg xmlns=\"&ns_svg;\"/>", "E(svg)[xmlns=&ns_svg;]", KELP_NO_ERROR},
    {"AmpersandInAttribute", "<a href='s?a=1&b=2'/>", "E(a)[href=s?a=1&b=2]", KELP_NO_ERROR},
    {"UpperCaseEntityIsNotOne", "<a>&AMP;</a>", "E(a){T'&AMP;'}", KELP_NO_ERROR},
    {"AmpersandAtTheEndOfText", "<a>x &</a>", "E(a){T'x &'}", KELP_NO_ERROR},
    {"HashWithoutReferenceFails", "<a x='&#'/>", "E(a)", KELP_ERROR_PARSING_ELEMENT},
    {"KnownReferencesDecode", "<a>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</a>", "E(a){T'<&>\"'AB'}",
     KELP_NO_ERROR},
    {"MalformedReferenceFails", "<a>&#xZZ;</a>", "E(a)", KELP_ERROR_READING_ELEMENT_VALUE},
    {"MalformedReferenceInValueFails", "<a x='&#1x;'/>", "E(a)", KELP_ERROR_PARSING_ELEMENT},

    // Only "<?xml" and then white space, '?' or '>' begins a declaration.
    {"StylesheetIsUnknown", "<?xml-stylesheet href=\"s.xsl\"?><a/>",
     "U'?xml-stylesheet href=\"s.xsl\"?' E(a)", KELP_NO_ERROR},
    {"ModelIsUnknown", "<?xml-model href='m.rng'?>\n<a/>", "U'?xml-model href='m.rng'?' E(a)",
     KELP_NO_ERROR},
    {"UnknownInsideAnElement", "<a><?xml-stylesheet x?></a>", "E(a){U'?xml-stylesheet x?'}",
     KELP_NO_ERROR},
    {"DeclarationCaseIgnored", "<?XML version='1.0'?><a/>", "X(1.0,,) E(a)", KELP_NO_ERROR},
    {"DeclarationThenLineBreak", "<?xml\nversion='1.0'?><a/>", "X(1.0,,) E(a)", KELP_NO_ERROR},
    {"DeclarationWithoutAttributes", "<?xml?><a/>", "X(,,) E(a)", KELP_NO_ERROR},

    // Comments keep their bytes.
    {"CommentKeepsReferences", "<a><!-- &lt;b&gt; &e; --></a>", "E(a){C' &lt;b&gt; &e; '}",
     KELP_NO_ERROR},
    {"CommentKeepsMalformedReference", "<!-- &#65 x; --><a/>", "C' &#65 x; ' E(a)", KELP_NO_ERROR},

    // Character references keep their character whatever the encoding.
    {"UnknownEncodingWritesUtf8", "<a>Edit&#8230; &#x2192;</a>",
     "E(a){T'Edit\xE2\x80\xA6 \xE2\x86\x92'}", KELP_NO_ERROR},
    {"AsciiKeepsTheReference", "<?xml version='1.0' encoding='ASCII'?><a x='&#xE9;'>&#8230;</a>",
     "X(1.0,ASCII,) E(a)[x=&#xE9;]{T'&#x2026;'}", KELP_NO_ERROR},
    {"AsciiDecodesAscii", "<?xml encoding='ASCII'?><a>&#65;</a>", "X(,ASCII,) E(a){T'A'}",
     KELP_NO_ERROR},
    {"Latin1KeepsItsBytes", "<?xml encoding='latin1'?><a>&#xE9;&#x2026;</a>",
     "X(,latin1,) E(a){T'\xE9&#x2026;'}", KELP_NO_ERROR},

    // Broken UTF-8 never takes in the markup after it.
    {"LatinByteBeforeMarkup", "<?xml encoding='UTF-8'?><a>caf\xE9<b/></a>",
     "X(,UTF-8,) E(a){T'caf\xE9',E(b)}", KELP_NO_ERROR},
    {"LatinByteBeforeQuote", "<?xml encoding='UTF-8'?><a x='\xE9'/>", "X(,UTF-8,) E(a)[x=\xE9]",
     KELP_NO_ERROR},
    {"LatinByteInName", "\xEF\xBB\xBF<a\xE9></a\xE9>", "E(a\xE9)", KELP_NO_ERROR},
    {"CutSequenceBeforeEndTag", "\xEF\xBB\xBF<a>\xE2\x82</a>", "E(a){T'\xE2\x82'}", KELP_NO_ERROR},
    {"ValidUtf8Unchanged", "\xEF\xBB\xBF<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>",
     "E(a){T'\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'}", KELP_NO_ERROR},

    // Literal tabs and line breaks in an attribute value are spaces; references are not.
    {"ValueTabAndLineBreaks", "<a x='a\tb\nc\rd\r\ne'/>", "E(a)[x=a b c d e]", KELP_NO_ERROR},
    {"ValueBreakAtTheEdges", "<a x=\"\n  a\n\"/>", "E(a)[x=   a ]", KELP_NO_ERROR},
    {"ValueReferencesKeepTheirCharacter", "<a x='&#10;&#x9;&#13;'/>", "E(a)[x=\n\t\r]",
     KELP_NO_ERROR},

    // White space may stand before the '>' of an end tag.
    {"SpaceBeforeEndTagClose", "<a>x</a >", "E(a){T'x'}", KELP_NO_ERROR},
    {"LineBreakBeforeEndTagClose", "<a><b>x</b\n\t></a\n>", "E(a){E(b){T'x'}}", KELP_NO_ERROR},
    {"SpaceAfterSlashFails", "<a>x</ a>", "E(a){T'x'}", KELP_ERROR_READING_END_TAG},
    {"OtherNameFails", "<a>x</a b>", "E(a){T'x'}", KELP_ERROR_READING_END_TAG},
};

INSTANTIATE_TEST_SUITE_P(Issue, KeptOnRead, ::testing::ValuesIn(kKept),
                         [](const auto& row) { return std::string(row.param.name); });

// Rows and columns follow the same rule: a broken sequence is one column, a stray byte
// one of its own, and a stray byte before a line feed does not shift the rows after it.
struct PositionCase {
  const char* name;
  const char* xml;  // its root holds one element b
  int row, col;     // where b starts, from 1
};

class PositionAfterBrokenUtf8 : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionAfterBrokenUtf8, Counts) {
  const PositionCase& c = GetParam();
  KelpDocument doc;
  ASSERT_NE(doc.Parse(c.xml, nullptr, KELP_ENCODING_UTF8), nullptr) << doc.ErrorDesc();
  const KelpElement* b = doc.RootElement()->FirstChildElement("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Row(), c.row);
  EXPECT_EQ(b->Column(), c.col);
}

const PositionCase kPositions[] = {
    {"LeadByteBeforeLineFeed", "<a>\xC3\n<b/></a>", 2, 1},
    {"EFBeforeLineFeeds", "<a>\xEF\n\n<b/></a>", 3, 1},
    {"CutSequenceBeforeMarkup", "<a>\xE2\x82<b/></a>", 1, 5},
    {"StrayContinuationBytes", "<a>\x82\x82<b/></a>", 1, 6},
    {"ValidSequenceIsOneColumn", "<a>\xE2\x82\xAC<b/></a>", 1, 5},
};

INSTANTIATE_TEST_SUITE_P(Issue, PositionAfterBrokenUtf8, ::testing::ValuesIn(kPositions),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AttributeValue, CarriageReturnLineFeedIsOneSpaceInParse) {
  KelpDocument doc;
  ASSERT_NE(doc.Parse("<a x='1\r\n2' y='1\r\r2'/>"), nullptr);
  EXPECT_STREQ(doc.RootElement()->Attribute("x"), "1 2");
  EXPECT_STREQ(doc.RootElement()->Attribute("y"), "1  2");
}

TEST(Declaration, CalledDirectlyRefusesOtherProcessingInstructions) {
  KelpDocument doc;
  KelpDeclaration* declaration = new KelpDeclaration();
  doc.LinkEndChild(declaration);
  EXPECT_EQ(declaration->Parse("<?xml-stylesheet href='a'?>"), nullptr);
  EXPECT_TRUE(kelp_test::HasError(doc, KELP_ERROR_PARSING_DECLARATION, 0, 0));
}

}  // namespace
