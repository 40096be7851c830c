// The reference layout of Print: trees and the exact bytes they print. Print and
// PrintGZ, through every kind of stream, must give these bytes.
#ifndef KELP_TESTS_OUTPUT_LAYOUT_SAMPLES_H_
#define KELP_TESTS_OUTPUT_LAYOUT_SAMPLES_H_

#include <string>
#include <vector>

#include "support/trees.h"

namespace kelp_test {

// One printed sample: the tree, the depth it is printed at, and the exact bytes.
struct LayoutCase {
  // Becomes the last part of a generated test name, so gtest needs it non-empty, unique in the
  // table and made of letters, digits and underscores.
  const char* name;
  // Each call builds a new tree, which the tests take over in a unique_ptr. The lambdas in the
  // table capture nothing, which is what lets them convert to this plain pointer.
  KelpNode* (*build)();
  // One level is four spaces: at depth 2 an outer element starts after 8 spaces and its child
  // element after 12.
  int depth;
  std::string expected;
};

// The table is a function-local static, built on the first call, so a caller does not depend on
// the order in which globals of different files are initialized.
inline const std::vector<LayoutCase>& LayoutSamples() {
  static const std::vector<LayoutCase> samples = {
      {"EmptyElement", [] { return El("e"); }, 0, "<e />"},
      {"Attributes",
       [] {
         return El("e", {{"a", "1"}, {"b", "2"}});
       },
       0, "<e a=\"1\" b=\"2\" />"},
      {"OnlyTextChildStaysInline", [] { return El("e", {Tx("x & y")}); }, 0, "<e>x &amp; y</e>"},
      {"EmptyTextChild", [] { return El("e", {Tx("")}); }, 0, "<e></e>"},
      {"ElementChild", [] { return El("e", {El("f")}); }, 0, "<e>\n    <f />\n</e>"},
      {"MixedContent",
       [] {
         // Text adds neither a line break nor indentation, so "a" stays behind the start tag and
         // "c" behind </b>. The element child and the end tag each start a line of their own.
         return El("p", {Tx("a"), El("b", {Tx("x")}), Tx("c")});
       },
       0, "<p>a\n    <b>x</b>c\n</p>"},
      {"TextThenComment",
       [] {
         // Text is kept inline with the end tag only when it is the sole child; the comment after
         // it moves both itself and the end tag to new lines.
         return El("e", {Tx("t"), Comment("c")});
       },
       0, "<e>t\n    <!--c-->\n</e>"},
      {"NestedIndentation",
       [] {
         return El("r", {El("a", {El("b", {Tx("x")})}), El("c")});
       },
       0, "<r>\n    <a>\n        <b>x</b>\n    </a>\n    <c />\n</r>"},
      {"NestedAtDepthTwo", [] { return El("r", {El("a")}); }, 2,
       "        <r>\n            <a />\n        </r>"},
      {"OnlyCdataChildEndTagUnindented", [] { return El("e", {Cdata("x")}); }, 1,
       "    <e>\n        <![CDATA[x]]>\n</e>"},
      {"CdataThenElementLeavesEmptyLine",
       [] {
         // CDATA writes a line break before and after itself, and <f /> starts with its own, so
         // two breaks meet and leave an empty line. An end tag after a sole CDATA child adds no
         // such break.
         return El("e", {Cdata("x"), El("f")});
       },
       0, "<e>\n    <![CDATA[x]]>\n\n    <f />\n</e>"},
      {"CdataContentRaw", [] { return El("e", {Cdata("a<&>\"b\n")}); }, 0,
       "<e>\n    <![CDATA[a<&>\"b\n]]>\n</e>"},
      {"LoneCdataAtDepth", [] { return Cdata("x"); }, 1, "\n    <![CDATA[x]]>\n"},
      {"LoneTextNotIndented", [] { return Tx("x"); }, 3, "x"},
      {"ValueWithDoubleQuoteUsesApostrophes",
       [] {
         // A double quote in the value switches the delimiters to apostrophes, yet the quote
         // itself is still written as &quot;.
         return El("e", {{"q", "say \"hi\""}});
       },
       0, "<e q='say &quot;hi&quot;' />"},
      {"ValueWithApostropheKeepsDoubleQuotes",
       [] {
         // An apostrophe alone does not switch the delimiters, though it is escaped too.
         return El("e", {{"q", "it's"}});
       },
       0, "<e q=\"it&apos;s\" />"},
      {"AttributeNameAndValueEscaped",
       [] {
         // Attribute names go through the escaping just as values do, unlike element names, which
         // are written raw. The tab is byte 9, hence &#x09;.
         return El("e", {{"a<", "x\ty&"}});
       },
       0, "<e a&lt;=\"x&#x09;y&amp;\" />"},
      {"DeclarationVersionOnly", [] { return Decl("1.0"); }, 0, "<?xml version=\"1.0\" ?>"},
      {"DeclarationAllFields", [] { return Decl("1.0", "UTF-8", "yes"); }, 0,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"},
      {"DeclarationEmpty", [] { return Decl(""); }, 0, "<?xml ?>"},
      {"DeclarationNeverIndented", [] { return Decl("1.0"); }, 3, "<?xml version=\"1.0\" ?>"},
      {"DeclarationInsideElement", [] { return El("e", {Decl("1.0")}); }, 0,
       "<e>\n<?xml version=\"1.0\" ?>\n</e>"},
      {"CommentAtDepthTwo", [] { return Comment(" c "); }, 2, "        <!-- c -->"},
      {"UnknownAtDepthOne", [] { return Unknown("!DOCTYPE x"); }, 1, "    <!DOCTYPE x>"},
      {"LineFeedInText", [] { return Tx("a\nb"); }, 0, "a&#x0A;b"},
      {"ElementNameUnescaped", [] { return El("a&<b"); }, 0, "<a&<b />"},
      {"NulEndsName", [] { return El(std::string("a\0b", 3)); }, 0, "<a />"},
      {"NulInTextEscaped", [] { return Tx(std::string("a\0b", 3)); }, 0, "a&#x00;b"},
      {"NulEndsComment", [] { return Comment(std::string("a\0b", 3)); }, 0, "<!--a-->"},
      {"EmptyDocument", [] { return Doc(); }, 0, ""},
      {"DocumentSiblings",
       [] {
         // The document ends each child with a line break, so two children give two; an element
         // printed alone ends without one.
         return Doc({El("a"), El("b")});
       },
       0, "<a />\n<b />\n"},
      {"DocumentWithDeclaration",
       [] {
         return Doc({Decl("1.0"), El("r", {El("c")})});
       },
       0, "<?xml version=\"1.0\" ?>\n<r>\n    <c />\n</r>\n"},
      {"DocumentPassesDepthOn",
       [] {
         // The document takes up no level of its own: at depth 1 both children get four spaces,
         // not eight.
         return Doc({Comment("c"), El("a")});
       },
       1, "    <!--c-->\n    <a />\n"},
      {"DocumentAllKinds",
       [] {
         // CDATA as the last of several children also leaves an empty line, this time before the
         // end tag, while "tail" directly follows the comment.
         return Doc({Decl("1.0", "UTF-8"), Unknown("!DOCTYPE r"), Comment(" top "),
                     El("r", {{"id", "7"}},
                        {El("t", {Tx("a<b")}), Comment("in"), Tx("tail"), Cdata("raw")})});
       },
       0,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE r>\n<!-- top -->\n"
       "<r id=\"7\">\n    <t>a&lt;b</t>\n    <!--in-->tail\n    <![CDATA[raw]]>\n\n</r>\n"},
  };
  return samples;
}

inline std::string SampleName(const LayoutCase& c) { return c.name; }

}  // namespace kelp_test

#endif  // KELP_TESTS_OUTPUT_LAYOUT_SAMPLES_H_
