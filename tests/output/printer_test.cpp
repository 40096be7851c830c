// KelpPrinter and the two output operators: the indented and the compact layout, and
// the same layouts through KelpNode::Write into a host's writer.
#include <stdio.h>

#include <algorithm>
#include <iomanip>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/print.h"
#include "support/trees.h"

namespace {

using namespace kelp_test::trees;
using kelp_test::Indented;
using kelp_test::Printed;
using kelp_test::Written;

// Compares the text produced by KelpPrinter and by the two << operators with exact strings. Each
// table row gives a tree and its two renderings; the Printer suite builds the tree afresh for each
// test, checks the indented form, also against Print where the row asks for it, and then sends the
// compact form through a stream and a string. The PrinterState tests go beyond a single rendering:
// several walks with one printer, appending, field widths, streams that fail or are not good, and
// a parsed byte order mark.
struct PrinterCase {
  const char* name;
  KelpNode* (*build)();
  std::string indented;  // a printer with its default settings
  std::string compact;   // the output operators
  bool sameAsPrint;      // the indented layout is also what Print writes at depth 0
};

class Printer : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(Printer, IndentedLayout) {
  const PrinterCase& c = GetParam();
  std::unique_ptr<KelpNode> node(c.build());
  EXPECT_EQ(Indented(*node), c.indented);
  EXPECT_EQ(Written(*node, [](KelpWriter& w) { w.SetPrinterLayout("    ", "\n"); }), c.indented);
  if (c.sameAsPrint) {
    // A lone top-level node gets its line break from the document under Print.
    std::string printed = Printed(*node);
    if (!node->ToDocument()) printed += "\n";
    EXPECT_EQ(printed, c.indented);
  }
}

// Calls a printer's hooks one at a time through the visitor interface, in the order
// Accept calls them, as a host's own walk would.
void WalkByHooks(const KelpNode& node, KelpVisitor& visitor) {
  const KelpElement* element = node.ToElement();
  const KelpDocument* document = node.ToDocument();
  if (!element && !document) {
    node.Accept(&visitor);
    return;
  }
  if (element)
    visitor.VisitEnter(*element, element->FirstAttribute());
  else
    visitor.VisitEnter(*document);
  for (const KelpNode* child = node.FirstChild(); child; child = child->NextSibling())
    WalkByHooks(*child, visitor);
  if (element)
    visitor.VisitExit(*element);
  else
    visitor.VisitExit(*document);
}

// Hooks run on their own find the inline content again from the tree: the same text as
// the printer's own walk, in both of its layouts.
TEST_P(Printer, HooksOneAtATime) {
  const PrinterCase& c = GetParam();
  std::unique_ptr<KelpNode> node(c.build());
  KelpPrinter indented;
  WalkByHooks(*node, indented);
  EXPECT_EQ(indented.Str(), c.indented);
  KelpPrinter compact;
  compact.SetStreamPrinting();
  WalkByHooks(*node, compact);
  EXPECT_EQ(compact.Str(), c.compact);
}

TEST_P(Printer, OperatorsCompactLayout) {
  const PrinterCase& c = GetParam();
  std::unique_ptr<KelpNode> node(c.build());
  std::ostringstream stream;
  EXPECT_EQ(&(stream << *node), &stream);
  EXPECT_EQ(stream.str(), c.compact);
  std::string s;
  EXPECT_EQ(&(s << *node), &s);
  EXPECT_EQ(s, c.compact);
  EXPECT_EQ(Written(*node, [](KelpWriter& w) { w.SetCompact(); }), c.compact);
}

// The printer's layout with other strings than a KelpPrinter's own.
TEST(PrinterLayout, OtherIndentAndLineBreak) {
  std::unique_ptr<KelpNode> doc(Doc(
      {El("r", {El("a", {Tx("x")}), El("b", {El("c"), El("d", {Cdata("d")})})}), Comment("z")}));
  EXPECT_EQ(Written(*doc, [](KelpWriter& w) { w.SetPrinterLayout("\t", "\r\n"); }),
            "<r>\r\n\t<a>x</a>\r\n\t<b>\r\n\t\t<c />\r\n\t\t<d><![CDATA[d]]></d>\r\n"
            "\t</b>\r\n</r>\r\n<!--z-->\r\n");
}

const PrinterCase kPrinterCases[] = {
    {"DocumentLikePrint",
     [] {
       return Doc({Decl("1.0"), El("r", {El("a", {Tx("x")}), El("b")})});
     },
     "<?xml version=\"1.0\" ?>\n<r>\n    <a>x</a>\n    <b />\n</r>\n",
     "<?xml version=\"1.0\" ?><r><a>x</a><b /></r>", true},
    {"MixedContentInline",
     [] {
       // Print writes this same tree as "<p>a", "<b>x</b>c" and "</p>" on three lines. The printer
       // gives each text its own indented line when it has siblings, hence the false at the end of
       // the row.
       return El("p", {Tx("a"), El("b", {Tx("x")}), Tx("c")});
     },
     "<p>a<b>x</b>c</p>\n", "<p>a<b>x</b>c</p>", true},
    {"OnlyCdataChildInline", [] { return El("e", {Cdata("x")}); }, "<e><![CDATA[x]]></e>\n",
     "<e><![CDATA[x]]></e>", true},
    {"NestedInlineContent",
     [] {
       return Doc(
           {El("r", {El("p", {Tx("a"), El("b", {El("i", {Tx("x")}), El("c")}), Comment("n")}),
                     El("q", {El("z")})})});
     },
     "<r>\n    <p>a<b><i>x</i><c /></b><!--n--></p>\n    <q>\n        <z />\n    </q>\n</r>\n",
     "<r><p>a<b><i>x</i><c /></b><!--n--></p><q><z /></q></r>", true},
    {"PreserveKeepsContentInline",
     [] {
       return El("r", {El("pre", {{"xml:space", "preserve"}}, {El("a"), Cdata(" c ")}), El("b")});
     },
     "<r>\n    <pre xml:space=\"preserve\"><a /><![CDATA[ c ]]></pre>\n    <b />\n</r>\n",
     "<r><pre xml:space=\"preserve\"><a /><![CDATA[ c ]]></pre><b /></r>", true},
    {"TextEscaped", [] { return Tx("a < b"); }, "a &lt; b\n", "a &lt; b", false},
    {"InlineTextEscaped", [] { return El("e", {Tx("a\nb&")}); }, "<e>a&#x0A;b&amp;</e>\n",
     "<e>a&#x0A;b&amp;</e>", true},
    {"DoubleQuoteValueUsesApostrophes",
     [] {
       return El("e", {{"q", "say \"hi\""}, {"n", "1"}});
     },
     "<e q='say &quot;hi&quot;' n=\"1\" />\n", "<e q='say &quot;hi&quot;' n=\"1\" />", true},
    {"DeclarationBelowTopIndented", [] { return El("e", {Decl("1.0", "", "yes")}); },
     "<e>\n    <?xml version=\"1.0\" standalone=\"yes\" ?>\n</e>\n",
     "<e><?xml version=\"1.0\" standalone=\"yes\" ?></e>", false},
    {"CommentAndUnknown",
     [] {
       return El("r", {Comment(" c "), Unknown("!x y"), El("z")});
     },
     "<r>\n    <!-- c -->\n    <!x y>\n    <z />\n</r>\n", "<r><!-- c --><!x y><z /></r>", true},
    {"StoredLineBreaksSurviveCompact",
     [] {
       return Doc({Comment("a\nb"), El("e", {Cdata("c\nd")})});
     },
     "<!--a\nb-->\n<e><![CDATA[c\nd]]></e>\n", "<!--a\nb--><e><![CDATA[c\nd]]></e>", true},
    {"NestedIndentation", [] { return El("a", {El("b", {El("c", {Tx("t")})})}); },
     "<a>\n    <b>\n        <c>t</c>\n    </b>\n</a>\n", "<a><b><c>t</c></b></a>", true},
    {"EmptyDocument", [] { return Doc(); }, "", "", true},
};

INSTANTIATE_TEST_SUITE_P(Samples, Printer, ::testing::ValuesIn(kPrinterCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A subtree printed on its own keeps the xml:space rule of the elements around it;
// its own rule holds over theirs.
TEST(InlineScope, PreserveAroundASubtreeHolds) {
  KelpDocument doc;
  doc.Parse("<r xml:space='preserve'><d><a/><b/></d><e xml:space='default'><f/></e></r>");
  ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  const KelpElement* d = doc.RootElement()->FirstChildElement("d");
  const KelpElement* e = doc.RootElement()->FirstChildElement("e");
  ASSERT_TRUE(d && e);
  for (const std::string& printed :
       {Printed(*d), kelp_test::Compact(*d), Written(*d, [](KelpWriter&) {})})
    EXPECT_EQ(printed, "<d><a /><b /></d>");
  EXPECT_EQ(Indented(*d), "<d><a /><b /></d>\n");
  EXPECT_EQ(Printed(*e), "<e xml:space=\"default\">\n    <f />\n</e>");
  EXPECT_EQ(Indented(*e), "<e xml:space=\"default\">\n    <f />\n</e>\n");
}

// A document that keeps white space holds a text wherever its source had white
// space, so every such element is written inline and no layout adds any of its own:
// each channel writes the compact text, and a load that keeps white space reads back
// the same tree.
TEST(InlineScope, KeptWhiteSpaceIsAllTheLayout) {
  KelpDocument doc;
  doc.SetKeepWhiteSpace(true);
  doc.Parse("<r>\n  <p>a <b>x</b> <![CDATA[ c ]]></p>\n  <q> <z/> </q>\n</r>");
  ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  const std::string compact = kelp_test::Compact(doc);
  EXPECT_EQ(compact,
            "<r>&#x0A;  <p>a <b>x</b> <![CDATA[ c ]]></p>&#x0A;  <q> <z /> </q>&#x0A;</r>");
  EXPECT_EQ(Printed(doc), compact + "\n");
  EXPECT_EQ(Indented(doc), compact + "\n");
  EXPECT_EQ(Written(doc, [](KelpWriter&) {}), compact + "\n");

  KelpDocument back;
  back.SetKeepWhiteSpace(true);
  back.Parse(Printed(doc).c_str());
  ASSERT_FALSE(back.Error()) << back.ErrorDesc();
  EXPECT_EQ(kelp_test::Compact(back), compact);
}

TEST(PrinterState, AccumulatesAcrossWalks) {
  std::unique_ptr<KelpNode> a(El("a", {Tx("x")}));
  std::unique_ptr<KelpNode> b(El("b", {El("c")}));
  // One printer takes two walks. The second tree starts unindented, so the depth must be back at
  // its starting value after the first.
  KelpPrinter printer;
  a->Accept(&printer);
  b->Accept(&printer);
  EXPECT_EQ(printer.Str(), "<a>x</a>\n<b>\n    <c />\n</b>\n");
  EXPECT_STREQ(printer.CStr(), printer.Str().c_str());
  EXPECT_EQ(printer.Size(), printer.Str().size());

  KelpPrinter compact;
  // Set before the first walk, so that neither tree gets line breaks or indentation.
  compact.SetStreamPrinting();
  a->Accept(&compact);
  b->Accept(&compact);
  EXPECT_EQ(compact.Str(), "<a>x</a><b><c /></b>");
}

TEST(PrinterState, AppendKeepsWhatTheStringHeld) {
  std::unique_ptr<KelpNode> e(El("e", {{"k", "v"}}));
  std::string s = "before:";
  (s << *e) << *e;
  EXPECT_EQ(s, "before:<e k=\"v\" /><e k=\"v\" />");
  std::ostringstream stream;
  stream << "before:" << *e;
  EXPECT_EQ(stream.str(), "before:<e k=\"v\" />");
}

// The node's text is written as one string: a field width pads it as a whole, and the
// text of a long document arrives complete.
TEST(PrinterState, StreamTakesTheTextAsOneString) {
  std::unique_ptr<KelpNode> e(El("e"));
  std::ostringstream padded;
  // A width applies to the next formatted write only and is then reset. "<e />" has 5 characters:
  // width 8 adds three spaces in front, and width 3 neither pads nor cuts. Written in pieces, the
  // first piece alone would use up the width.
  padded << std::setw(8) << *e << "|" << std::setw(3) << std::left << *e << "|";
  EXPECT_EQ(padded.str(), "   <e />|<e />|");

  std::unique_ptr<KelpNode> big(El("r", {Tx(std::string(100000, 'x')), El("z")}));
  std::ostringstream stream;
  stream << *big;
  EXPECT_EQ(stream.str(), "<r>" + std::string(100000, 'x') + "<z /></r>");
}

// Takes `room` bytes, then refuses every write.
class FullBuffer : public std::streambuf {
 public:
  explicit FullBuffer(size_t room) : room_(room) {}
  std::string taken;

 protected:
  // Once the room runs out it returns a count smaller than n, which an ostream takes as a failed
  // write. With room 10 and 15 bytes offered, it keeps 10 and returns 10.
  std::streamsize xsputn(const char* p, std::streamsize n) override {
    const size_t take = std::min(room_, static_cast<size_t>(n));
    taken.append(p, take);
    room_ -= take;
    return static_cast<std::streamsize>(take);
  }
  // No put area is set, so characters written singly arrive here and must draw on the same room.
  // An eof argument carries no character to store.
  int_type overflow(int_type c) override {
    if (room_ == 0 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    taken += traits_type::to_char_type(c);
    --room_;
    return c;
  }

 private:
  size_t room_;
};

TEST(PrinterState, FailedStreamWriteLeavesTheStreamBad) {
  // The text alone is longer than the 30,000 bytes of room below, so the write breaks off in the
  // middle of it with siblings still to come.
  std::unique_ptr<KelpNode> doc(
      Doc({El("r", {Tx(std::string(40000, 'x')), El("z")}), Comment("after")}));
  std::string full;
  full << *doc;

  FullBuffer buffer(30000);
  std::ostream out(&buffer);
  out << *doc;
  EXPECT_TRUE(out.bad());
  // Whatever got through must be an unbroken start of the full text, with nothing skipped or
  // repeated.
  EXPECT_EQ(full.compare(0, buffer.taken.size(), buffer.taken), 0);

  FullBuffer throwing(10);
  std::ostream strict(&throwing);
  // With badbit in the exception mask the same failure throws. Ten bytes of room end after "<r>"
  // and seven of the x's.
  strict.exceptions(std::ios::badbit);
  EXPECT_THROW(strict << *doc, std::ios_base::failure);
}

// A stream that is not good takes nothing and ends in the state that writing any
// string would leave; it is not marked bad as a broken write would be.
TEST(PrinterState, StreamNotGoodTakesNothing) {
  std::unique_ptr<KelpNode> e(El("e", {Tx(std::string(40000, 'x'))}));
  std::string text;
  text << *e;
  for (std::ios::iostate state : {std::ios::failbit, std::ios::eofbit}) {
    // The text is 40,007 bytes long, so width 50,000 would call for padding, and that must not
    // reach the stream either.
    for (int width : {0, 50000}) {
      // The expected state comes from writing a plain string to a stream in the same state, so the
      // standard library's own behaviour sets the standard and no flags are spelled out here.
      std::ostringstream reference;
      reference.setstate(state);
      reference << std::setw(width) << text;
      std::ostringstream stream;
      stream.setstate(state);
      stream << std::setw(width) << *e;
      EXPECT_EQ(stream.rdstate(), reference.rdstate()) << state << " " << width;
      EXPECT_FALSE(stream.bad());
      EXPECT_EQ(stream.str(), "");
    }
  }
}

TEST(PrinterState, NoByteOrderMark) {
  KelpDocument doc;
  doc.Parse("\xEF\xBB\xBF<a>x</a>");
  ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
  // Makes sure the parser noticed the three mark bytes; otherwise their absence from the output
  // below would prove nothing.
  ASSERT_TRUE(doc.UseBom());
  std::string s;
  s << doc;
  EXPECT_EQ(s, "<a>x</a>");
  std::ostringstream stream;
  stream << doc;
  EXPECT_EQ(stream.str(), "<a>x</a>");
}

}  // namespace
