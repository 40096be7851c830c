// Inputs built to hurt a parser: nesting a million deep, single values of tens of
// megabytes, entity bombs, long runs of markup starters and a document cut at every
// byte. None may crash, hang or read out of bounds (the sanitizer build checks the
// last), and each must give the result a reader of the text would expect.
#include <stdio.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/temp_dir.h"

namespace {

using kelp_test::TempFile;

// The text in a heap block of exactly its size plus the terminator, so that a read
// past the end is a read out of bounds that AddressSanitizer reports.
class ExactText {
 public:
  explicit ExactText(const std::string& s) : bytes_(s.begin(), s.end()) { bytes_.push_back('\0'); }
  const char* c_str() const { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

std::string Nested(long levels) {
  std::string s;
  s.reserve(static_cast<size_t>(levels) * 7);
  for (long i = 0; i < levels; ++i) s += "<a>";
  for (long i = 0; i < levels; ++i) s += "</a>";
  return s;
}

// ---- a million levels of nesting, through every way in --------------------------

struct EntryPoint {
  const char* name;
  // Reads `text` into `doc`; true when it reported success.
  std::function<bool(const std::string& text, KelpDocument* doc)> read;
};

const EntryPoint kEntryPoints[] = {
    {"Parse", [](const std::string& text,
                 KelpDocument* doc) { return doc->Parse(text.c_str()) != nullptr; }},
    {"ParseUtf8",
     [](const std::string& text, KelpDocument* doc) {
       return doc->Parse(text.c_str(), 0, KELP_ENCODING_UTF8) != nullptr;
     }},
    {"ElementParse",
     [](const std::string& text, KelpDocument* doc) {
       KelpElement* root = new KelpElement("");
       doc->LinkEndChild(root);
       return root->Parse(text.c_str()) != nullptr;
     }},
    {"LoadFile",
     [](const std::string& text, KelpDocument* doc) {
       TempFile file(text, false);
       return doc->LoadFile(file.name());
     }},
    {"LoadFileGZ",
     [](const std::string& text, KelpDocument* doc) {
       TempFile file(text, true);
       return doc->LoadFileGZ(file.name());
     }},
    {"StreamIn",
     [](const std::string& text, KelpDocument* doc) {
       std::istringstream in(text);
       in >> *doc;
       return !doc->Error();
     }},
    {"ElementStreamIn",
     [](const std::string& text, KelpDocument* doc) {
       KelpElement* root = new KelpElement("");
       doc->LinkEndChild(root);
       std::istringstream in(text);
       in >> *root;
       return !doc->Error();
     }},
};

class DeepNesting : public ::testing::TestWithParam<EntryPoint> {};

TEST_P(DeepNesting, AMillionLevelsFailAsTooDeep) {
  static const std::string text = Nested(1000000);
  KelpDocument doc;
  EXPECT_FALSE(GetParam().read(text, &doc));
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_PARSING_ELEMENT) << doc.ErrorDesc();
  // What was read stays: every level allowed, and the empty element that was too deep.
  int depth = 0;
  for (const KelpNode* n = doc.FirstChild(); n; n = n->FirstChild()) ++depth;
  EXPECT_EQ(depth, KELP_MAX_DEPTH + 1);
}

TEST_P(DeepNesting, TheDeepestAllowedLevelReadsWhole) {
  static const std::string text = Nested(KELP_MAX_DEPTH);
  KelpDocument doc;
  EXPECT_TRUE(GetParam().read(text, &doc)) << doc.ErrorDesc();
  int depth = 0;
  for (const KelpNode* n = doc.FirstChild(); n; n = n->FirstChild()) ++depth;
  EXPECT_EQ(depth, KELP_MAX_DEPTH);
}

INSTANTIATE_TEST_SUITE_P(EveryReader, DeepNesting, ::testing::ValuesIn(kEntryPoints),
                         [](const ::testing::TestParamInfo<EntryPoint>& row) {
                           return std::string(row.param.name);
                         });

// A tree built in memory has no depth limit, and no writer may recurse per level.
KelpDocument* Chain(long depth) {
  KelpDocument* doc = new KelpDocument;
  KelpNode* at = doc;
  for (long i = 0; i < depth; ++i) at = at->LinkEndChild(new KelpElement("a"));
  at->LinkEndChild(new KelpText("leaf"));
  return doc;
}

TEST(DeepTree, AMillionLevelsPrintCompactly) {
  const long kDepth = 1000000;
  std::unique_ptr<KelpDocument> doc(Chain(kDepth));
  std::string expected;
  for (long i = 0; i < kDepth; ++i) expected += "<a>";
  expected += "leaf";
  for (long i = 0; i < kDepth; ++i) expected += "</a>";

  std::string compact;
  compact << *doc;
  EXPECT_TRUE(compact == expected);
  std::ostringstream stream;
  stream << *doc;
  EXPECT_TRUE(stream.str() == expected);
}

// The indented layouts grow with the square of the depth (a million levels would be
// terabytes), so they are tried at a depth well past the parser's limit instead.
TEST(DeepTree, ThousandsOfLevelsPrintIndentedAndAreRefusedOnReading) {
  const long kDepth = 3 * KELP_MAX_DEPTH;
  std::unique_ptr<KelpDocument> doc(Chain(kDepth));
  KelpPrinter printer;
  EXPECT_TRUE(doc->Accept(&printer));
  // Two lines per level, each indented by four spaces per level above it.
  EXPECT_GT(printer.Size(), static_cast<size_t>(kDepth) * kDepth * 4);

  TempFile plain("", false);
  ASSERT_TRUE(doc->SaveFile(plain.name()));
  FILE* f = fopen(plain.name(), "rb");
  ASSERT_NE(f, nullptr);
  fseek(f, 0, SEEK_END);
  long plain_size = ftell(f);
  fclose(f);
  EXPECT_EQ(static_cast<size_t>(plain_size), printer.Size());

  TempFile gz("", true);
  ASSERT_TRUE(doc->SaveFileGZ(gz.name()));
  for (bool gzip : {false, true}) {
    KelpDocument back;
    EXPECT_FALSE(gzip ? back.LoadFileGZ(gz.name()) : back.LoadFile(plain.name()));
    EXPECT_EQ(back.ErrorId(), KELP_ERROR_PARSING_ELEMENT);
  }
}

// ---- single huge values -------------------------------------------------------------

struct Huge {
  const char* name;
  std::string (*text)();
  // Checks the parsed document.
  void (*check)(const KelpDocument& doc);
};

const size_t kMiB = 1024 * 1024;

const Huge kHuge[] = {
    {"TextOf100MB", [] { return "<a>" + std::string(100 * kMiB, 'x') + "</a>"; },
     [](const KelpDocument& doc) {
       ASSERT_NE(doc.RootElement(), nullptr);
       EXPECT_EQ(doc.RootElement()->FirstChild()->ValueStr().size(), 100 * kMiB);
     }},
    {"CdataOf100MB", [] { return "<a><![CDATA[" + std::string(100 * kMiB, '<') + "]]></a>"; },
     [](const KelpDocument& doc) {
       ASSERT_NE(doc.RootElement(), nullptr);
       const KelpText* text = doc.RootElement()->FirstChild()->ToText();
       ASSERT_NE(text, nullptr);
       EXPECT_TRUE(text->CDATA());
       EXPECT_EQ(text->ValueStr().size(), 100 * kMiB);
     }},
    {"AttributeValueOf50MB", [] { return "<a v=\"" + std::string(50 * kMiB, 'v') + "\"/>"; },
     [](const KelpDocument& doc) {
       ASSERT_NE(doc.RootElement(), nullptr);
       EXPECT_EQ(strlen(doc.RootElement()->Attribute("v")), 50 * kMiB);
     }},
    {"ElementNameOf10MB",
     [] {
       std::string name(10 * kMiB, 'n');
       return "<" + name + ">t</" + name + ">";
     },
     [](const KelpDocument& doc) {
       ASSERT_NE(doc.RootElement(), nullptr);
       EXPECT_EQ(doc.RootElement()->ValueStr().size(), 10 * kMiB);
     }},
    {"AttributeNameOf10MB", [] { return "<a " + std::string(10 * kMiB, 'n') + "='1'/>"; },
     [](const KelpDocument& doc) {
       ASSERT_NE(doc.RootElement(), nullptr);
       const KelpAttribute* a = doc.RootElement()->FirstAttribute();
       ASSERT_NE(a, nullptr);
       EXPECT_EQ(a->NameString().size(), 10 * kMiB);
     }},
    {"CommentOf50MB", [] { return "<!--" + std::string(50 * kMiB, '-') + "--><a/>"; },
     [](const KelpDocument& doc) {
       ASSERT_NE(doc.FirstChild()->ToComment(), nullptr);
       // The body ends at the first "-->": every dash but the two before the '>'.
       EXPECT_EQ(doc.FirstChild()->ValueStr().size(), 50 * kMiB);
     }},
};

class HugeValue : public ::testing::TestWithParam<Huge> {};

TEST_P(HugeValue, ParsesWholeAndPrintsBack) {
  std::string text = GetParam().text();
  KelpDocument doc;
  ASSERT_NE(doc.Parse(text.c_str()), nullptr) << doc.ErrorDesc();
  GetParam().check(doc);
  std::string printed;
  printed << doc;
  KelpDocument again;
  ASSERT_NE(again.Parse(printed.c_str()), nullptr) << again.ErrorDesc();
  GetParam().check(again);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeValue, ::testing::ValuesIn(kHuge),
                         [](const ::testing::TestParamInfo<Huge>& row) {
                           return std::string(row.param.name);
                         });

// ---- entity bombs and long runs -----------------------------------------------------

// Entities are never expanded, so the classic bomb is only a few hundred bytes of
// doctype and a reference whose '&' starts no known entity.
TEST(EntityBomb, LoadsWithoutExpanding) {
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    text += " <!ENTITY lol" + std::to_string(i) + " \"";
    std::string prev = i == 1 ? "lol" : "lol" + std::to_string(i - 1);
    for (int k = 0; k < 10; ++k) text += "&" + prev + ";";
    text += "\">\n";
  }
  text += "]>\n<lolz>&lol9;</lolz>\n";
  TempFile file(text, false);
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFile(file.name())) << doc.ErrorDesc();
  ASSERT_NE(doc.RootElement(), nullptr);
  EXPECT_STREQ(doc.RootElement()->GetText(), "&lol9;");
}

struct MarkupRun {
  const char* name;
  std::string text;
  int error;  // expected ErrorId()
};

std::vector<MarkupRun> Runs() {
  const size_t n = 10 * kMiB;
  std::string cdata;
  for (size_t i = 0; i < n / 9; ++i) cdata += "<![CDATA[";
  return {
      {"AmpersandsInText", "<a>" + std::string(n, '&') + "</a>", KELP_NO_ERROR},
      {"AmpersandsInAttribute", "<a b='" + std::string(n, '&') + "'/>", KELP_NO_ERROR},
      // Markup that runs to the end of the input is cut off by it.
      {"LessThansAtTopLevel", std::string(n, '<'), KELP_ERROR_PARSING_UNKNOWN},
      {"LessThansInElement", "<a>" + std::string(n, '<'), KELP_ERROR_PARSING_UNKNOWN},
      {"CdataOpenersAtTopLevel", cdata, KELP_ERROR_PARSING_CDATA},
      {"CdataOpenersInElement", "<a>" + cdata, KELP_ERROR_PARSING_CDATA},
      // The last '&' starts a character reference whose ';' is looked for to the end.
      {"CharacterReferenceStarts",
       "<a>" + std::string(n / 2, '&') + std::string(n / 2, '#') + "</a>",
       KELP_ERROR_READING_ELEMENT_VALUE},
      {"UnclosedReferenceLookingForSemicolon", "<a>&#" + std::string(n, '1') + "</a>",
       KELP_ERROR_READING_ELEMENT_VALUE},
  };
}

class LongRun : public ::testing::TestWithParam<MarkupRun> {};

TEST_P(LongRun, ReadsThroughEveryReader) {
  const MarkupRun& run = GetParam();
  for (const EntryPoint& reader : kEntryPoints) {
    SCOPED_TRACE(reader.name);
    KelpDocument doc;
    reader.read(run.text, &doc);
    // The stream reader judges the text it collected, so only the in-memory and file
    // readers must agree on the exact error.
    const std::string name = reader.name;
    if (name != "StreamIn" && name != "ElementParse" && name != "ElementStreamIn") {
      EXPECT_EQ(doc.ErrorId(), run.error) << doc.ErrorDesc();
    }
    std::string printed;
    printed << doc;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, LongRun, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<MarkupRun>& row) {
                           return std::string(row.param.name);
                         });

// ---- a document cut at every byte ---------------------------------------------------

const char kSmall[] =
    "\xef\xbb\xbf<?xml version='1.0' encoding='UTF-8'?>\n"
    "<!DOCTYPE r [<!ENTITY e 'x'>]>\n"
    "<!-- c -->\n"
    "<r a=\"1\" b='&lt;&#x41;'>\n"
    "  t &amp; caf\xc3\xa9<![CDATA[<x>]]><e/><?p q?>\n"
    "  <f g=h>&#65;</f>\n"
    "</r>\n";

TEST(Truncated, EveryPrefixParsesOrFailsWithoutReadingPastTheEnd) {
  const std::string whole = kSmall;
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    ExactText prefix(whole.substr(0, n));
    for (KelpEncoding encoding :
         {KELP_ENCODING_UNKNOWN, KELP_ENCODING_UTF8, KELP_ENCODING_LEGACY}) {
      KelpDocument doc;
      const char* end = doc.Parse(prefix.c_str(), 0, encoding);
      if (end) {
        EXPECT_LE(end, prefix.c_str() + n);
      }
    }
  }
}

// Cut anywhere before the root element's end tag is complete, no reader that gives a
// verdict may call the document whole. (The stream operator has none to give.)
TEST(Truncated, EveryCutBeforeTheRootEndsIsNoSuccess) {
  const std::string whole = kSmall;
  const size_t root_closed = whole.find("</r>") + 4;
  for (size_t n = 0; n < root_closed; ++n) {
    SCOPED_TRACE(n);
    std::string prefix = whole.substr(0, n);
    for (const EntryPoint& reader : kEntryPoints) {
      if (std::string(reader.name).find("StreamIn") != std::string::npos) continue;
      KelpDocument doc;
      EXPECT_FALSE(reader.read(prefix, &doc) && doc.RootElement() &&
                   doc.RootElement()->LastChild() && doc.RootElement()->LastChild()->ToElement() &&
                   std::string(doc.RootElement()->LastChild()->Value()) == "f")
          << reader.name << " read a cut document as whole";
    }
  }
}

// The parse of such a text stops without recording why (the root's content ran to the
// end through white space); a load has only its result to tell, so it records KELP_ERROR.
TEST(Truncated, AFileCutInsideTheRootFailsToLoad) {
  for (bool gzip : {false, true}) {
    TempFile file("<r>\n  <a/>\n", gzip);
    KelpDocument doc;
    EXPECT_FALSE(gzip ? doc.LoadFileGZ(file.name()) : doc.LoadFile(file.name()));
    EXPECT_EQ(doc.ErrorId(), KELP_ERROR_READING_ELEMENT_VALUE);
    EXPECT_STREQ(doc.ErrorDesc(), "Error reading Element value.");
    EXPECT_EQ(doc.ErrorRow(), 3);  // where the input ends
    EXPECT_EQ(doc.ErrorCol(), 1);
    // What was read stays, as after any failed parse.
    ASSERT_NE(doc.RootElement(), nullptr);
    EXPECT_NE(doc.RootElement()->FirstChildElement("a"), nullptr);
  }
}

// A gzip stream cut anywhere must fail to load rather than load what came before.
TEST(Truncated, EveryCutOfAGzipStreamFailsToLoad) {
  const std::string packed = kelp_test::ReadPlain(TempFile(kSmall, true).name());
  // Below 2 bytes zlib cannot see the gzip magic and reads the bytes as plain text.
  for (size_t n = 2; n < packed.size(); ++n) {
    SCOPED_TRACE(n);
    TempFile cut(packed.substr(0, n));
    KelpDocument doc;
    EXPECT_FALSE(doc.LoadFileGZ(cut.name()));
    EXPECT_TRUE(doc.Error());
  }
}

}  // namespace
