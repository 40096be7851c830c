// What stored text becomes on every output channel (Print, PrintGZ, KelpPrinter, the
// string and stream operators): entity references kept as references, every other '&'
// escaped, and CDATA sections that hold "]]>" split so that they stay well-formed.
#include <zlib.h>

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/print.h"
#include "support/temp_dir.h"
#include "support/trees.h"

namespace {

using kelp_test::Cdata;
using kelp_test::El;
using kelp_test::Tx;

enum Where { kText, kAttribute, kCdata };

struct StoredCase {
  const char* name;
  Where where;
  std::string stored;
  std::string written;  // the bytes that stand for `stored` in every channel's output
};

KelpNode* Build(const StoredCase& c) {
  switch (c.where) {
    case kText:
      return El("e", {Tx(c.stored)});
    case kAttribute:
      return El("e", {{"a", c.stored}});
    case kCdata:
      return El("e", {Cdata(c.stored)});
  }
  return nullptr;
}

// The element e around the written bytes, in Print's layout and in the printer's
// compact one; the printer's default layout is the compact one with line breaks.
std::string InPrintLayout(const StoredCase& c) {
  switch (c.where) {
    case kText:
      return "<e>" + c.written + "</e>";
    case kAttribute:
      return "<e a=\"" + c.written + "\" />";
    case kCdata:
      return "<e><![CDATA[" + c.written + "]]></e>";
  }
  return "";
}

std::string InCompactLayout(const StoredCase& c) {
  switch (c.where) {
    case kText:
      return "<e>" + c.written + "</e>";
    case kAttribute:
      return "<e a=\"" + c.written + "\" />";
    case kCdata:
      return "<e><![CDATA[" + c.written + "]]></e>";
  }
  return "";
}

std::string InPrinterLayout(const StoredCase& c) {
  switch (c.where) {
    case kText:
      return "<e>" + c.written + "</e>\n";
    case kAttribute:
      return "<e a=\"" + c.written + "\" />\n";
    case kCdata:
      return "<e><![CDATA[" + c.written + "]]></e>\n";
  }
  return "";
}

std::string PrintedGz(const KelpNode& node) {
  kelp_test::TempDir dir;
  const std::string path = dir.Path("out.xml.gz");
  gzFile gz = gzopen(path.c_str(), "wb");
  EXPECT_NE(gz, nullptr);
  if (!gz) return "<no gzip>";
  node.PrintGZ(gz, 0);
  gzclose(gz);
  return kelp_test::ReadGz(path);
}

class EveryChannel : public ::testing::TestWithParam<StoredCase> {};

TEST_P(EveryChannel, WritesTheSameBytes) {
  const StoredCase& c = GetParam();
  std::unique_ptr<KelpNode> e(Build(c));
  EXPECT_EQ(kelp_test::Printed(*e), InPrintLayout(c));
  EXPECT_EQ(PrintedGz(*e), InPrintLayout(c));
  EXPECT_EQ(kelp_test::Indented(*e), InPrinterLayout(c));
  EXPECT_EQ(kelp_test::Compact(*e), InCompactLayout(c));
  std::ostringstream stream;
  stream << *e;
  EXPECT_EQ(stream.str(), InCompactLayout(c));
}

const StoredCase kStoredCases[] = {
    {"AmpersandBetweenWords", kText, "a & b", "a &amp; b"},
    {"EntityReferenceKept", kText, "&nbsp;", "&nbsp;"},
    {"EntityReferenceInsideText", kText, "x&nbsp;y&copy;", "x&nbsp;y&copy;"},
    // A parse decodes the predefined five, so stored text spelling one is text: written
    // as a reference it would read back as the character.
    {"PredefinedEntityTextEscaped", kText, "&lt;b&gt;", "&amp;lt;b&amp;gt;"},
    {"EveryPredefinedNameEscaped", kText, "&amp;&quot;&apos;", "&amp;amp;&amp;quot;&amp;apos;"},
    {"PredefinedNameInAttribute", kAttribute, "&lt;", "&amp;lt;"},
    {"LongerNameStartingLikeAPredefinedOne", kText, "&ltx;&amps;", "&ltx;&amps;"},
    {"NameCharacters", kText, "&a-b.c:d_9;", "&a-b.c:d_9;"},
    {"NameStartingWithColonOrUnderscore", kText, "&:a;&_b;", "&:a;&_b;"},
    {"Utf8Name", kText, "&\xc3\xa9t\xc3\xa9;", "&\xc3\xa9t\xc3\xa9;"},
    {"NameWithoutSemicolon", kText, "&nbsp x", "&amp;nbsp x"},
    {"NameAtTheEnd", kText, "a&nbsp", "a&amp;nbsp"},
    {"AmpersandAtTheEnd", kText, "a&", "a&amp;"},
    {"EmptyName", kText, "&;", "&amp;;"},
    {"NameStartingWithDigit", kText, "&1a;", "&amp;1a;"},
    {"NameStartingWithDash", kText, "&-a;", "&amp;-a;"},
    {"SpaceInsideName", kText, "&a b;", "&amp;a b;"},
    {"LineBreakInsideName", kText, "&a\n;", "&amp;a&#x0A;;"},
    {"SpecialCharacterEndsName", kText, "&a<;", "&amp;a&lt;;"},
    {"DecimalReferenceEscaped", kText, "&#65;", "&amp;#65;"},
    {"HexReferenceKept", kText, "&#x2026;", "&#x2026;"},
    {"ReferenceThenLoneAmpersand", kText, "&a;&", "&a;&amp;"},
    {"AttributeEntityReference", kAttribute, "&ns_svg;", "&ns_svg;"},
    {"AttributeAmpersand", kAttribute, "Enewetak & Ujelang", "Enewetak &amp; Ujelang"},
    {"CdataAmpersandRaw", kCdata, "a & &nbsp;", "a & &nbsp;"},
    {"CdataEndMarkerSplit", kCdata, "a]]>b", "a]]]]><![CDATA[>b"},
    {"CdataOnlyEndMarker", kCdata, "]]>", "]]]]><![CDATA[>"},
    {"CdataTwoEndMarkers", kCdata, "]]>]]>", "]]]]><![CDATA[>]]]]><![CDATA[>"},
    {"CdataLongerBracketRun", kCdata, "]]]]>", "]]]]]]><![CDATA[>"},
    {"CdataEndMarkerAtTheEnd", kCdata, "x]]>", "x]]]]><![CDATA[>"},
    {"CdataBracketsWithoutEnd", kCdata, "]] ]>", "]] ]>"},
    {"CdataEndsInBrackets", kCdata, "x]]", "x]]"},
};

INSTANTIATE_TEST_SUITE_P(Output, EveryChannel, ::testing::ValuesIn(kStoredCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A section that held "]]>" reads back as the same text, now in two sections.
TEST(CdataEndMarker, ReadsBackAsTheSameText) {
  for (const char* content : {"a]]>b", "]]>", "]]>]]>x]]>"}) {
    std::unique_ptr<KelpNode> e(El("e", {Cdata(content)}));
    const std::string written = kelp_test::Compact(*e);
    KelpDocument doc;
    doc.Parse(written.c_str());
    ASSERT_FALSE(doc.Error()) << written << ": " << doc.ErrorDesc();
    std::string text;
    for (const KelpNode* n = doc.RootElement()->FirstChild(); n; n = n->NextSibling()) {
      ASSERT_NE(n->ToText(), nullptr);
      EXPECT_TRUE(n->ToText()->CDATA());
      text += n->ValueStr();
    }
    EXPECT_EQ(text, content) << written;
  }
}

// Text read from escaped predefined names keeps its meaning through a save and a load;
// a kept entity reference stays a reference.
TEST(EscapedReferences, ReadBackAsTheSameText) {
  for (const char* xml : {"<a>&amp;lt;b&amp;gt; &amp;amp; &amp;quot;&amp;apos;</a>",
                          "<a v=\"&amp;lt;x&amp;gt;\">&amp;lt;</a>", "<a>&nbsp;&amp;lt;</a>"}) {
    KelpDocument first;
    first.Parse(xml);
    ASSERT_FALSE(first.Error()) << xml;
    const std::string written = kelp_test::Compact(*first.RootElement());
    KelpDocument second;
    second.Parse(written.c_str());
    ASSERT_FALSE(second.Error()) << written;
    EXPECT_EQ(kelp_test::Compact(*second.RootElement()), written) << xml;
    EXPECT_STREQ(second.RootElement()->GetText(), first.RootElement()->GetText()) << written;
    const char* v1 = first.RootElement()->Attribute("v");
    const char* v2 = second.RootElement()->Attribute("v");
    EXPECT_EQ(std::string(v2 ? v2 : ""), std::string(v1 ? v1 : "")) << written;
  }
}

}  // namespace
