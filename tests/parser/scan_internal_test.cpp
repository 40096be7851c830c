// Scanning primitives: white space, names, prefix tests and text with its references
// and condensing. ReadText is also checked against a plain per-character reading over
// many generated inputs, since its run-at-a-time path must give the very same text and
// stop at the very same byte.
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "parser/char_decode.h"
#include "parser/scan.h"

namespace {

// The encoding changes results, so kTexts gives some inputs under both: the reference &#xE9;
// becomes the two bytes C3 A9 under U8 but stays as written under SB, which still decodes the
// ASCII reference &#x41; to A.
const KelpEncoding U8 = KELP_ENCODING_UTF8;
const KelpEncoding SB = KELP_ENCODING_LEGACY;

// Sets condenseWhiteSpace for one test and restores it afterwards.
class CondenseSetting {
 public:
  // The initializer reads the global before the body overwrites it; assigning first would save the
  // new value.
  explicit CondenseSetting(bool on) : saved_(kelp::condenseWhiteSpace) {
    kelp::condenseWhiteSpace = on;
  }
  // Runs on each way out of the scope, also when a failed ASSERT returns from the test early, so
  // the setting does not leak into later tests.
  ~CondenseSetting() { kelp::condenseWhiteSpace = saved_; }

 private:
  bool saved_;
};

// Text that is empty from the start gives null, but text that runs out after some blanks gives a
// pointer to its terminator. Trimmed reads show the same split in the rows EmptyTrimmedIsAbsent
// and AllBlankTrimmed of kTexts.
TEST(SkipWhiteSpace, StopsAtTheFirstOtherByte) {
  EXPECT_EQ(kelp::SkipWhiteSpace(nullptr, SB), nullptr);
  EXPECT_EQ(kelp::SkipWhiteSpace("", SB), nullptr);
  const char* blank = "  \t\r\n\v\f";
  EXPECT_EQ(kelp::SkipWhiteSpace(blank, SB), blank + strlen(blank));
  const char* x = "  x";
  EXPECT_EQ(kelp::SkipWhiteSpace(x, SB), x + 2);
  const char* high = "\xA0\x85";  // not white space in any mode
  EXPECT_EQ(kelp::SkipWhiteSpace(high, U8), high);
}

TEST(SkipWhiteSpace, PassesOverByteOrderMarksOnlyInUtf8) {
  const char* bom = "\xEF\xBB\xBF  <a/>";
  EXPECT_EQ(*kelp::SkipWhiteSpace(bom, U8), '<');
  EXPECT_EQ(kelp::SkipWhiteSpace(bom, SB), bom);
  EXPECT_EQ(kelp::SkipWhiteSpace(bom, KELP_ENCODING_UNKNOWN), bom);
  // Marks, non-characters and blanks alternate here, so the scan has to try each kind again after
  // every step, or it would stop short of x.
  const char* nonChars = " \xEF\xBF\xBE\xEF\xBF\xBF \xEF\xBB\xBFx";
  EXPECT_EQ(*kelp::SkipWhiteSpace(nonChars, U8), 'x');
  const char* other = "\xEF\xBC\xA1";  // a real character that starts with 0xEF
  EXPECT_EQ(kelp::SkipWhiteSpace(other, U8), other);
  const char* cut = " \xEF\xBB";  // a mark cut short by the end
  EXPECT_EQ(kelp::SkipWhiteSpace(cut, U8), cut + 1);
}

struct NameCase {
  const char* in;
  const char* name;  // null: no name
  // Offset of the first byte after the name; not looked at where name is null.
  int stop;
};

// Digits, '-', '.' and ':' may follow in a name but not begin it. The high bytes are taken singly,
// with no check that they form whole characters, so the name that ends in a lone E9 stops at
// offset 4.
TEST(ReadName, TakesNameBytesRaw) {
  const NameCase cases[] = {
      {"_a.b-c:d e", "_a.b-c:d", 8},
      {"a", "a", 1},
      {"a1>", "a1", 2},
      {"\xC3\xA9t\xE9=", "\xC3\xA9t\xE9", 4},
      {"\x7F", "\x7F", 1},
      {":a", nullptr, 0},
      {"1a", nullptr, 0},
      {"-a", nullptr, 0},
      {".a", nullptr, 0},
      {"", nullptr, 0},
      {" a", nullptr, 0},
  };
  for (const NameCase& c : cases) {
    // The old content shows that the name is cleared, also when no name is found.
    std::string name = "old";
    const char* stop = kelp::ReadName(c.in, &name, SB);
    if (!c.name) {
      EXPECT_EQ(stop, nullptr) << c.in;
      EXPECT_EQ(name, "") << c.in;
    } else {
      ASSERT_NE(stop, nullptr) << c.in;
      EXPECT_EQ(stop - c.in, c.stop) << c.in;
      EXPECT_EQ(name, c.name);
    }
  }
}

// One byte at a time, as the reference for the run-at-a-time value reader.
const char* ReferenceReadValue(const char* p, std::string* value, char quote) {
  value->clear();
  for (;;) {
    const char c = *p;
    // A closing quote is stepped over and the terminator is not, so the result never points past
    // the end. Neither counts as a failure here: null is kept for a malformed reference.
    if (c == quote) return p + 1;
    if (!c) return p;
    if (c == '&') {
      char decoded[kelp::kCharBytes] = {};
      int len = 0;
      p = kelp::GetChar(p, decoded, &len, U8);
      if (!p) return nullptr;
      // Appended by length, not as a C string, because a reference such as &#0; decodes to a zero
      // byte.
      value->append(decoded, len);
    } else if (c == '\t' || c == '\n' || c == '\r') {
      *value += ' ';
      // CR LF is one line break and gives one space, whereas two LFs would give two. Looking at
      // p[1] stays in bounds because *p is not the terminator.
      p += (c == '\r' && p[1] == '\n') ? 2 : 1;
    } else {
      *value += c;
      ++p;
    }
  }
}

// Values of every length up to a few steps of the reader, ended by each kind of byte at
// each place, with either quote: the closing quote, the other quote (which is kept),
// the terminator, a reference, a tab, CR LF.
TEST(ReadAttributeValue, AgreesWithOneByteAtATime) {
  // No tail below starts with a semicolon, so &#6 stays malformed in these inputs and stands for
  // the case where both readers give null.
  const char* const enders[] = {"\"", "'", "", "&lt;", "&#x41;", "&#6", "\t", "\r\n", "\r", "\n"};
  for (char quote : {'"', '\''}) {
    // The growing run moves the ender to each offset from 0 to 13. With two quotes, ten enders and
    // three tails that makes 840 inputs.
    for (size_t length = 0; length <= 13; ++length) {
      for (const char* ender : enders) {
        for (const char* after : {"", "b\"c'", " x=\"1\""}) {
          const std::string in = std::string(length, 'v') + ender + after;
          std::string fast = "old", slow;
          const char* got = kelp::ReadAttributeValue(in.c_str(), &fast, quote, U8);
          const char* want = ReferenceReadValue(in.c_str(), &slow, quote);
          // Both pointers lead into the same string, so equal addresses mean the same stopping
          // byte, and two nulls agree as well. The values are compared even then: two v's before
          // &#6 must be left as vv.
          ASSERT_EQ(got, want) << testing::PrintToString(in) << " quote " << quote;
          ASSERT_EQ(fast, slow) << testing::PrintToString(in) << " quote " << quote;
        }
      }
    }
  }
}

// The second argument is the prefix the first has to start with, so swapping them changes the
// answer. Empty text matches nothing, not even an empty prefix, while an empty prefix matches text
// that has a byte left.
TEST(StringEqual, IsAPrefixTestWithOptionalAsciiFolding) {
  EXPECT_TRUE(kelp::StringEqual("<?XML", "<?xml", true, SB));
  EXPECT_FALSE(kelp::StringEqual("<?XML", "<?xml", false, SB));
  // A match says nothing about what comes next, so a caller that must tell a declaration from a
  // stylesheet instruction has to look at the following byte itself.
  EXPECT_TRUE(kelp::StringEqual("<?XML-stylesheet", "<?xml", true, U8));
  EXPECT_FALSE(kelp::StringEqual("</ab>", "</a>", false, SB));
  EXPECT_TRUE(kelp::StringEqual("</a>x", "</a>", false, SB));
  EXPECT_FALSE(kelp::StringEqual("</a", "</a>", false, SB));
  EXPECT_FALSE(kelp::StringEqual("", "", false, SB));
  EXPECT_FALSE(kelp::StringEqual("", "<", false, SB));
  EXPECT_TRUE(kelp::StringEqual("x", "", false, SB));
  EXPECT_FALSE(kelp::StringEqual("\xC9", "\xE9", true, U8));  // only ASCII folds
}

struct TextCase {
  const char* name;
  const char* in;
  // Asks for condensing, which takes effect only while kelp::condenseWhiteSpace is on.
  bool trim;
  const char* endTag;
  KelpEncoding encoding;
  const char* text;
  const char* rest;  // what follows the returned position; null for absent
};

class ReadTextTest : public ::testing::TestWithParam<TextCase> {};

// The setting is not touched here, so the trimming rows count on it being on; this is one reason
// CondenseSetting has to restore it.
TEST_P(ReadTextTest, ReadsUpToTheEndTag) {
  const TextCase& c = GetParam();
  std::string text = "old";
  const char* stop = kelp::ReadText(c.in, &text, c.trim, c.endTag, false, c.encoding);
  // Checked for failing rows too, because the text ahead of a malformed reference is part of the
  // result.
  EXPECT_EQ(text, c.text);
  if (!c.rest) {
    EXPECT_EQ(stop, nullptr);
  } else {
    ASSERT_NE(stop, nullptr);
    EXPECT_STREQ(stop, c.rest);
  }
}

// In CommentEndOverlapping the tag does not match at the first of three dashes but does at the
// second, so one dash stays in the text. In Utf8LeadByteSwallowsSpace the byte C3 announces two
// bytes and takes the blank after it as its second, so that blank is not condensed, while the one
// before the end tag is dropped. An end tag after such a byte is not swallowed, as
// Utf8LeadByteStopsAtEndTag shows.
const TextCase kTexts[] = {
    {"Condensed", "  a \r\n\t b  <x", true, "<", SB, "a b", "x"},
    {"Retained", "  a \r\n\t b  <x", false, "<", SB, "  a \r\n\t b  ", "x"},
    {"ReferencesAreNeverCondensed", "a&#32;&#32;b<", true, "<", SB, "a  b", ""},
    {"LoneAmpersandKept", "a & b<", true, "<", SB, "a & b", ""},
    {"Entities", "a &lt; b &amp;&gt;<", true, "<", U8, "a < b &>", ""},
    {"UnknownEntityKept", "&nbsp;x<", true, "<", SB, "&nbsp;x", ""},
    {"MalformedReferenceKeepsTextBefore", "ab&#1x;cd<", true, "<", SB, "ab", nullptr},
    {"MalformedReferenceRetained", "ab &#65;&#q; cd'", false, "'", SB, "ab A", nullptr},
    {"ToTheEnd", "abc", true, "<", SB, "abc", ""},
    {"RetainedToTheEnd", " abc ", false, "-->", SB, " abc ", ""},
    {"EmptyTrimmedIsAbsent", "", true, "<", SB, "", nullptr},
    {"EmptyRetainedIsTheEnd", "", false, "<", SB, "", ""},
    {"AllBlankTrimmed", "   ", true, "<", SB, "", ""},
    {"CommentEnd", "a -- b - ->-->x", false, "-->", SB, "a -- b - ->", "x"},
    {"CommentEndOverlapping", "a--->x", false, "-->", SB, "a-", "x"},
    {"QuoteEnd", "say \"hi\"' y", false, "'", SB, "say \"hi\"", " y"},
    {"Utf8LeadByteStopsAtEndTag", "\xC3<b<", true, "<", U8, "\xC3", "b<"},
    {"SingleByteStopsAtEndTag", "\xC3<b<", true, "<", SB, "\xC3", "b<"},
    {"Utf8LeadByteSwallowsSpace", "a\xC3 b <", true, "<", U8, "a\xC3 b", ""},
    {"Utf8CharacterReference", "&#xE9;<", true, "<", U8, "\xC3\xA9", ""},
    {"SingleByteReferenceAboveAscii", "&#xE9;<", true, "<", SB, "&#xE9;", ""},
    {"SingleByteReferenceAscii", "&#x41;<", true, "<", SB, "A", ""},
    {"LeadingMarkDroppedInUtf8", "\xEF\xBB\xBF x<", true, "<", U8, "x", ""},
    {"InnerMarkKept", "x \xEF\xBB\xBF y<", true, "<", U8, "x \xEF\xBB\xBF y", ""},
    {"Utf8CutByTheEnd", "ab\xE2\x82", false, "'", U8, "ab\xE2\x82", ""},
};

INSTANTIATE_TEST_SUITE_P(Text, ReadTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ReadText, EmbeddedZeroFromAReferenceIsKept) {
  std::string text;
  const char* in = "a&#0;b'";
  EXPECT_STREQ(kelp::ReadText(in, &text, false, "'", false, U8), "");
  // The length is passed because a string built from the pointer alone would end at the zero and
  // hold just the a.
  EXPECT_EQ(text, std::string("a\0b", 3));
}

// Trimming is requested but the setting overrides it, so leading blanks, the line break and
// trailing blanks all stay.
TEST(ReadText, CondensingOffRetainsEverything) {
  CondenseSetting off(false);
  std::string text;
  EXPECT_STREQ(kelp::ReadText("  a \n b  <x", &text, true, "<", false, SB), "x");
  EXPECT_EQ(text, "  a \n b  ");
}

// Folding works whichever side holds the capitals. The second call also trims, so the two blanks
// ahead of the tag are dropped.
TEST(ReadText, CaseFoldedEndTag) {
  std::string text;
  EXPECT_STREQ(kelp::ReadText("abcEND!", &text, false, "end", true, SB), "!");
  EXPECT_EQ(text, "abc");
  EXPECT_STREQ(kelp::ReadText("a b  xY.", &text, true, "Xy", true, SB), ".");
  EXPECT_EQ(text, "a b");
}

// ReadText returns the place after the tag; this function leaves the tag unread, so offset 2 is
// the '<' itself.
TEST(ReadTextUntil, StopsAtTheEndTagItself) {
  std::string text;
  const char* in = "ab<";
  EXPECT_EQ(kelp::ReadTextUntil(in, &text, true, "<", false, SB), in + 2);
  // A broken UTF-8 sequence leaves the '<' after it alone.
  const char* broken = "ab\xC3<";
  EXPECT_EQ(kelp::ReadTextUntil(broken, &text, true, "<", false, U8), broken + 3);
}

// The per-character rules, one GetChar at a time, as the reference for the fast path.
const char* ReferenceReadText(const char* p, std::string* text, bool trim, const char* endTag,
                              KelpEncoding encoding) {
  text->clear();
  if (!trim || !kelp::condenseWhiteSpace) {
    // A malformed reference makes p null, which ends the loop and is also what the function
    // returns.
    while (p && *p && !kelp::StringEqual(p, endTag, false, encoding)) {
      char c[kelp::kCharBytes] = {};
      int len = 0;
      p = kelp::GetChar(p, c, &len, encoding);
      text->append(c, len);
    }
  } else {
    // Marks are dropped here, at the start, and nowhere else, which is why InnerMarkKept holds.
    // Empty input turns p into null.
    p = kelp::SkipWhiteSpace(p, encoding);
    // A run of blanks is only remembered, and one space is written when another character follows.
    // For a, two blanks, b, a blank and the end tag, the first run becomes a space before b and
    // the last blank is never written.
    bool pending = false;
    while (p && *p && !kelp::StringEqual(p, endTag, false, encoding)) {
      // Tests the raw byte, so a blank written as &#32; goes through GetChar below and is never
      // condensed.
      if (kelp::IsWhiteSpace(*p)) {
        pending = true;
        ++p;
        continue;
      }
      // Written before the next character is decoded, so a malformed reference after blanks still
      // leaves one space at the end of the text. The fast path has to match that too.
      if (pending) *text += ' ';
      pending = false;
      char c[kelp::kCharBytes] = {};
      int len = 0;
      p = kelp::GetChar(p, c, &len, encoding);
      text->append(c, len);
    }
  }
  // A nonzero byte here means the loop stopped at the end tag, so the tag is stepped over; at the
  // terminator p stays where it is.
  if (p && *p) p += strlen(endTag);
  return p;
}

TEST(ReadText, RunsGiveTheSameResultAsOneCharacterAtATime) {
  const char* pieces[] = {"a",
                          "b",
                          " ",
                          "\t",
                          "\n",
                          "<",
                          "&",
                          "&lt;",
                          "&#65;",
                          "&#x20AC;",
                          "&#6",
                          ";",
                          "-",
                          "--",
                          "-->",
                          "'",
                          "\"",
                          "]]>",
                          "\xC3\xA9",
                          "\xC3",
                          "\xE2\x82\xAC",
                          "\xF0\x9F",
                          "\xEF\xBB\xBF",
                          "\xA9",
                          "x"};
  const char* endTags[] = {"<", "-->", "'", "\"", "]]>"};
  // The generator gives the same numbers for this seed on each run, so a failing round can be
  // repeated. Joined pieces also form tokens the list lacks, such as &#6 and a semicolon making a
  // whole reference.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string in;
    int n = rng() % 12;
    for (int i = 0; i < n; ++i) in += pieces[rng() % (sizeof(pieces) / sizeof(*pieces))];
    // The 5 is the number of entries in endTags and has to change with it.
    const char* endTag = endTags[rng() % 5];
    bool trim = rng() % 2;
    KelpEncoding encoding = (rng() % 2) ? U8 : SB;
    // Set before both readers run, since both depend on it, and undone at the end of the round.
    // About one round in four runs with condensing off.
    CondenseSetting condense(rng() % 4 != 0);

    std::string fast, slow;
    const char* a = kelp::ReadText(in.c_str(), &fast, trim, endTag, false, encoding);
    const char* b = ReferenceReadText(in.c_str(), &slow, trim, endTag, encoding);
    ASSERT_EQ(a, b) << "input '" << in << "' end " << endTag << " trim " << trim;
    ASSERT_EQ(fast, slow) << "input '" << in << "' end " << endTag << " trim " << trim;
  }
}

// The text between tags, condensed, has a reader of its own: every mix of plain runs,
// white space of each kind and length, references good and bad, UTF-8 whole and broken
// and a '<' or the end anywhere gives what one character at a time gives.
TEST(ReadText, ElementTextGivesTheSameResultAsOneCharacterAtATime) {
  const char* pieces[] = {
      "word", "x",   " ",        "  ",     "\t",           "\n  ",  "\r\n",
      "\v",   "&",   "&amp;",    "&#x20;", "&#6",          "&#32;", "&zz;",
      "<",    "<b>", "\xC3\xA9", "\xC3",   "\xEF\xBB\xBF", "\x01",  "0123456789abcdefgh"};
  std::mt19937 rng(777);
  // Condensing, trimming and the end tag '<' stay fixed for all rounds, unlike in the test above,
  // because this combination is the one that selects the reader for element text.
  CondenseSetting condense(true);
  for (int round = 0; round < 20000; ++round) {
    std::string in;
    for (int n = rng() % 10; n > 0; --n) in += pieces[rng() % (sizeof(pieces) / sizeof(*pieces))];
    const KelpEncoding encoding = (rng() % 2) ? U8 : SB;
    std::string fast = "old", slow;
    const char* a = kelp::ReadText(in.c_str(), &fast, true, "<", false, encoding);
    const char* b = ReferenceReadText(in.c_str(), &slow, true, "<", encoding);
    ASSERT_EQ(a, b) << testing::PrintToString(in);
    ASSERT_EQ(fast, slow) << testing::PrintToString(in);
  }
}

}  // namespace
