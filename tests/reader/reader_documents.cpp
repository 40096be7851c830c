/*
 * Turns a seed into XML-like test input, and turns a given input into shortened or
 * one-byte-changed variants. GeneratedInput runs one Generator, whose methods append to a shared
 * string: Input writes the documents, Document writes a prolog and a root, and Element recurses
 * for children. The choices come from one sequence of draws, so adding, removing or reordering a
 * draw changes what follows it for the same seed. CutInputs and ChangedInputs each start a
 * sequence of their own from the seed they are given.
 */
#include "reader/reader_documents.h"

#include <algorithm>

namespace kelp_test {

namespace {

// splitmix64: the standard library's distributions differ between implementations, so
// the draws are made here.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A draw from 0 to n - 1.
  size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
  // True once in `n` draws.
  bool Chance(size_t n) { return Below(n) == 0; }
  template <size_t N>
  const char* Pick(const char* const (&items)[N]) {
    return items[Below(N)];
  }

 private:
  uint64_t state_;
};

const char* const kNames[] = {"a",
                              "b",
                              "item",
                              "x-y",
                              "n.s",
                              "p:q",
                              "_u",
                              "é",
                              "日本",
                              "r2",
                              "title",
                              "A",
                              "long-element-name"};
const char* const kAttributeNames[] = {"id", "k", "x:y", "data-v", "é", "n", "class", "t"};
const char* const kWords[] = {"word", "two words", "x", "é", "日本語", "😀", "1.5", "-7", "true"};
// Pieces of text and attribute values: plain, references, characters the other side of
// a chunk edge must not split.
const char* const kTextPieces[] = {"&amp;", "&lt;",     "&gt;",   "&quot;",    "&apos;",
                                   "&#65;", "&#x263A;", "&#xE9;", "&#128512;", ">",
                                   "]]",    "]]>",      "-",      "--",        "?"};
const char* const kSpaces[] = {" ", "  ", "\t", "\n", " \n\t ", "\n\n", "\t\t"};

class Generator {
 public:
  // Four styles with equal odds: 0 ends lines with CR LF, 1 with CR, 2 with LF. Style 3 leaves
  // newline_ at LF, but mixed_ makes Newline draw an ending each time instead.
  explicit Generator(uint64_t seed) : rng_(seed) {
    const size_t style = rng_.Below(4);
    newline_ = style == 0 ? "\r\n" : style == 1 ? "\r" : "\n";
    mixed_ = style == 3;
  }

  // Call once per Generator: out_ is appended to and never cleared, so a second call would return
  // the first input with more after it.
  std::string Input() {
    if (rng_.Chance(8)) out_ += "\xEF\xBB\xBF";
    const size_t documents = 1 + (rng_.Chance(3) ? 1 + rng_.Below(2) : 0);
    for (size_t i = 0; i < documents; ++i) {
      Document(i == 0);
      if (rng_.Chance(2)) Space();
      if (rng_.Chance(4)) Misc();
    }
    return out_;
  }

 private:
  void Newline() {
    if (!mixed_) {
      out_ += newline_;
      return;
    }
    static const char* const kEnds[] = {"\n", "\r\n", "\r"};
    out_ += rng_.Pick(kEnds);
  }

  // A '\n' in the picked piece goes through Newline, so white space follows the input's
  // line-ending style: under CR LF, " \n\t " comes out as space, CR, LF, tab, space.
  void Space() {
    const char* s = rng_.Pick(kSpaces);
    for (; *s; ++s) {
      if (*s == '\n') {
        Newline();
      } else {
        out_ += *s;
      }
    }
  }

  void Document(bool first) {
    // The declaration may follow nothing but the byte order mark, so it is written before any Misc
    // and only in the first document.
    if (first && rng_.Chance(2)) {
      out_ += "<?xml version=\"1.0\"";
      if (rng_.Chance(2)) out_ += rng_.Chance(4) ? " encoding='utf-8'" : " encoding=\"UTF-8\"";
      if (rng_.Chance(4)) out_ += " standalone=\"yes\"";
      out_ += "?>";
      Newline();
    }
    if (rng_.Chance(3)) Misc();
    if (rng_.Chance(3)) Doctype();
    if (rng_.Chance(4)) Misc();
    maxDepth_ = 1 + rng_.Below(6);
    Element(1, false);
  }

  void Misc() {
    if (rng_.Chance(2)) {
      Comment();
    } else {
      Instruction();
    }
    if (rng_.Chance(2)) Newline();
  }

  void Comment() {
    out_ += "<!--";
    if (rng_.Chance(2)) out_ += " ";
    Words(false);
    if (rng_.Chance(3)) out_ += " > - <a> ";
    out_ += "-->";
  }

  void Instruction() { out_ += rng_.Chance(2) ? "<?pi data > more?>" : "<?target?>"; }

  void Doctype() {
    out_ += "<!DOCTYPE root";
    if (rng_.Chance(3)) {
      out_ += " SYSTEM \"root.dtd\">";
    } else {
      out_ += " [";
      Newline();
      // This '>' and those in the attribute default, comment and instruction below lie inside the
      // subset; the declaration ends only at "]>".
      out_ += "  <!ENTITY e \"a>b\">";
      Newline();
      out_ += "  <!ATTLIST a x CDATA '1>2'>";
      Newline();
      if (rng_.Chance(2)) {
        out_ += "  <!-- a > in a comment -->";
        Newline();
      }
      if (rng_.Chance(2)) {
        out_ += "  <?pi > ?>";
        Newline();
      }
      out_ += "]>";
    }
    Newline();
  }

  // Words, references and spaces; never '<'. In an attribute value the quote is left out.
  void Words(bool references, char quote = 0) {
    const size_t n = 1 + rng_.Below(4);
    for (size_t i = 0; i < n; ++i) {
      // Without references kind is 0 to 2, so kTextPieces is out of reach. Comments and CDATA
      // sections rely on that: its "--" or "]]>" would spoil or end them.
      const size_t kind = rng_.Below(references ? 4 : 3);
      if (kind == 0) {
        Space();
      } else if (kind == 3) {
        out_ += rng_.Pick(kTextPieces);
      } else {
        out_ += rng_.Pick(kWords);
        // Only the other kind of quote is added, so the value is not closed early.
        if (quote && rng_.Chance(4)) out_ += quote == '"' ? "'" : "\"";
      }
    }
  }

  void Attributes(bool* preserve) {
    const size_t n = rng_.Below(5);
    std::vector<std::string> used;
    for (size_t i = 0; i < n; ++i) {
      std::string name = rng_.Chance(6) ? "xml:space" : rng_.Pick(kAttributeNames);
      // A second attribute of the same name would make the element malformed, so a repeated name
      // is skipped and the element may get fewer than n attributes.
      if (std::find(used.begin(), used.end(), name) != used.end()) continue;
      used.push_back(name);
      if (rng_.Chance(3)) {
        Space();
      } else {
        out_ += ' ';
      }
      out_ += name;
      if (rng_.Chance(5)) out_ += ' ';
      out_ += '=';
      if (rng_.Chance(5)) Space();
      const char quote = rng_.Chance(2) ? '"' : '\'';
      out_ += quote;
      if (name == "xml:space") {
        *preserve = rng_.Chance(2);
        out_ += *preserve ? "preserve" : "default";
      } else if (!rng_.Chance(8)) {
        Words(true, quote);
      }
      out_ += quote;
    }
  }

  void Element(int depth, bool preserve) {
    const std::string name = rng_.Pick(kNames);
    out_ += '<';
    out_ += name;
    Attributes(&preserve);
    if (rng_.Chance(6)) Space();
    if (rng_.Chance(5)) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    const size_t n = rng_.Below(6);
    for (size_t i = 0; i < n; ++i) {
      const size_t kind = rng_.Below(8);
      // At maxDepth_ the kinds 0 to 2 fall through to Words, which ends the recursion. Text then
      // takes five of the eight kinds; above that depth it takes two.
      if (kind <= 2 && depth < maxDepth_) {
        if (rng_.Chance(2)) Space();
        Element(depth + 1, preserve);
      } else if (kind <= 4) {
        Words(true);
      } else if (kind == 5) {
        out_ += "<![CDATA[";
        if (rng_.Chance(2)) out_ += " <a> & ]] ";
        Words(false);
        out_ += "]]>";
      } else if (kind == 6) {
        Comment();
      } else {
        Instruction();
      }
    }
    if (rng_.Chance(3)) Space();
    out_ += "</";
    out_ += name;
    if (rng_.Chance(6)) Space();
    out_ += '>';
  }

  Rng rng_;
  std::string out_;
  const char* newline_;
  bool mixed_ = false;
  int maxDepth_ = 1;
};

}  // namespace

std::string GeneratedInput(uint64_t seed) { return Generator(seed).Input(); }

std::vector<std::string> CutInputs(const std::string& input, size_t count, uint64_t seed) {
  Rng rng(seed);
  std::vector<size_t> cuts;
  for (size_t i = 0; i < count && !input.empty(); ++i) {
    // Spread evenly, then moved a little, so that cuts fall inside every kind of token.
    size_t at = (input.size() * i) / count + rng.Below(input.size() / count + 1);
    // With 100 bytes and a count of 4, i = 3 starts at 75 and adds 0 to 25, so it can reach 100.
    // The clamp to 99 makes each prefix lose at least one byte; position 0 gives an empty prefix.
    cuts.push_back(std::min(at, input.size() - 1));
  }
  std::sort(cuts.begin(), cuts.end());
  // std::unique drops only neighbouring duplicates, so it needs the sort before it. Merged
  // positions mean the result can hold fewer than count prefixes.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<std::string> out;
  for (size_t at : cuts) out.push_back(input.substr(0, at));
  return out;
}

std::vector<std::string> ChangedInputs(const std::string& input, size_t count, uint64_t seed) {
  static const char kBytes[] = {'<', '>', '&', '"', '\'', '/',  '=',  ']',  '-',    '?',    '!',
                                ';', '#', 'x', ' ', '\t', '\r', '\n', '\0', '\x80', '\xC3', '\xFF'};
  Rng rng(seed);
  std::vector<std::string> out;
  for (size_t i = 0; i < count && !input.empty(); ++i) {
    std::string changed = input;
    const size_t at = rng.Below(input.size());
    // The array has no terminator, so sizeof is its entry count. The byte is drawn even when the
    // case below only erases.
    const char byte = kBytes[rng.Below(sizeof kBytes)];
    switch (rng.Below(4)) {
      case 0:
        changed.erase(at, 1);
        break;
      case 1:
        changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(at), byte);
        break;
      // Draws 2 and 3 both replace. The drawn byte may equal the one already there, which leaves
      // that copy unchanged.
      default:
        changed[at] = byte;
        break;
    }
    out.push_back(changed);
  }
  return out;
}

}  // namespace kelp_test
