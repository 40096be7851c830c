// What stored text becomes on every output channel (Print, PrintGZ, KelpPrinter, the
// string and stream operators, a host's writer), by where the node stands: a stored
// «&#x...;» is a reference only in a legacy document and a stored «&name;» only in a
// document with a document type declaration; every other '&' is escaped. CDATA
// sections that hold "]]>" are split so that they stay well-formed.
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

// Which kind of reference a stored text spells, if any.
enum Spelled { kNoReference, kCharacter, kEntity };

struct StoredCase {
  const char* name;
  Where where;
  std::string stored;
  std::string written;  // the bytes for `stored` where its kind of reference is kept
  Spelled spells = kNoReference;
  std::string escaped = "";  // ... and where it is not (for a kind other than none)
};

// Where the node is printed from: no document, or a document that keeps the one kind,
// the other, both or neither.
struct Place {
  const char* name;
  bool inDocument;
  bool legacy;
  bool doctype;
};

const Place kPlaces[] = {
    {"Alone", false, false, false},          {"Utf8Document", true, false, false},
    {"LegacyDocument", true, true, false},   {"DoctypeDocument", true, false, true},
    {"LegacyWithDoctype", true, true, true},
};

std::string Expected(const StoredCase& c, const Place& place) {
  if (c.spells == kCharacter && !place.legacy) return c.escaped;
  if (c.spells == kEntity && !place.doctype) return c.escaped;
  return c.written;
}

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

// The element e around the written bytes, in Print's layout and in the compact one;
// the printer's default layout adds a line break after it.
std::string InLayout(const StoredCase& c, const std::string& written) {
  switch (c.where) {
    case kText:
      return "<e>" + written + "</e>";
    case kAttribute:
      return "<e a=\"" + written + "\" />";
    case kCdata:
      return "<e><![CDATA[" + written + "]]></e>";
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

class EveryChannel : public ::testing::TestWithParam<std::tuple<StoredCase, Place>> {};

TEST_P(EveryChannel, WritesTheSameBytes) {
  const StoredCase& c = std::get<0>(GetParam());
  const Place& place = std::get<1>(GetParam());
  KelpDocument doc;
  if (place.legacy) {
    doc.Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>");
    ASSERT_TRUE(doc.LegacyEncoding());
  }
  if (place.doctype) doc.LinkEndChild(kelp_test::Unknown("!DOCTYPE e"));
  std::unique_ptr<KelpNode> alone(Build(c));
  const KelpNode* e = alone.get();
  if (place.inDocument) e = doc.LinkEndChild(alone.release());

  const std::string expected = InLayout(c, Expected(c, place));
  EXPECT_EQ(kelp_test::Printed(*e), expected);
  EXPECT_EQ(PrintedGz(*e), expected);
  EXPECT_EQ(kelp_test::Indented(*e), expected + "\n");
  EXPECT_EQ(kelp_test::Compact(*e), expected);
  std::ostringstream stream;
  stream << *e;
  EXPECT_EQ(stream.str(), expected);
  EXPECT_EQ(kelp_test::Written(*e, [](KelpWriter&) {}), expected);
}

const StoredCase kStoredCases[] = {
    {"AmpersandBetweenWords", kText, "a & b", "a &amp; b"},
    {"EntityReferenceKept", kText, "&nbsp;", "&nbsp;", kEntity, "&amp;nbsp;"},
    {"EntityReferenceInsideText", kText, "x&nbsp;y&copy;", "x&nbsp;y&copy;", kEntity,
     "x&amp;nbsp;y&amp;copy;"},
    // A parse decodes the predefined five, so stored text spelling one is text: written
    // as a reference it would read back as the character.
    {"PredefinedEntityTextEscaped", kText, "&lt;b&gt;", "&amp;lt;b&amp;gt;"},
    {"EveryPredefinedNameEscaped", kText, "&amp;&quot;&apos;", "&amp;amp;&amp;quot;&amp;apos;"},
    {"PredefinedNameInAttribute", kAttribute, "&lt;", "&amp;lt;"},
    {"LongerNameStartingLikeAPredefinedOne", kText, "&ltx;&amps;", "&ltx;&amps;", kEntity,
     "&amp;ltx;&amp;amps;"},
    {"NameCharacters", kText, "&a-b.c:d_9;", "&a-b.c:d_9;", kEntity, "&amp;a-b.c:d_9;"},
    {"NameStartingWithColonOrUnderscore", kText, "&:a;&_b;", "&:a;&_b;", kEntity,
     "&amp;:a;&amp;_b;"},
    {"Utf8Name", kText, "&\xc3\xa9t\xc3\xa9;", "&\xc3\xa9t\xc3\xa9;", kEntity,
     "&amp;\xc3\xa9t\xc3\xa9;"},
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
    {"HexReferenceKept", kText, "&#x2026;", "&#x2026;", kCharacter, "&amp;#x2026;"},
    // Kept, the reference is copied up to its ';' whatever it holds.
    {"HexReferenceCopiedRaw", kText, "&#x<;", "&#x<;", kCharacter, "&amp;#x&lt;;"},
    {"UpperCaseHexEscaped", kText, "&#X41;", "&amp;#X41;"},
    {"HexReferenceInAttribute", kAttribute, "&#xA0;", "&#xA0;", kCharacter, "&amp;#xA0;"},
    {"ReferenceThenLoneAmpersand", kText, "&a;&", "&a;&amp;", kEntity, "&amp;a;&amp;"},
    {"AttributeEntityReference", kAttribute, "&ns_svg;", "&ns_svg;", kEntity, "&amp;ns_svg;"},
    {"AttributeAmpersand", kAttribute, "Enewetak & Ujelang", "Enewetak &amp; Ujelang"},
    {"CdataAmpersandRaw", kCdata, "a & &nbsp; &#x41;", "a & &nbsp; &#x41;"},
    {"CdataEndMarkerSplit", kCdata, "a]]>b", "a]]]]><![CDATA[>b"},
    {"CdataOnlyEndMarker", kCdata, "]]>", "]]]]><![CDATA[>"},
    {"CdataTwoEndMarkers", kCdata, "]]>]]>", "]]]]><![CDATA[>]]]]><![CDATA[>"},
    {"CdataLongerBracketRun", kCdata, "]]]]>", "]]]]]]><![CDATA[>"},
    {"CdataEndMarkerAtTheEnd", kCdata, "x]]>", "x]]]]><![CDATA[>"},
    {"CdataBracketsWithoutEnd", kCdata, "]] ]>", "]] ]>"},
    {"CdataEndsInBrackets", kCdata, "x]]", "x]]"},
};

INSTANTIATE_TEST_SUITE_P(Output, EveryChannel,
                         ::testing::Combine(::testing::ValuesIn(kStoredCases),
                                            ::testing::ValuesIn(kPlaces)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  std::get<1>(row.param).name;
                         });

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

// Text read from escaped predefined names, and text that only spells a reference
// where no reference of its kind is kept, keeps its meaning through a save and a load.
TEST(EscapedReferences, ReadBackAsTheSameText) {
  for (const char* xml : {"<a>&amp;lt;b&amp;gt; &amp;amp; &amp;quot;&amp;apos;</a>",
                          "<a v=\"&amp;lt;x&amp;gt;\">&amp;lt;</a>", "<a>&nbsp;&amp;lt;</a>",
                          "<a v=\"&amp;nbsp;\">&amp;#x0a;&amp;Atilde;&amp;#x023DF;</a>"}) {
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

// A reference the parse keeps as text, in a legacy document or one with a document
// type declaration, is written back as the reference it was.
TEST(KeptReferences, SurviveASaveAndALoad) {
  for (const char* xml :
       {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"&#8212;\">&#8212;&#x2026;</a>",
        "<!DOCTYPE a [<!ENTITY n \"x\">]><a v=\"&n;\">&n;&nbsp;</a>"}) {
    KelpDocument first;
    first.Parse(xml);
    ASSERT_FALSE(first.Error()) << xml;
    const std::string written = kelp_test::Compact(first);
    KelpDocument second;
    second.Parse(written.c_str());
    ASSERT_FALSE(second.Error()) << written;
    EXPECT_EQ(kelp_test::Compact(second), written);
    EXPECT_STREQ(second.RootElement()->GetText(), first.RootElement()->GetText()) << written;
    EXPECT_STREQ(second.RootElement()->Attribute("v"), first.RootElement()->Attribute("v"));
    EXPECT_EQ(written.find("&amp;"), std::string::npos) << written;
  }
}

// A copy of a legacy document keeps its references as the original does.
TEST(KeptReferences, CopiesCarryTheLegacyEncoding) {
  KelpDocument doc;
  doc.Parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>&#x2014;</a>");
  ASSERT_TRUE(doc.LegacyEncoding());
  KelpDocument copy(doc);
  EXPECT_TRUE(copy.LegacyEncoding());
  EXPECT_EQ(kelp_test::Compact(*copy.RootElement()), "<a>&#x2014;</a>");
  KelpDocument utf8;
  utf8.Parse("<a/>");
  EXPECT_FALSE(utf8.LegacyEncoding());
  copy = utf8;
  EXPECT_FALSE(copy.LegacyEncoding());
  doc.Parse("<a/>", nullptr, KELP_ENCODING_LEGACY);
  EXPECT_TRUE(doc.LegacyEncoding());
  doc.Parse("<?xml version=\"1.0\"?><a/>");
  EXPECT_FALSE(doc.LegacyEncoding()) << "every parse settles it anew";
}

}  // namespace
