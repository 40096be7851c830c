// The commands that read their input as it comes, against what the loaded tree gives:
// check, compact, stats and get on a table of documents, plain and gzip, one document
// or several in one input; what a streamed command keeps when its input fails after
// output began; and kelp split.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/temp_dir.h"
#include "tool/run_tool.h"

using kelp_test::ReadGz;
using kelp_test::ReadPlain;
using kelp_test::WriteGz;
using kelp_test::WritePlain;

namespace {

// Gives each test a directory of its own and runs the tool inside it, so arguments and expected
// messages use bare file names. Positions, Failing and Split below are aliases of this fixture,
// which only group the tests under other suite names.
class StreamDir : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return tmp_.Path(name); }
  // `input` names a file in the test's directory. It is passed on as a path because RunTool opens
  // it before it changes directory; when empty, it stays empty and the tool reads /dev/null.
  ToolRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return RunTool(args, tmp_.path(), input.empty() ? "" : Path(input));
  }
  kelp_test::TempDir tmp_;
};

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct Doc {
  const char* name;
  std::string xml;
};

// GoogleTest finds this by argument-dependent lookup and prints a parameter by its name instead of
// by its raw bytes.
void PrintTo(const Doc& d, std::ostream* os) { *os << d.name; }

// A row added here runs through the Streamed tests below, which expect the tree to load it and
// check to exit 0 with no message. So a row may be odd, such as loose text after the root or three
// documents in a row, but not one the library rejects.
const Doc kDocs[] = {
    {"Records",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dump>\n  <rec id=\"1\" "
     "kind=\"a\"><v>one</v></rec>\n"
     "  <rec id=\"2\"><v>two</v><v>2b</v></rec>\n  <rec id=\"3\" kind=\"b\"/>\n</dump>\n"},
    {"EmptyElementsEitherWay", "<a><b></b><c/><d> </d><e><!--x--></e></a>"},
    {"EscapesAndReferences", "<a t='&lt;&amp;&quot;' u=\"it's\">x &amp; y &lt; z &#x41; &#10;</a>"},
    {"CdataCommentsAndInstructions",
     "<!--top--><?pi data?><a><![CDATA[<raw> & ]]>t<!-- in --><?pi2?></a><!--after-->"},
    {"DocumentTypeKeepsReferences",
     "<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a at='&e;'>&e; and &amp;e;</a>"},
    {"Namespaces",
     "<r xmlns='urn:d' xmlns:p='urn:p'><p:a p:x='1'><b/></p:a><a x='2'/><q:a "
     "xmlns:q='urn:p'/></r>"},
    {"PreservedSpace",
     "<a>\n  <b xml:space='preserve'>  two  spaces </b>\n  <c>  condensed   text  </c>\n</a>"},
    {"CarriageReturns", "<a>\r\n  <b>x\ry</b>\r\n</a>\r\n"},
    {"ByteOrderMark", "\xEF\xBB\xBF<a><b>caf\xC3\xA9</b></a>"},
    {"Latin1", "<?xml version='1.0' encoding='ISO-8859-1'?><a n='caf\xE9'>&#x263A; caf\xE9</a>"},
    {"Deep", "<a><b><c><d><e><f><g>deep</g></f></e></d></c></b></a>"},
    {"SeveralDocuments",
     "<?xml version=\"1.0\"?>\n<a id='1'><b>x</b></a>\n<?xml version=\"1.0\"?>\n<a "
     "id='2'><b>y</b></a>"
     "<!--tail--><a id='3'/>"},
    {"TextAfterTheRoot", "<a><b>1</b></a>\nloose text &amp; more\n"},
};

class Streamed : public StreamDir, public ::testing::WithParamInterface<Doc> {
 protected:
  // The same text is stored plain and compressed. Expected results are taken from the plain file,
  // so a difference on the other one comes from how it is read.
  void SetUp() override {
    WritePlain(Path("in.xml"), GetParam().xml);
    WriteGz(Path("in.xml.gz"), GetParam().xml);
  }
};

// The compact layout of the loaded tree, as compact writes it.
std::string TreeCompact(const std::string& path) {
  KelpDocument doc;
  EXPECT_TRUE(doc.LoadFile(path.c_str()));
  // The mark is put in front by hand and the printed document follows it; the closing newline is
  // the one the tool adds after its output.
  std::string out = doc.UseBom() ? "\xEF\xBB\xBF" : "";
  out << doc;
  return out + "\n";
}

// The node counts of the loaded tree, as stats prints them.
std::string TreeCounts(const std::string& path) {
  KelpDocument doc;
  EXPECT_TRUE(doc.LoadFile(path.c_str()));
  // Slots in the order they are printed: elements, attributes, text, CDATA, comments,
  // declarations, unknown.
  unsigned long long n[7] = {};
  int deepest = 0;
  // A local struct because a function cannot be defined inside another one, and the walk has to
  // call itself.
  struct Walk {
    static void Node(const KelpNode* node, int depth, unsigned long long* n, int* deepest) {
      for (const KelpNode* c = node->FirstChild(); c; c = c->NextSibling()) {
        if (const KelpElement* e = c->ToElement()) {
          ++n[0];
          // Only elements deepen the figure. The walk starts at depth 1 below the document, so
          // <a><b>x</b></a> gives 2: the text is visited at depth 3 but not counted.
          if (depth > *deepest) *deepest = depth;
          for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next()) ++n[1];
        } else if (const KelpText* t = c->ToText()) {
          ++n[t->CDATA() ? 3 : 2];
        } else if (c->ToComment()) {
          ++n[4];
        } else if (c->ToDeclaration()) {
          ++n[5];
        } else if (c->ToUnknown()) {
          ++n[6];
        }
        Node(c, depth + 1, n, deepest);
      }
    }
  };
  Walk::Node(&doc, 1, n, &deepest);
  return "elements:      " + std::to_string(n[0]) + "\nattributes:    " + std::to_string(n[1]) +
         "\ntext:          " + std::to_string(n[2]) + "\ncdata:         " + std::to_string(n[3]) +
         "\ncomments:      " + std::to_string(n[4]) + "\ndeclarations:  " + std::to_string(n[5]) +
         "\nunknown:       " + std::to_string(n[6]) +
         "\nmax depth:     " + std::to_string(deepest) + "\n";
}

// Cuts the counts out of what stats prints and drops the load time, which changes from run to run.
// When either label is missing the whole output is returned, so the failed comparison shows what
// was printed instead.
std::string CountLines(const std::string& out) {
  size_t from = out.find("elements:"), to = out.find("load time:");
  if (from == std::string::npos || to == std::string::npos) return out;
  return out.substr(from, to - from);
}

// The expected text and counts are worked out once in this process from the plain file, then
// compared with three ways of feeding the tool: plain, compressed, and standard input.
TEST_P(Streamed, CheckCompactAndStatsGiveWhatTheTreeGives) {
  const std::string compact = TreeCompact(Path("in.xml"));
  const std::string counts = TreeCounts(Path("in.xml"));
  for (const char* file : {"in.xml", "in.xml.gz", "-"}) {
    SCOPED_TRACE(file);
    // For "-" standard input is the compressed file, so the tool has to recognise gzip without a
    // file name to go by.
    const std::string input = std::string(file) == "-" ? "in.xml.gz" : "";
    ToolRun check = Run({"check", file}, input);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
    ToolRun out = Run({"compact", file}, input);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, compact);
    ToolRun stats = Run({"stats", file}, input);
    EXPECT_EQ(stats.status, 0) << stats.err;
    EXPECT_EQ(CountLines(stats.out), counts);
  }
}

// Compressed on the way in and named .gz on the way out: after unpacking, the output must match
// the tree's compact text byte for byte, mark and last newline included.
TEST_P(Streamed, CompactToAFileIsTheSame) {
  ToolRun run = Run({"compact", "in.xml.gz", "-o", "out.xml.gz"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadGz(Path("out.xml.gz")), TreeCompact(Path("in.xml")));
}

// The same path made one the tree must answer, with a predicate that holds for every
// node: ".." is never answered in one pass.
std::string ForcingTheTree(const std::string& path) {
  // Each branch of a union needs the predicate: "//b | //v" becomes "//b[.. or not(..)] | //v[..
  // or not(..)]". It is appended last, so positions such as [2] are settled before it and keep
  // their meaning.
  std::string out;
  size_t from = 0;
  // The split is made at a bar with a blank on each side, three characters in all. A path in
  // kPaths must therefore write its unions that way and hold no such bar inside a string.
  for (size_t bar; (bar = path.find(" | ", from)) != std::string::npos; from = bar + 3)
    out += path.substr(from, bar - from) + "[.. or not(..)] | ";
  return out + path.substr(from) + "[.. or not(..)]";
}

// Paths for the comparison below. Each must be answerable in one pass, which the test asserts, and
// the prefix p is bound to urn:p. The Namespaces document also reaches urn:p through the prefix q,
// so matching by namespace and matching by written name can differ there.
const char* const kPaths[] = {
    "//*",
    "//@*",
    "//text()",
    "//node()",
    "/*/*[2]",
    "//*[@id]",
    "//*[2]/@*[1]",
    "*",
    "/node()",
    "//*[1]",
    "//rec[2]/v",
    "//rec/@id",
    "//v[2]",
    "//*[@kind='b']",
    "//b | //v",
    "//p:a",
    "//p:*/@p:x",
    "//*[local-name()='a']",
    "//text()[2]",
    "//*[starts-with(name(), 'p')]",
    "//rec[@id > 1][1]/@id",
};

// Runs get twice for each path, once as given and once in the form that needs the tree, and
// expects the same output and exit status.
TEST_P(Streamed, GetGivesWhatTheTreeGives) {
  for (const char* path : kPaths) {
    std::string tree = ForcingTheTree(path);
    // Both forms are compiled here first to prove that the two commands take different routes.
    // Without the SinglePass assertions, a path that fell back to the tree would be compared with
    // itself and the test would still pass.
    KelpPath compiled;
    compiled.BindPrefix("p", "urn:p");
    ASSERT_TRUE(compiled.Compile(path)) << path;
    ASSERT_TRUE(compiled.SinglePass()) << path;
    KelpPath forced;
    forced.BindPrefix("p", "urn:p");
    ASSERT_TRUE(forced.Compile(tree.c_str())) << tree;
    ASSERT_FALSE(forced.SinglePass()) << tree;
    for (const char* file : {"in.xml", "in.xml.gz"}) {
      // Every match with its position, the number of matches, and with no option the plain form of
      // get.
      for (const std::vector<std::string>& mode :
           {std::vector<std::string>{"--all", "-n"}, {"--count"}, {}}) {
        // Compressed input differs only in how it is read: one mode says enough.
        if (file[6] == '.' && mode.size() != 2) continue;
        std::vector<std::string> streamed = {"get", "-N", "p=urn:p"}, loaded = streamed;
        streamed.insert(streamed.end(), mode.begin(), mode.end());
        loaded.insert(loaded.end(), mode.begin(), mode.end());
        streamed.insert(streamed.end(), {file, path});
        loaded.insert(loaded.end(), {file, tree});
        // Names the path, the file and the first option, as many runs share the assertions below.
        SCOPED_TRACE(std::string(path) + " " + file + (mode.empty() ? "" : " " + mode[0]));
        ToolRun a = Run(streamed), b = Run(loaded);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.status, b.status);
        // A path that selects nothing is named as given in the message.
        if (b.status == 0) {
          EXPECT_EQ(a.err, "");
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tool, Streamed, ::testing::ValuesIn(kDocs),
                         [](const auto& row) { return std::string(row.param.name); });

// Text in UTF-16 is decoded as it comes, and written back in UTF-16 after its mark.
TEST_F(StreamDir, Utf16IsReadAsItComes) {
  std::string xml = "<a x='1'>\n  <b>text</b><!--c--><b/>\n</a>\n";
  // Little-endian UTF-16: the mark FF FE, then each character followed by a zero byte, so 'a'
  // becomes 61 00. This holds for ASCII text only.
  auto utf16 = [](const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
  };
  WritePlain(Path("in.xml"), utf16(xml));
  WritePlain(Path("utf8.xml"), xml);
  ToolRun check = Run({"check", "in.xml"});
  EXPECT_EQ(check.status, 0) << check.err;
  ToolRun compact = Run({"compact", "in.xml"});
  EXPECT_EQ(compact.status, 0) << compact.err;
  // The expected text comes from the UTF-8 copy, which has no mark; the helper encodes it again
  // and puts the UTF-16 mark in front.
  EXPECT_EQ(compact.out, utf16(TreeCompact(Path("utf8.xml"))));
  ToolRun stats = Run({"stats", "in.xml"});
  EXPECT_EQ(CountLines(stats.out), TreeCounts(Path("utf8.xml")));
  ToolRun get = Run({"get", "--all", "-n", "in.xml", "//b | //@x"});
  // Columns count characters, not bytes. On row 2 the second <b/> follows 21 characters and is at
  // 22; counted in bytes it would be at 43. Its value is empty, so nothing follows the last colon.
  EXPECT_EQ(get.out, "in.xml:1:4:1\nin.xml:2:3:text\nin.xml:2:22:\n");
  // An odd last byte is no character: reported where the decoded text stops.
  WritePlain(Path("odd.xml"), utf16(xml) + "<");
  ToolRun odd = Run({"check", "odd.xml"});
  EXPECT_EQ(odd.status, 1);
  // The whole text ends with a newline after row 3, so decoding stops at 4:1. Searching backwards
  // from position 0 tests only whether the message begins with this text.
  EXPECT_EQ(odd.err.rfind("odd.xml:4:1: error: Error in character encoding.\n", 0), 0u) << odd.err;
}

// ---- several documents, and errors placed in the whole input ----------------------------

using Positions = StreamDir;

// A later document's errors must be given in rows and columns of the whole input, and the quoted
// row must be the input's row, even where an earlier document shares it.
TEST_F(Positions, ErrorsInALaterDocumentAreAtTheirPlaceInTheInput) {
  struct Case {
    std::string xml, report;
  };
  // In the first case </d> is on row 3; counted from <b> it would be on row 2. In the second, tabs
  // advance to stops of four columns: </a> fills 1 to 4, <b> starts at 9, <c> at 13 and </d> at
  // 16. The caret line repeats the tabs so that the caret lines up. An unclosed comment is
  // reported where it starts, not where the input ends.
  const Case cases[] = {
      {"<a/>\n<b>\n  <c></d>\n</b>",
       "3:6: error: Error reading end tag. The end tag </d> does not match <c>, opened at 3:3.\n"
       "  <c></d>\n     ^\n"},
      // The later document begins in the middle of a row, after a tab.
      {"<a>\n</a>\t<b>\t<c></d></b>",
       "2:16: error: Error reading end tag. The end tag </d> does not match <c>, opened at "
       "2:13.\n</a>\t<b>\t<c></d></b>\n    \t   \t   ^\n"},
      {"<?xml version=\"1.0\"?><a>1</a>\n<?xml version=\"1.0\"?>\n<a>2</a><!--x",
       "3:9: error: Error parsing Comment. The input ends inside this comment.\n"
       "<a>2</a><!--x\n        ^\n"},
      {"<a/><b x=\"1\" x=\"2\"/>",
       "1:14: error: Error reading Attributes. The attribute x is repeated in <b>.\n"
       "<a/><b x=\"1\" x=\"2\"/>\n             ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    WritePlain(Path("in.xml"), c.xml);
    ToolRun run = Run({"check", "in.xml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "in.xml:" + c.report);
  }
}

// The same tab stops apply to matches. On row 2 the first <b/> and </a> fill columns 1 to 8, the
// tab moves <a> to 13, and the next tab moves the second <b/> from 16 to 17.
TEST_F(Positions, MatchesInALaterDocumentAreAtTheirPlaceInTheInput) {
  WritePlain(Path("in.xml"), "<a>\n<b/></a>\t<a>\t<b/>\n\t<b x='1'/></a>");
  ToolRun run = Run({"get", "--all", "-n", "in.xml", "//b | //@x"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "in.xml:2:1:\nin.xml:2:17:\nin.xml:3:5:\nin.xml:3:8:1\n");
}

// ---- input that fails after output began --------------------------------------------------

using Failing = StreamDir;

// Cut right after a start tag: <c> begins at column 20 and the 22 characters end before column 23,
// the two places named in the report.
const char kCut[] = "<a><b>1</b><b>2</b><c>";
const char kCutReport[] =
    "in.xml:1:23: error: Error reading Element value. The input ends inside <c>, opened at "
    "1:20.\n<a><b>1</b><b>2</b><c>\n                      ^\n";

// What was complete before the fault stays on standard output, while the exit status and the
// report still tell of the failure.
TEST_F(Failing, StandardOutputKeepsWhatWasWritten) {
  WritePlain(Path("in.xml"), kCut);
  ToolRun compact = Run({"compact", "in.xml"});
  EXPECT_EQ(compact.status, 1);
  // The unfinished <c> is not written, nor is the newline that ends a complete output.
  EXPECT_EQ(compact.out, "<a><b>1</b><b>2</b>");
  EXPECT_EQ(compact.err, kCutReport);
  ToolRun get = Run({"get", "--all", "in.xml", "//b"});
  EXPECT_EQ(get.status, 1);
  EXPECT_EQ(get.out, "1\n2\n");
  EXPECT_EQ(get.err, kCutReport);
  // The first match is printed, and the rest is still read: a broken file never passes.
  ToolRun first = Run({"get", "in.xml", "//b"});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.out, "1\n");
  // A count is known only when the input has ended, so a broken input gives no number at all,
  // unlike the matches above.
  ToolRun count = Run({"get", "--count", "in.xml", "//b"});
  EXPECT_EQ(count.status, 1);
  EXPECT_EQ(count.out, "");
}

// With -o the result replaces the file only on success, unlike standard output, which cannot be
// taken back. Both a plain and a compressed target must keep their old content.
TEST_F(Failing, AnOutputFileStaysUntouched) {
  // Compressed data under a plain name: the format is told from the content, and the report still
  // counts positions in the unpacked text.
  WriteGz(Path("in.xml"), std::string(kCut));
  for (const char* out : {"out.xml", "out.xml.gz"}) {
    SCOPED_TRACE(out);
    WritePlain(Path(out), "old\n");
    ToolRun run = Run({"compact", "in.xml", "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kCutReport);
    EXPECT_EQ(ReadPlain(Path(out)), "old\n");
  }
  // The three entries are in.xml, out.xml and out.xml.gz; a fourth would be a partial output left
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp_.path()),
                          std::filesystem::directory_iterator()),
            3)
      << "a temporary file was left";
}

TEST_F(Failing, DamagedGzipAfterOutputBegan) {
  // A large first part, so that output begins before the damage is read.
  std::string xml = "<a>";
  for (int i = 0; i < 20000; ++i) xml += "<b>" + std::to_string(i) + "</b>";
  xml += "</a>";
  WriteGz(Path("in.xml.gz"), xml);
  std::string bytes = ReadPlain(Path("in.xml.gz"));
  // A gzip stream ends in an 8-byte trailer of checksum and length, so 12 bytes take that and the
  // last 4 bytes of compressed data.
  bytes.resize(bytes.size() - 12);  // cut: the end of the stream is gone
  WritePlain(Path("cut.xml.gz"), bytes);
  ToolRun run = Run({"compact", "cut.xml.gz"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cut.xml.gz: error: Error in compressed data.\n");
  // How much is written before the damage is met depends on buffering, so only the first 12
  // characters are compared.
  EXPECT_EQ(run.out.compare(0, 12, "<a><b>0</b><"), 0);
}

// ---- kelp split ---------------------------------------------------------------------------

using Split = StreamDir;

// The second rec holds the third, so //rec selects three elements, one inside another. The entity
// and the prefix p are declared outside the recs, so a part can stand alone only if it carries
// those declarations along.
const char kDump[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE dump [<!ENTITY e \"x\">]>\n"
    "<dump xmlns:p=\"urn:p\"><rec id=\"1\"><p:v>&e;</p:v></rec>"
    "<rec id=\"2\"><rec id=\"3\"/></rec><other/></dump>\n";

// The expected parts repeat the declaration and document type, gain xmlns:p after their own
// attributes, and keep &e; as a reference. They are printed indented by four blanks.
const char kPart1[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE dump [<!ENTITY e \"x\">]>\n"
    "<rec id=\"1\" xmlns:p=\"urn:p\">\n    <p:v>&e;</p:v>\n</rec>\n";
const char kPart2[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE dump [<!ENTITY e \"x\">]>\n"
    "<rec id=\"2\" xmlns:p=\"urn:p\">\n    <rec id=\"3\" />\n</rec>\n";
// The nested rec is a part of its own as well as content of the second part, and receives the
// namespace declaration from two levels up.
const char kPart3[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE dump [<!ENTITY e \"x\">]>\n"
    "<rec id=\"3\" xmlns:p=\"urn:p\" />\n";

// The nested selection matters here: a streamed split must have parts 2 and 3 open at the same
// time and still number them in document order.
TEST_F(Split, EachElementIsADocumentHeadedByTheSourcesDeclarations) {
  WritePlain(Path("in.xml"), kDump);
  // Streamed, and through the tree: the same parts.
  for (const char* path : {"//rec", "//rec[.. or not(..)]"}) {
    SCOPED_TRACE(path);
    ToolRun run = Run({"split", path, "in.xml", "-o", "part-%06d.xml"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadPlain(Path("part-000001.xml")), kPart1);
    EXPECT_EQ(ReadPlain(Path("part-000002.xml")), kPart2);
    EXPECT_EQ(ReadPlain(Path("part-000003.xml")), kPart3);
  }
}

TEST_F(Split, PatternsNumberTheParts) {
  WritePlain(Path("in.xml"), "<a><b>1</b><b>2</b></a>");
  struct Case {
    const char* pattern;
    const char* first;
    const char* second;
  };
  // The pattern follows printf: a width pads with blanks, a leading 0 pads with zeros, a minus
  // pads on the right, and %% stands for one percent sign. Numbering starts at 1.
  const Case cases[] = {
      {"p%d.xml", "p1.xml", "p2.xml"},
      {"p-%03d.xml", "p-001.xml", "p-002.xml"},
      {"w%3d.xml", "w  1.xml", "w  2.xml"},
      {"left%-3d.xml", "left1  .xml", "left2  .xml"},
      {"100%%-%d.xml", "100%-1.xml", "100%-2.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ToolRun run = Run({"split", "/a/b", "in.xml", "-o", c.pattern});
    EXPECT_EQ(run.status, 0) << run.err;
    // The source has no declaration, so the part has none either.
    EXPECT_EQ(ReadPlain(Path(c.first)), "<b>1</b>\n");
    EXPECT_EQ(ReadPlain(Path(c.second)), "<b>2</b>\n");
  }
}

TEST_F(Split, PatternsThatNumberNothingAreRefused) {
  WritePlain(Path("in.xml"), "<a><b/></a>");
  // Refused are a pattern without a number, one with two numbers, conversions other than d, and a
  // percent sign that is not doubled.
  for (const char* pattern : {"part.xml", "%d-%d.xml", "%s.xml", "%x.xml", "50%.xml"}) {
    SCOPED_TRACE(pattern);
    ToolRun run = Run({"split", "/a/b", "in.xml", "-o", pattern});
    // Status 2 marks a wrong command line; faults in the input give 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("must hold"), std::string::npos) << run.err;
  }
  ToolRun missing = Run({"split", "/a/b", "in.xml"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing -o PATTERN"), std::string::npos) << missing.err;
}

TEST_F(Split, CompressedPartsAndCompactParts) {
  WriteGz(Path("in.xml.gz"), "<a><b><c/></b><b>2</b></a>");
  ToolRun run = Run({"split", "/a/b", "in.xml.gz", "-o", "p%d.xml.gz"});
  EXPECT_EQ(run.status, 0) << run.err;
  // 1f 8b are the first two bytes of a gzip stream. Looking at the raw file shows that the name's
  // ending really made the part compressed.
  EXPECT_EQ(ReadPlain(Path("p1.xml.gz")).substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(ReadGz(Path("p1.xml.gz")), "<b>\n    <c />\n</b>\n");
  EXPECT_EQ(ReadGz(Path("p2.xml.gz")), "<b>2</b>\n");
  ToolRun compact = Run({"split", "--compact", "/a/b", "in.xml.gz", "-o", "c%d.xml"});
  EXPECT_EQ(compact.status, 0) << compact.err;
  // --compact leaves out the line breaks and indentation inside the element; the blank in <c />
  // and the final newline remain.
  EXPECT_EQ(ReadPlain(Path("c1.xml")), "<b><c /></b>\n");
}

// //@x does match something, but an attribute cannot be a document, so it counts as nothing
// selected. In each case the status is 1 and no first part is created.
TEST_F(Split, NothingSelectedWritesNothing) {
  WritePlain(Path("in.xml"), "<a><b x='1'/></a>");
  for (const char* path : {"//none", "//@x", "//none[last()]"}) {
    SCOPED_TRACE(path);
    ToolRun run = Run({"split", path, "in.xml", "-o", "p%d.xml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("kelp: in.xml: nothing at '") + path + "'\n");
    EXPECT_FALSE(std::filesystem::exists(Path("p1.xml")));
  }
}

// Two parts are complete when the input ends inside the third rec, opened at 28. They stay on
// disk, and the last line of the message gives their number and the last name, so a caller knows
// how far the split came.
TEST_F(Split, AFaultKeepsThePartsWrittenAndNamesTheLast) {
  WritePlain(Path("cut.xml"), "<a><rec>1</rec><rec>2</rec><rec>3");
  ToolRun run = Run({"split", "/a/rec", "cut.xml", "-o", "c-%02d.xml"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "cut.xml:1:34: error: Error reading Element value. The input ends inside <rec>, "
      "opened at 1:28.\n<a><rec>1</rec><rec>2</rec><rec>3\n                                 ^\n"
      "kelp split: stopped; 2 parts were written, the last c-02.xml\n");
  EXPECT_EQ(ReadPlain(Path("c-01.xml")), "<rec>1</rec>\n");
  EXPECT_EQ(ReadPlain(Path("c-02.xml")), "<rec>2</rec>\n");
  // Here the first end tag is itself cut off, so no element was ever complete and the message says
  // that no part was written.
  WritePlain(Path("bad.xml"), "<a><rec>1</rec");
  ToolRun none = Run({"split", "/a/rec", "bad.xml", "-o", "e-%d.xml"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("kelp split: stopped; no part was written\n"), std::string::npos)
      << none.err;
}

TEST_F(Split, PartsKeepTheSourcesMarkAndEncoding) {
  // A UTF-8 mark, and a single-byte encoding whose references stay as they were read.
  WritePlain(Path("bom.xml"), "\xEF\xBB\xBF<a><b>caf\xC3\xA9</b></a>");
  // ISO-8859-1 has no character for &#x263A;, so it has to stay a reference, while the byte E9 is
  // copied as it is. The part needs the encoding declaration, as a lone E9 is not valid UTF-8.
  WritePlain(Path("latin.xml"),
             "<?xml version='1.0' encoding='ISO-8859-1'?><a><b>&#x263A; caf\xE9</b></a>");
  for (const char* path : {"/a/b", "/a/b[.. or not(..)]"}) {
    SCOPED_TRACE(path);
    ToolRun bom = Run({"split", path, "bom.xml", "-o", "m%d.xml"});
    EXPECT_EQ(bom.status, 0) << bom.err;
    EXPECT_EQ(ReadPlain(Path("m1.xml")), "\xEF\xBB\xBF<b>caf\xC3\xA9</b>\n");
    ToolRun latin = Run({"split", path, "latin.xml", "-o", "l%d.xml"});
    EXPECT_EQ(latin.status, 0) << latin.err;
    EXPECT_EQ(ReadPlain(Path("l1.xml")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<b>&#x263A; caf\xE9</b>\n");
  }
}

TEST_F(Split, OneDocumentAfterAnotherEachWithItsOwnDeclaration) {
  WritePlain(Path("in.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><x>1</x></r>\n"
             "<?xml version=\"1.1\"?><r><x>2</x></r>\n<r><x>3</x></r>");
  ToolRun run = Run({"split", "/r/x", "in.xml", "-o", "p%d.xml"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadPlain(Path("p1.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<x>1</x>\n");
  EXPECT_EQ(ReadPlain(Path("p2.xml")), "<?xml version=\"1.1\" ?>\n<x>2</x>\n");
  EXPECT_EQ(ReadPlain(Path("p3.xml")), "<x>3</x>\n");
}

}  // namespace
