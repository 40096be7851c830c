// How a document parse settles its encoding, and what the encoding changes: character
// references become UTF-8 or a single byte, and a byte-order mark is white space only
// in UTF-8 mode.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

// Parses small documents and looks at what became of a character reference, which shows the
// encoding the parse settled on. Each EncodingCase row pairs an input and a caller's encoding with
// the text expected in the root element. The tests after the table follow the byte-order mark:
// when it sets UseBom, how long that lasts, and where the mark is skipped or kept as text. The
// last one reads names and text holding raw UTF-8 bytes.
struct EncodingCase {
  const char* name;
  const char* xml;  // its root element holds the text &#xE9;
  KelpEncoding given;
  const char* text;  // what the reference became
};

class SettlesEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(SettlesEncoding, FromMarkOrFirstDeclaration) {
  const EncodingCase& c = GetParam();
  KelpDocument doc;
  // The third argument is the caller's choice; KELP_ENCODING_UNKNOWN leaves the decision to the
  // document.
  ASSERT_NE(doc.Parse(c.xml, nullptr, c.given), nullptr) << doc.ErrorDesc();
  ASSERT_NE(doc.RootElement(), nullptr);
  EXPECT_EQ(std::string(doc.RootElement()->GetText()), c.text);
}

// The two forms of U+00E9. In UTF-8 its bits split into 00011 and 101001, giving 0xC3 0xA9; in
// Latin-1 it is the single byte 0xE9.
const char kUtf8[] = "\xC3\xA9";
const char kByte[] = "\xE9";
const KelpEncoding UN = KELP_ENCODING_UNKNOWN;

// The rows fix an order: an encoding given by the caller beats the declaration, a byte-order mark
// beats it too, then the first declaration decides, and with none of these the text is UTF-8.
// Names are matched unevenly: 'UTF-8-whatever' passes as UTF-8 by its prefix, while 'ISO-8859-15'
// is not taken for Latin-1. Under other names, such as ASCII or UTF-16, a reference above 0x7F
// stays a reference, so &#8230; comes out as &#x2026;.
const EncodingCase kEncodings[] = {
    {"NoDeclarationYetIsUtf8", "<a>&#xE9;</a>", UN, kUtf8},
    {"NoDeclarationArrow", "<a>&#x2192;</a>", UN, "\xE2\x86\x92"},
    {"NoDeclarationEllipsis", "<a>Edit&#8230;</a>", UN, "Edit\xE2\x80\xA6"},
    {"AsciiKeepsReference", "<?xml encoding='ASCII'?><a>&#xE9;</a>", UN, "&#xE9;"},
    {"AsciiKeepsEllipsis", "<?xml encoding='ASCII'?><a>Edit&#8230;</a>", UN, "Edit&#x2026;"},
    {"AsciiDecodesAscii", "<?xml encoding='ASCII'?><a>&#65;&#x7F;</a>", UN, "A\x7F"},
    {"Latin1KeepsReferenceAbove255", "<?xml encoding='ISO-8859-1'?><a>&#x2026;</a>", UN,
     "&#x2026;"},
    {"Latin1CaseIgnored", "<?xml encoding='iso-8859-1'?><a>&#xE9;</a>", UN, kByte},
    {"Latin1Alias", "<?xml encoding='LATIN1'?><a>&#xFF;</a>", UN, "\xFF"},
    {"Latin1NameMustBeWhole", "<?xml encoding='ISO-8859-15'?><a>&#xE9;</a>", UN, "&#xE9;"},
    {"DeclarationWithoutEncodingIsUtf8", "<?xml version='1.0'?><a>&#xE9;</a>", UN, kUtf8},
    {"Utf8", "<?xml version='1.0' encoding='UTF-8'?><a>&#xE9;</a>", UN, kUtf8},
    {"LowerCaseUtf8", "<?xml encoding='utf-8'?><a>&#xE9;</a>", UN, kUtf8},
    {"Utf8WithoutDash", "<?xml encoding='Utf8'?><a>&#xE9;</a>", UN, kUtf8},
    {"Utf8Prefix", "<?xml encoding='UTF-8-whatever'?><a>&#xE9;</a>", UN, kUtf8},
    {"Latin1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>&#xE9;</a>", UN, kByte},
    {"Utf16IsLegacy", "<?xml encoding='UTF-16'?><a>&#xE9;</a>", UN, "&#xE9;"},
    {"DeclarationAfterComment", "<!-- c --><?xml encoding='UTF-8'?><a>&#xE9;</a>", UN, kUtf8},
    {"FirstDeclarationWins", "<?xml encoding='latin1'?><?xml encoding='UTF-8'?><a>&#xE9;</a>", UN,
     kByte},
    {"ByteOrderMark", "\xEF\xBB\xBF<a>&#xE9;</a>", UN, kUtf8},
    {"MarkBeatsDeclaration", "\xEF\xBB\xBF<?xml encoding='latin1'?><a>&#xE9;</a>", UN, kUtf8},
    {"GivenUtf8BeatsDeclaration", "<?xml encoding='latin1'?><a>&#xE9;</a>", KELP_ENCODING_UTF8,
     kUtf8},
    {"GivenLegacyBeatsDeclaration", "<?xml encoding='UTF-8'?><a>&#xE9;</a>", KELP_ENCODING_LEGACY,
     "&#xE9;"},
};

INSTANTIATE_TEST_SUITE_P(Parse, SettlesEncoding, ::testing::ValuesIn(kEncodings),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ByteOrderMark, SetsUseBomOnlyWhenDetected) {
  KelpDocument detected;
  EXPECT_NE(detected.Parse("\xEF\xBB\xBF<a/>"), nullptr);
  EXPECT_TRUE(detected.UseBom());
  // The three bytes of the mark take up no column, so the element still starts at column 1.
  EXPECT_EQ(detected.RootElement()->Column(), 1);

  KelpDocument given;
  // Same bytes as above, but the caller has named the encoding, so the mark is not used for
  // detection and UseBom stays false.
  EXPECT_NE(given.Parse("\xEF\xBB\xBF<a/>", nullptr, KELP_ENCODING_UTF8), nullptr);
  EXPECT_FALSE(given.UseBom());

  KelpDocument none;
  EXPECT_NE(none.Parse("<a/>"), nullptr);
  EXPECT_FALSE(none.UseBom());
}

TEST(ByteOrderMark, StaysSetThroughLaterParses) {
  KelpDocument doc;
  EXPECT_NE(doc.Parse("\xEF\xBB\xBF<a/>"), nullptr);
  // Clear leaves UseBom alone, and so does parsing text without a mark. A document object that is
  // reused therefore still asks for a mark because of its first input.
  doc.Clear();
  EXPECT_NE(doc.Parse("<a/>"), nullptr);
  EXPECT_TRUE(doc.UseBom());
}

// In single-byte mode the three bytes are characters like any other: text before the
// root element.
TEST(ByteOrderMark, IsTextInSingleByteMode) {
  KelpDocument doc;
  EXPECT_NE(doc.Parse("\xEF\xBB\xBF<a/>", nullptr, KELP_ENCODING_LEGACY), nullptr);
  EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
  ASSERT_NE(doc.FirstChild(), nullptr);
  ASSERT_NE(doc.FirstChild()->ToText(), nullptr);
  EXPECT_STREQ(doc.FirstChild()->Value(), "\xEF\xBB\xBF");
  // The text in front does not stop <a/> from being found as the root element.
  EXPECT_NE(doc.RootElement(), nullptr);
  EXPECT_FALSE(doc.UseBom());
}

TEST(ByteOrderMark, BetweenNodesIsSkippedInUtf8) {
  KelpDocument doc;
  // The second mark stands where white space may, between two top-level elements. If it were not
  // skipped there, it would be read as text, as in single-byte mode.
  EXPECT_NE(doc.Parse("\xEF\xBB\xBF<a/>\xEF\xBB\xBF<b/>"), nullptr);
  EXPECT_NE(doc.FirstChildElement("b"), nullptr);
}

TEST(Utf8Names, AreTakenRaw) {
  KelpDocument doc;
  // The encoding is passed in because the input has neither a mark nor a declaration. The end tag
  // has to match the start tag's bytes.
  ASSERT_NE(doc.Parse("<\xC3\xA9t\xC3\xA9 \xC3\xA0='1'>caf\xC3\xA9</\xC3\xA9t\xC3\xA9>", nullptr,
                      KELP_ENCODING_UTF8),
            nullptr);
  const KelpElement* root = doc.RootElement();
  EXPECT_STREQ(root->Value(), "\xC3\xA9t\xC3\xA9");
  // The lookup is given the same UTF-8 bytes as the input holds, since names are stored undecoded.
  EXPECT_STREQ(root->Attribute("\xC3\xA0"), "1");
  EXPECT_STREQ(root->GetText(), "caf\xC3\xA9");
}

}  // namespace
