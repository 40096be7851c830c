// Rows and columns of whole parsed documents built from random pieces: every node and
// attribute must report what the byte-by-byte counting rules give at its first byte,
// with the stamps taken in document order as the parser takes them.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "parser/reference_cursor.h"

namespace {

// A document and, in document order (each element before its attributes, then its
// content), the offset where each node and attribute begins.
struct Generated {
  std::string text;
  std::vector<size_t> starts;
  size_t declarationEnd = 0;  // where a declaration ends, 0 without one
  bool utf8 = false;          // read as UTF-8 after the declaration (or from a mark)
  bool markAtStart = false;
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Generated Document() {
    doc_ = Generated();
    if (Chance(4)) {
      doc_.text += "\xEF\xBB\xBF";
      doc_.markAtStart = doc_.utf8 = true;
    }
    if (Chance(2)) {
      Blank();
      const bool utf8 = Chance(2);
      Start();
      doc_.text += std::string("<?xml version=\"1.0\"") +
                   (utf8 ? " encoding=\"UTF-8\"" : " encoding=\"ISO-8859-1\"") + "?>";
      doc_.declarationEnd = doc_.text.size();
      doc_.utf8 = doc_.utf8 || utf8;
    }
    Blank();
    Element(0);
    Blank();
    return doc_;
  }

 private:
  bool Chance(unsigned inverse) { return rng_() % inverse == 0; }
  void Start() { doc_.starts.push_back(doc_.text.size()); }

  template <size_t N>
  const char* Pick(const char* const (&pieces)[N]) {
    return pieces[rng_() % N];
  }

  // White space the parser skips: between attributes and between nodes.
  void Blank() {
    static const char* const kBlanks[] = {" ",    "  ", "\t",   "\n",     "\n    ", "\n\t\t",
                                          "\r\n", "\r", "\n\r", "\r\n\t", "\n\n  "};
    for (int n = rng_() % 4; n > 0; --n) doc_.text += Pick(kBlanks);
    if (Chance(10)) doc_.text += std::string(1 + rng_() % 40, ' ');
  }

  // Characters that count in every way the rules tell apart, none of them markup.
  void Characters() {
    static const char* const kChars[] = {"a",
                                         "Lotus 1-2-3",
                                         " ",
                                         "\t",
                                         "\n",
                                         "\r\n",
                                         "\r",
                                         "\n\r",
                                         "\xC3\xA9",
                                         "\xE2\x82\xAC",
                                         "\xD8\xAC\xD8\xAF\xD9\x88\xD9\x84",
                                         "\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x88\xEF\xBC\x89",
                                         "\xF0\x9F\x98\x80",
                                         "\xEF\xBB\xBF",
                                         "\xEF\xBF\xBE",
                                         "\xEF\xBF\xBF",
                                         "\xC3",
                                         "\x80",
                                         "\xC0\xAF",
                                         "\xF5\x80",
                                         "\xFF",
                                         "\xE2\x82",
                                         "&amp;",
                                         "&#xE9;",
                                         "\x01",
                                         "\x7F"};
    for (int n = rng_() % 8; n > 0; --n) {
      if (Chance(12))
        doc_.text += std::string(1 + rng_() % 60, 'x');
      else
        doc_.text += Pick(kChars);
    }
  }

  // A comment or a CDATA section.
  void Markup(const char* open, const char* close) {
    Start();
    doc_.text += open;
    Characters();
    doc_.text += close;
  }

  void Element(int depth) {
    static const char* const kNames[] = {"a", "mime-type", "comment", "x_y",
                                         "\xC3\xA9l\xC3\xA9ment"};
    const std::string name = Pick(kNames);
    Start();
    doc_.text += "<" + name;
    for (int i = rng_() % 4; i > 0; --i) {
      doc_.text += " ";
      Blank();
      Start();
      doc_.text += "k" + std::to_string(i) + "=\"";
      Characters();
      doc_.text += "\"";
    }
    Blank();
    if (Chance(4)) {
      doc_.text += "/>";
      return;
    }
    doc_.text += ">";
    bool afterText = false;
    bool afterSibling = false;
    for (int i = depth < 4 ? rng_() % 5 : 0; i > 0; --i) {
      const size_t blankStart = doc_.text.size();
      Blank();
      // Two texts in a row would be one.
      const unsigned kind = afterText ? rng_() % 2 : rng_() % 5;
      afterText = kind == 2;
      switch (kind) {
        case 0:
          Markup("<!--", "-->");
          break;
        case 1:
          Markup("<![CDATA[", "]]>");
          break;
        case 2:
          // Text begins at its first byte that is not white space, or after a sibling
          // at the white space before it, which it keeps as one space.
          if (afterSibling && doc_.text.size() > blankStart)
            doc_.starts.push_back(blankStart);
          else
            Start();
          doc_.text += "t";
          Characters();
          break;
        default:
          Element(depth + 1);
      }
      afterSibling = true;
    }
    Blank();
    doc_.text += "</" + name + ">";
  }

  std::mt19937 rng_;
  Generated doc_;
};

// Every node and attribute below `node`, in document order.
void Collect(const KelpNode* node, std::vector<const KelpBase*>* out) {
  for (const KelpNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    out->push_back(child);
    if (const KelpElement* e = child->ToElement())
      for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next()) out->push_back(a);
    Collect(child, out);
  }
}

TEST(Locations, EveryNodeOfRandomDocumentsIsWhereTheRulesPutIt) {
  Generator generator(1515);
  const int kTabSizes[] = {1, 3, 4, 8, 0};
  for (int round = 0; round < 4000; ++round) {
    const Generated g = generator.Document();
    for (int tabsize : kTabSizes) {
      KelpDocument doc;
      doc.SetTabSize(tabsize);
      doc.Parse(g.text.c_str());
      ASSERT_FALSE(doc.Error()) << "round " << round << ": " << doc.ErrorDesc();
      std::vector<const KelpBase*> found;
      Collect(&doc, &found);
      ASSERT_EQ(found.size(), g.starts.size()) << "round " << round;

      kelp_test::ReferenceCursor expected;
      expected.stamp = g.text.c_str();
      for (size_t i = 0; i < found.size(); ++i) {
        // Until a declaration settles it, the encoding is unknown and read byte by byte.
        const bool utf8 = g.markAtStart || (g.utf8 && g.starts[i] >= g.declarationEnd);
        expected.Stamp(g.text.c_str() + g.starts[i], tabsize,
                       utf8 ? KELP_ENCODING_UTF8 : KELP_ENCODING_UNKNOWN);
        ASSERT_EQ(found[i]->Row(), expected.row + 1)
            << "round " << round << ", tab size " << tabsize << ", node " << i;
        ASSERT_EQ(found[i]->Column(), expected.col + 1)
            << "round " << round << ", tab size " << tabsize << ", node " << i;
      }
    }
  }
}

}  // namespace
