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
  // Becomes part of a GoogleTest name, as in Gzip_EmptyElement, so it must be unique in the list
  // and hold only letters, digits and underscores.
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture anything. Each call builds a new
  // tree that the caller owns and must delete.
  KelpNode* (*build)();
  // Counts levels of four spaces: depth 2 puts eight before a comment. Lone text, CDATA and
  // declarations ignore it.
  int depth;
  std::string expected;
};

// The list is built on the first call and lives until the program ends, so references to its cases
// stay valid. Being inline, the function shares one list among all files that include it.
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
         // A line break around b would become part of p's text, so the children follow each other
         // directly.
         return El("p", {Tx("a"), El("b", {Tx("x")}), Tx("c")});
       },
       0, "<p>a<b>x</b>c</p>"},
      {"TextThenComment",
       [] {
         return El("e", {Tx("t"), Comment("c")});
       },
       0, "<e>t<!--c--></e>"},
      // An element that holds text is written inline, and so is everything in it.
      {"NestedInlineContent",
       [] {
         // b holds no text of its own but inherits the inline state from p. That state ends with
         // p: its sibling q is back on its own line.
         return El("r", {El("p", {Tx("a"), El("b", {El("i", {Tx("x")}), El("c")})}), El("q")});
       },
       0, "<r>\n    <p>a<b><i>x</i><c /></b></p>\n    <q />\n</r>"},
      {"MarkupInsideInlineNotIndented",
       [] {
         // Depth 1 shows only before the opening tag of p; the end tag follows the content with no
         // break or spaces.
         return El("p", {Tx("t"), El("d", {El("e"), El("f")}), Unknown("!x"), Decl("1.0")});
       },
       1, "    <p>t<d><e /><f /></d><!x><?xml version=\"1.0\" ?></p>"},
      {"BlankTextMakesItsElementInline",
       [] {
         // Two spaces count as text like any other, so b and c are separated by exactly those two.
         return El("a", {El("b"), Tx("  "), El("c")});
       },
       0, "<a><b />  <c /></a>"},
      {"PreserveWithoutText",
       [] {
         return El("r", {El("pre", {{"xml:space", "preserve"}}, {El("a"), El("b")})});
       },
       0, "<r>\n    <pre xml:space=\"preserve\"><a /><b /></pre>\n</r>"},
      {"DefaultInsidePreserveStaysInline",
       [] {
         // Once an outer element is inline, "default" on an inner one does not bring indentation
         // back.
         return El("pre", {{"xml:space", "preserve"}},
                   {El("d", {{"xml:space", "default"}}, {El("a")})});
       },
       0, "<pre xml:space=\"preserve\"><d xml:space=\"default\"><a /></d></pre>"},
      {"DefaultOrOtherValueKeepsTheLayout",
       [] {
         // Only the exact value "preserve" makes an element inline; "Preserve" with a capital is
         // laid out as if the attribute were absent.
         return El("r", {El("d", {{"xml:space", "default"}}, {El("a")}),
                         El("e", {{"xml:space", "Preserve"}}, {El("b")})});
       },
       0,
       "<r>\n    <d xml:space=\"default\">\n        <a />\n    </d>\n    <e "
       "xml:space=\"Preserve\">\n        <b />\n    </e>\n</r>"},
      {"NestedIndentation",
       [] {
         return El("r", {El("a", {El("b", {Tx("x")})}), El("c")});
       },
       0, "<r>\n    <a>\n        <b>x</b>\n    </a>\n    <c />\n</r>"},
      {"NestedAtDepthTwo", [] { return El("r", {El("a")}); }, 2,
       "        <r>\n            <a />\n        </r>"},
      {"OnlyCdataChildInline", [] { return El("e", {Cdata("x")}); }, 1, "    <e><![CDATA[x]]></e>"},
      {"CdataMakesItsElementInline",
       [] {
         // A CDATA section counts as text here, so the element f after it gets no line of its own.
         return El("e", {Cdata("x"), El("f")});
       },
       0, "<e><![CDATA[x]]><f /></e>"},
      {"CdataContentRaw", [] { return El("e", {Cdata("a<&>\"b\n")}); }, 0,
       "<e><![CDATA[a<&>\"b\n]]></e>"},
      {"LoneCdataNotIndented", [] { return Cdata("x"); }, 1, "<![CDATA[x]]>"},
      {"LoneTextNotIndented", [] { return Tx("x"); }, 3, "x"},
      {"ValueWithDoubleQuoteUsesApostrophes",
       [] {
         // A double quote in the value switches the delimiter to apostrophes, yet the quote itself
         // is still written as &quot;.
         return El("e", {{"q", "say \"hi\""}});
       },
       0, "<e q='say &quot;hi&quot;' />"},
      {"ValueWithApostropheKeepsDoubleQuotes",
       [] {
         // An apostrophe alone does not switch the delimiter, and is escaped all the same.
         return El("e", {{"q", "it's"}});
       },
       0, "<e q=\"it&apos;s\" />"},
      {"AttributeNameAndValueEscaped",
       [] {
         // Attribute names are escaped like values, whereas element names are written raw (see
         // ElementNameUnescaped). The tab becomes a two-digit hex reference.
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
         // The document adds a line break after each child, the last included; a node printed
         // alone ends without one.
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
         // The document is no level of its own: its children get depth 1 unchanged, hence four
         // spaces and not eight.
         return Doc({Comment("c"), El("a")});
       },
       1, "    <!--c-->\n    <a />\n"},
      {"DocumentAllKinds",
       [] {
         // The text "tail" comes third in r, yet t and the comment before it are already inline:
         // the choice depends on all the children, not on those written so far.
         return Doc({Decl("1.0", "UTF-8"), Unknown("!DOCTYPE r"), Comment(" top "),
                     El("r", {{"id", "7"}},
                        {El("t", {Tx("a<b")}), Comment("in"), Tx("tail"), Cdata("raw")})});
       },
       0,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE r>\n<!-- top -->\n"
       "<r id=\"7\"><t>a&lt;b</t><!--in-->tail<![CDATA[raw]]></r>\n"},
  };
  return samples;
}

inline std::string SampleName(const LayoutCase& c) { return c.name; }

}  // namespace kelp_test

#endif  // KELP_TESTS_OUTPUT_LAYOUT_SAMPLES_H_
