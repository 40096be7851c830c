/*
 * Builds random XML-like documents, many with deliberate mistakes, together with the read options
 * to try them with. Generate seeds a Random from the seed and index, lets a Writer compose the
 * text, may pass it through Damage and then draws the options. All of them draw from that one
 * Random in turn, so adding, removing or moving a single draw changes what is drawn after it, and
 * with it the cases a seed stands for. Within the Writer, Document lays out the prolog, root and
 * trailing matter, and the smaller methods append their pieces to one shared string.
 */
#include "generate.h"

#include <cstddef>

namespace differential {
namespace {

// splitmix64: tiny, and its output is fixed by its definition, unlike the standard
// distributions, so every compiler and library version generates the same cases.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The state moves by a fixed odd step and wraps at 64 bits; the lines after it only mix the
    // result, so the state itself stays a plain counter.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
  // Below(100) gives 0 to 99, so a p of 0 never holds and 100 holds each time; a number is drawn
  // either way.
  bool Percent(unsigned p) { return Below(100) < p; }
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
                              "x:y",
                              "_n",
                              "data-v",
                              "n.1",
                              "mime",
                              "svg",
                              "g",
                              "path",
                              "\xC3\xA9l",
                              "A",
                              "ns:tag",
                              "glob",
                              "t",
                              "long-name-for-a-tag",
                              "p"};
// Some words are markup endings or quotes, such as "]]>" and "?>", so a word can end the construct
// it is put into early.
const char* const kWords[] = {"text",
                              "more",
                              "x",
                              "1.5",
                              "hello world",
                              "\xC3\xA9t\xC3\xA9",
                              "\xE2\x82\xAC",
                              "\xF0\x9F\x98\x80",
                              "a=b",
                              "]]",
                              "]]>",
                              "--",
                              "?>",
                              "/",
                              "'",
                              "\"",
                              "=",
                              "none"};
// Sound references stand beside broken ones: "&#65;" and "&#x41;" both mean A, while "&amp" lacks
// its semicolon and "&#x;" its digits.
const char* const kReferences[] = {"&amp;",      "&lt;",    "&gt;",     "&quot;", "&apos;",
                                   "&#65;",      "&#x41;",  "&#xE9;",   "&#233;", "&#x20AC;",
                                   "&#x1F600;",  "&#0;",    "&#xD800;", "&#;",    "&#x;",
                                   "&unknown;",  "&a.b-c;", "&",        "&amp",   "&#99999999;",
                                   "&#x110000;", "&lt",     "&#x9;",    "&#10;",  "&#13;"};
const char* const kSpaces[] = {" ",    "  ",   "\t",     "\n",   "\r",  "\r\n",
                               "\n\n", " \t ", "\r\r\n", "\n\r", "\t\t"};
const char* const kOddBytes[] = {"\x80",     "\xC3",        "\xE2\x82",     "\xFF",
                                 "\xFE",     "\xC0\xAF",    "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                 "\x01",     "\x1F",        "\x7F",         "\xEF\xBB\xBF",
                                 "\xC2\xA0", "\xE2\x80\xA8"};
// The name only goes into the declaration; the text is not converted to the encoding picked.
const char* const kEncodings[] = {"UTF-8",  "utf-8", "ISO-8859-1", "windows-1252", "US-ASCII",
                                  "latin1", "UTF8",  "utf-16",     "Shift_JIS",    ""};

// Good for one document, as Document moves the text out at the end. It keeps a reference to the
// Random, which has to outlive it.
class Writer {
 public:
  explicit Writer(Random* random) : r_(*random) {}

  std::string Document() {
    if (r_.Percent(10)) out_ += "\xEF\xBB\xBF";
    // White space here comes before the declaration, which XML allows only at the very start.
    if (r_.Percent(5)) Spaces();
    if (r_.Percent(55)) Declaration();
    Misc();
    if (r_.Percent(15)) Doctype();
    Misc();
    // About 2% of the documents get deep nesting and 93% an ordinary root (95% of the other 98%);
    // the rest have none at this point.
    if (r_.Percent(2)) {
      Deep();
    } else if (r_.Percent(95)) {
      Element(0);
    }
    Misc();
    if (r_.Percent(5)) Element(0);  // a second root
    if (r_.Percent(5)) Text();      // text after the root
    return std::move(out_);
  }

 private:
  void Spaces() { out_ += r_.Pick(kSpaces); }
  void MaybeSpaces(unsigned p) {
    if (r_.Percent(p)) Spaces();
  }

  void Name() {
    if (r_.Percent(3)) {
      out_ += r_.Pick(kOddBytes);
      return;
    }
    if (r_.Percent(2)) out_ += "1";  // a name may not start with a digit
    out_ += r_.Pick(kNames);
  }

  // A run of plain bytes of any length up to a few hundred, so that a special byte
  // falls at every offset of the block scanners' words.
  void PlainRun() {
    for (size_t n = 1 + r_.Below(r_.Percent(20) ? 300 : 40); n > 0; --n)
      out_ += static_cast<char>('a' + r_.Below(26));
  }

  void Quoted(char quote) {
    out_ += quote;
    for (size_t n = r_.Below(5); n > 0; --n) {
      switch (r_.Below(9)) {
        case 7:
          PlainRun();
          break;
        case 0:
          out_ += r_.Pick(kReferences);
          break;
        case 1:
          Spaces();
          break;
        case 2:
          out_ += r_.Pick(kOddBytes);
          break;
        case 3:
          // The other kind of quote is legal inside the value; a word from kWords may be the same
          // kind and close it early.
          out_ += quote == '"' ? "'" : "\"";
          break;
        case 4:
          out_ += r_.Percent(50) ? "<" : ">";
          break;
        default:
          out_ += r_.Pick(kWords);
          break;
      }
    }
    if (r_.Percent(97)) out_ += quote;
  }

  void Declaration() {
    out_ += r_.Percent(95) ? "<?xml" : "<?XML";
    Spaces();
    if (r_.Percent(90)) out_ += r_.Percent(90) ? "version=\"1.0\"" : "version='1.1'";
    if (r_.Percent(60)) {
      Spaces();
      out_ += "encoding=";
      char quote = r_.Percent(70) ? '"' : '\'';
      out_ += quote;
      out_ += r_.Pick(kEncodings);
      out_ += quote;
    }
    if (r_.Percent(20)) {
      Spaces();
      out_ += r_.Percent(50) ? "standalone=\"yes\"" : "standalone='no'";
    }
    MaybeSpaces(20);
    out_ += r_.Percent(95) ? "?>" : ">";
  }

  void Doctype() {
    out_ += r_.Percent(90) ? "<!DOCTYPE " : "<!doctype ";
    Name();
    if (r_.Percent(40)) out_ += " SYSTEM \"some.dtd\"";
    if (r_.Percent(15)) out_ += " PUBLIC \"-//A//B\" 'b.dtd'";
    if (r_.Percent(50)) {
      out_ += " [";
      for (size_t n = r_.Below(4); n > 0; --n) {
        MaybeSpaces(70);
        // Apart from the ELEMENT one, these pieces hide '>' or ']' inside quotes, a comment or an
        // instruction, where neither ends the doctype.
        switch (r_.Below(5)) {
          case 0:
            out_ += "<!ENTITY e \"v<a>\">";
            break;
          case 1:
            out_ += "<!ELEMENT a (#PCDATA|b)*>";
            break;
          case 2:
            out_ += "<!ATTLIST a x CDATA '>'>";
            break;
          case 3:
            out_ += "<!-- ] > -->";
            break;
          default:
            out_ += "<?pi ]>?>";
            break;
        }
      }
      MaybeSpaces(50);
      if (r_.Percent(95)) out_ += "]";
    }
    MaybeSpaces(20);
    out_ += ">";
  }

  void Comment() {
    out_ += "<!--";
    for (size_t n = r_.Below(4); n > 0; --n) {
      if (r_.Percent(30)) Spaces();
      out_ += r_.Percent(10) ? r_.Pick(kOddBytes) : r_.Pick(kWords);
    }
    // Without the full ending a comment may run on to a later "-->" or to the end of the text.
    out_ += r_.Percent(96) ? "-->" : "->";
  }

  void Pi() {
    out_ += "<?";
    Name();
    if (r_.Percent(70)) {
      Spaces();
      out_ += r_.Pick(kWords);
    }
    out_ += r_.Percent(96) ? "?>" : ">";
  }

  void Cdata() {
    out_ += r_.Percent(97) ? "<![CDATA[" : "<![cdata[";
    for (size_t n = r_.Below(5); n > 0; --n) {
      switch (r_.Below(5)) {
        case 0:
          Spaces();
          break;
        case 1:
          // XML treats a reference inside CDATA as plain characters, unlike the same piece in
          // Text.
          out_ += r_.Pick(kReferences);
          break;
        case 2:
          out_ += "<b>";
          break;
        default:
          out_ += r_.Pick(kWords);
          break;
      }
    }
    out_ += r_.Percent(96) ? "]]>" : "]>";
  }

  void Unknown() { out_ += r_.Percent(50) ? "<!FOO bar>" : "<!ELEMENT x ANY>"; }

  void Misc() {
    for (size_t n = r_.Below(3); n > 0; --n) {
      switch (r_.Below(4)) {
        case 0:
          Comment();
          break;
        case 1:
          Pi();
          break;
        default:
          Spaces();
          break;
      }
    }
  }

  void Text() {
    for (size_t n = 1 + r_.Below(6); n > 0; --n) {
      // Words take five of the eleven cases (5 to 8 and 10). None of the pieces holds a raw '<',
      // so text does not open markup by itself.
      switch (r_.Below(11)) {
        case 9:
          PlainRun();
          break;
        case 0:
        case 1:
          Spaces();
          break;
        case 2:
          out_ += r_.Pick(kReferences);
          break;
        case 3:
          out_ += r_.Pick(kOddBytes);
          break;
        case 4:
          out_ += r_.Percent(50) ? ">" : "]]>";
          break;
        default:
          out_ += r_.Pick(kWords);
          break;
      }
    }
  }

  void Attributes() {
    // Up to 11 attributes one time in ten, up to 3 otherwise. Names are drawn independently, so
    // one element can get the same name twice.
    for (size_t n = r_.Below(r_.Percent(10) ? 12 : 4); n > 0; --n) {
      Spaces();
      Name();
      MaybeSpaces(10);
      if (r_.Percent(97)) out_ += '=';
      MaybeSpaces(10);
      if (r_.Percent(3)) {
        out_ += r_.Pick(kWords);  // unquoted
      } else {
        Quoted(r_.Percent(75) ? '"' : '\'');
      }
    }
  }

  void Element(int depth) {
    out_ += '<';
    std::string name;
    size_t before = out_.size();
    Name();
    // The name is read back from the output, so a matching end tag repeats it byte for byte,
    // including a leading digit or odd bytes.
    name.assign(out_, before, std::string::npos);
    Attributes();
    MaybeSpaces(10);
    if (r_.Percent(20)) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    // An element at depth 7 gets no content, which bounds the recursion at eight levels. Otherwise
    // 0 to 6 pieces follow in the two outermost levels and 0 to 3 further in.
    if (depth < 7) {
      for (size_t n = r_.Below(depth < 2 ? 7 : 4); n > 0; --n) {
        switch (r_.Below(12)) {
          case 0:
          case 1:
          case 2:
            Element(depth + 1);
            break;
          case 3:
          case 4:
          case 5:
            Text();
            break;
          case 6:
            Cdata();
            break;
          case 7:
            Comment();
            break;
          case 8:
            Pi();
            break;
          case 9:
            Unknown();
            break;
          default:
            Spaces();
            break;
        }
      }
    }
    if (r_.Percent(3)) return;  // never closed
    out_ += "</";
    if (r_.Percent(4)) {
      Name();  // a mismatched end tag, now and then the same name after all
    } else {
      out_ += name;
    }
    MaybeSpaces(8);
    out_ += '>';
  }

  // Nesting around the parser's depth limit, with now and then text or an attribute.
  void Deep() {
    // Gives 990 to 1009 levels, written in loops because Element stops at depth 7.
    const size_t depth = 990 + r_.Below(20);
    for (size_t i = 0; i < depth; ++i) {
      out_ += "<d";
      if (r_.Percent(5)) out_ += " a='1'";
      out_ += '>';
      if (r_.Percent(5)) Text();
    }
    for (size_t i = 0; i < depth; ++i) out_ += "</d>";
  }

  Random& r_;
  std::string out_;
};

// Damage of the kinds real files and hostile input show.
void Damage(Random* random, std::string* text) {
  Random& r = *random;
  // A first round of damage can cut the text to nothing and a second may follow, while the cases
  // below pick a position in a text of at least one byte.
  if (text->empty()) return;
  switch (r.Below(5)) {
    case 0:
      text->resize(r.Below(text->size()));
      break;  // cut off
    case 1:
      // A NUL is inserted by count, since a C string from the tables would end at it.
      text->insert(r.Below(text->size()), 1, '\0');
      break;  // NUL inside
    case 2:
      text->erase(r.Below(text->size()), 1);
      break;
    case 3:
      (*text)[r.Below(text->size())] = static_cast<char>(r.Below(256));
      break;
    default:
      text->insert(r.Below(text->size() + 1), r.Pick(kOddBytes));
      break;
  }
}

}  // namespace

Case Generate(uint64_t seed, uint64_t index) {
  // Each index starts its own sequence, so one case can be made again without those before it.
  // Adding 1 keeps index 0 from leaving the seed's product as it is.
  Random r(seed * 0x100000001b3ULL ^ (index + 1) * 0x9e3779b97f4a7c15ULL);
  Case c;
  c.text = Writer(&r).Document();
  if (r.Percent(30)) Damage(&r, &c.text);
  // Drawn separately from the first round, so about 1.5% of the cases go through Damage twice.
  if (r.Percent(5)) Damage(&r, &c.text);
  c.options.keepWhiteSpace = r.Percent(40);
  size_t e = r.Below(10);
  // Of the ten values of e, six give 0, two give 1 and two give 2.
  c.options.encoding = e < 6 ? 0 : e < 8 ? 1 : 2;
  static const int kTabs[] = {4, 4, 4, 4, 4, 1, 2, 8, 0, -1};
  // The 10 has to match the length of kTabs, where half of the entries are 4.
  c.options.tabSize = kTabs[r.Below(10)];
  return c;
}

}  // namespace differential
