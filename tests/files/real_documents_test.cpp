// Documents cut down to a few lines from the XML files of Debian packages (help pages,
// stylesheets, icons, introspection data, configuration), each with what Kelp keeps of
// it: the tree it loads, and the exact text that a save writes. Every document goes in
// plain, gzip-compressed and through a stream; the saved text must read back into the
// same tree and save again unchanged. The files are in tests/data/real/.
//
// The examples of docs/behaviour.md, which tells users what a load and a save change,
// are checked here too, so that the page cannot drift from what the library does.
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/temp_dir.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::DumpNode;
using kelp_test::ReadPlain;
using kelp_test::TempDir;

struct RealDocument {
  const char* name;
  const char* file;   // in tests/data/real/; the comment on each row names its origin
  const char* tree;   // DumpNode of the loaded document
  const char* saved;  // the bytes SaveFile writes
};

const RealDocument kDocuments[] = {
    // gnome-user-docs, a Mallard help page. Text is condensed, and keeps one space
    // where it meets <gui>; mixed content is written inline, so the words survive.
    {"HelpPageMixedContent", "gnome-help-mixed.page",
     "E(page)[xmlns=http://projectmallard.org/1.0/,type=topic,style=task,"
     "id=keyboard-shortcuts-set]{E(steps){E(item){E(p){T'Open the ',"
     "E(gui)[xref=shell-introduction#activities]{T'Activities'},"
     "T' overview and start typing ',E(gui){T'Settings'},T'.'}}}}",
     R"xml(<page xmlns="http://projectmallard.org/1.0/" type="topic" style="task" id="keyboard-shortcuts-set">
    <steps>
        <item>
            <p>Open the <gui xref="shell-introduction#activities">Activities</gui> overview and start typing <gui>Settings</gui>.</p>
        </item>
    </steps>
</page>
)xml"},
    // polkitd: a public doctype, a comment, a translated message.
    {"PolicyDoctypeAndTranslations", "polkit-doctype.policy",
     "X(1.0,UTF-8,) U'!DOCTYPE policyconfig PUBLIC \"-//freedesktop//DTD polkit Policy "
     "Configuration 1.0//EN\" \"http://www.freedesktop.org/software/polkit/policyconfig-1.dtd\"' "
     "C' Policy definitions for core polkit actions. ' "
     "E(policyconfig){E(action)[id=org.freedesktop.policykit.exec]{"
     "E(description){T'Run a program as another user'},"
     "E(description)[xml:lang=uk]{T'Виконання програми від імені іншого користувача'}}}",
     R"xml(<?xml version="1.0" encoding="UTF-8" ?>
<!DOCTYPE policyconfig PUBLIC "-//freedesktop//DTD polkit Policy Configuration 1.0//EN" "http://www.freedesktop.org/software/polkit/policyconfig-1.dtd">
<!-- Policy definitions for core polkit actions. -->
<policyconfig>
    <action id="org.freedesktop.policykit.exec">
        <description>Run a program as another user</description>
        <description xml:lang="uk">Виконання програми від імені іншого користувача</description>
    </action>
</policyconfig>
)xml"},
    // fontconfig-config: a system doctype, comments inside and outside the root.
    {"FontconfigComments", "fontconfig-comments.conf",
     "X(1.0,,) U'!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"' "
     "E(fontconfig){E(description){T'Enable autohinter'},C'  Use the Autohinter ',"
     "E(match)[target=pattern]{C'\n      we use \"append\" here to get this working\n    ',"
     "E(edit)[name=autohint,mode=append]{E(bool){T'true'}}}}",
     R"xml(<?xml version="1.0" ?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
    <description>Enable autohinter</description>
    <!--  Use the Autohinter -->
    <match target="pattern">
        <!--
      we use "append" here to get this working
    -->
        <edit name="autohint" mode="append">
            <bool>true</bool>
        </edit>
    </match>
</fontconfig>
)xml"},
    // libjson-glib-dev, introspection data: xml:space="preserve" keeps the blank line of
    // the documentation, which the save writes as references.
    {"IntrospectionPreservedSpace", "gir-preserve.gir",
     "X(1.0,,) E(repository)[version=1.2,xmlns=http://www.gtk.org/introspection/core/1.0]{"
     "E(namespace)[name=Json,version=1.0]{E(record)[name=Array]{"
     "E(doc)[xml:space=preserve,filename=../json-glib/json-array.c,line=28]{"
     "T'`JsonArray` is the representation of the array type inside JSON.\n\n"
     "A `JsonArray` contains [struct@Json.Node] elements.'}}}}",
     R"xml(<?xml version="1.0" ?>
<repository version="1.2" xmlns="http://www.gtk.org/introspection/core/1.0">
    <namespace name="Json" version="1.0">
        <record name="Array">
            <doc xml:space="preserve" filename="../json-glib/json-array.c" line="28">`JsonArray` is the representation of the array type inside JSON.&#x0A;&#x0A;A `JsonArray` contains [struct@Json.Node] elements.</doc>
        </record>
    </namespace>
</repository>
)xml"},
    // iso-codes: a bare '&' in an attribute value stays and is escaped on save.
    {"BareAmpersandInAttribute", "iso-codes-ampersand.xml",
     "X(1.0,UTF-8,) E(iso_3166_2_entries){E(iso_3166_2_entry)[code=MH-ENI,name=Enewetak & "
     "Ujelang,parent=L]}",
     R"xml(<?xml version="1.0" encoding="UTF-8" ?>
<iso_3166_2_entries>
    <iso_3166_2_entry code="MH-ENI" name="Enewetak &amp; Ujelang" parent="L" />
</iso_3166_2_entries>
)xml"},
    // docbook-xsl, a callout icon: namespaces named by entities of the internal subset
    // are kept as references and written back as such.
    {"EntitiesOfTheInternalSubset", "docbook-callout-entities.svg",
     "X(1.0,utf-8,) U'!DOCTYPE svg [\n\t<!ENTITY ns_svg "
     "\"http://www.w3.org/2000/svg\">\n\t<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n]' "
     "E(svg)[version=1.0,id=Layer_1,xmlns=&ns_svg;,xmlns:xlink=&ns_xlink;,width=33,height=33]{E("
     "circle)[style=stroke:#000000;,cx=16.5,cy=16.5,r=16]}",
     R"xml(<?xml version="1.0" encoding="utf-8" ?>
<!DOCTYPE svg [
	<!ENTITY ns_svg "http://www.w3.org/2000/svg">
	<!ENTITY ns_xlink "http://www.w3.org/1999/xlink">
]>
<svg version="1.0" id="Layer_1" xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;" width="33" height="33">
    <circle style="stroke:#000000;" cx="16.5" cy="16.5" r="16" />
</svg>
)xml"},
    // avahi-daemon, a D-Bus interface: <?xml-stylesheet?> is a processing instruction,
    // kept as unknown markup, not a second declaration.
    {"StylesheetInstruction", "avahi-stylesheet.xml",
     "X(1.0,,no) C'*-nxml-*' U'?xml-stylesheet type=\"text/xsl\" href=\"introspect.xsl\"?' "
     "U'!DOCTYPE node SYSTEM \"introspect.dtd\"' "
     "E(node){E(interface)[name=org.freedesktop.Avahi.AddressResolver]{E(method)[name=Free]}}",
     R"xml(<?xml version="1.0" standalone="no" ?>
<!--*-nxml-*-->
<?xml-stylesheet type="text/xsl" href="introspect.xsl"?>
<!DOCTYPE node SYSTEM "introspect.dtd">
<node>
    <interface name="org.freedesktop.Avahi.AddressResolver">
        <method name="Free" />
    </interface>
</node>
)xml"},
    // docbook-xsl: comments keep their bytes, references and '&' included.
    {"CommentsKeepTheirBytes", "docbook-comments.xsl",
     "X(1.0,ASCII,) "
     "E(xsl:stylesheet)[xmlns:xsl=http://www.w3.org/1999/XSL/Transform,version=1.0]{C' Use an em "
     "dash per https://sourceforge.net/tracker/index.php?func=detail&aid=2793878&group_id=21935 "
     "',C'\n  <xsl:variable name=\"tabular-p\"\n                "
     "select=\"$funcsynopsis.tabular.threshold &gt; 0\"/>\n',C' *      character=\"&#x200c;\" '}",
     R"xml(<?xml version="1.0" encoding="ASCII" ?>
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
    <!-- Use an em dash per https://sourceforge.net/tracker/index.php?func=detail&aid=2793878&group_id=21935 -->
    <!--
  <xsl:variable name="tabular-p"
                select="$funcsynopsis.tabular.threshold &gt; 0"/>
-->
    <!-- *      character="&#x200c;" -->
</xsl:stylesheet>
)xml"},
    // docbook-xsl, a stylesheet declared ASCII: references above 127 stay references.
    {"ReferencesUnderAscii", "docbook-ascii-references.xsl",
     "X(1.0,ASCII,) "
     "E(xsl:stylesheet)[xmlns:xsl=http://www.w3.org/1999/XSL/"
     "Transform,version=1.0]{E(xsl:template)[match=epigraph]{E(td)[width=10%,valign=top]{T'&#xA0;'}"
     ",E(span){T'&#x2014;',E(xsl:apply-templates)[select=attribution]}}}",
     R"xml(<?xml version="1.0" encoding="ASCII" ?>
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
    <xsl:template match="epigraph">
        <td width="10%" valign="top">&#xA0;</td>
        <span>&#x2014;<xsl:apply-templates select="attribution" /></span>
    </xsl:template>
</xsl:stylesheet>
)xml"},
    // docbook-xsl, an SVG without a declaration: a reference before the encoding is
    // known is stored as UTF-8.
    {"ReferenceBeforeAnyDeclaration", "w3c-logo-reference.svg",
     "E(svg)[xmlns=http://www.w3.org/2000/svg,viewBox=0 0 93 "
     "45]{E(g)[transform=translate(2,2)]{E(text)[x=78,y=10,font-size=13,font-family=sans-serif]{T'"
     "®'}}}",
     R"xml(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 93 45">
    <g transform="translate(2,2)">
        <text x="78" y="10" font-size="13" font-family="sans-serif">®</text>
    </g>
</svg>
)xml"},
    // yelp-xsl: a line break inside an attribute value reads as a space.
    {"LineBreakInAttribute", "yelp-xsl-attribute-lines.xsl",
     "E(xsl:stylesheet)[xmlns:xsl=http://www.w3.org/1999/XSL/"
     "Transform,version=1.0]{E(xsl:template)[match=productionset]{E(table)[class=productionset]{E("
     "xsl:apply-templates)[select=production    | productionrecap |                                "
     "    db:production | db:productionrecap]}}}",
     R"xml(<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
    <xsl:template match="productionset">
        <table class="productionset">
            <xsl:apply-templates select="production    | productionrecap |                                    db:production | db:productionrecap" />
        </table>
    </xsl:template>
</xsl:stylesheet>
)xml"},
    // libreoffice-common: an end tag with a space before its '>'.
    {"EndTagWithSpace", "libreoffice-end-tag.xsl",
     "E(xsl:stylesheet)[xmlns:xsl=http://www.w3.org/1999/XSL/"
     "Transform,xmlns:an=urn:an,version=1.0]{E(an:text-properties)[context-node-input=w:rPr,"
     "context-node-output=style:text-properties]}",
     R"xml(<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:an="urn:an" version="1.0">
    <an:text-properties context-node-input="w:rPr" context-node-output="style:text-properties" />
</xsl:stylesheet>
)xml"},
};

void PrintTo(const RealDocument& d, std::ostream* os) { *os << d.name; }

std::string DataPath(const char* file) { return std::string(KELP_REAL_DOCUMENTS_DIR "/") + file; }

// One way of getting a file into a document.
enum class Input { kPlain, kGzip, kStream };

const char* InputName(Input input) {
  switch (input) {
    case Input::kPlain:
      return "Plain";
    case Input::kGzip:
      return "Gzip";
    case Input::kStream:
      return "Stream";
  }
  return "?";
}

bool Load(Input input, const std::string& path, const TempDir& dir, KelpDocument* doc) {
  switch (input) {
    case Input::kPlain:
      return doc->LoadFile(path.c_str());
    case Input::kGzip: {
      std::string gz = dir.Path("source.xml.gz");
      kelp_test::WriteGz(gz, ReadPlain(path));
      return doc->LoadFileGZ(gz.c_str());
    }
    case Input::kStream: {
      std::ifstream in(path, std::ios::binary);
      in >> *doc;
      return !doc->Error();
    }
  }
  return false;
}

class RealDocuments : public ::testing::TestWithParam<std::tuple<RealDocument, Input>> {};

TEST_P(RealDocuments, LoadSaveAndReloadKeepTheDocument) {
  const RealDocument& d = std::get<0>(GetParam());
  TempDir dir;
  KelpDocument doc;
  ASSERT_TRUE(Load(std::get<1>(GetParam()), DataPath(d.file), dir, &doc)) << doc.ErrorDesc();
  EXPECT_EQ(DumpNode(&doc), d.tree);

  std::string savedPath = dir.Path("saved.xml");
  ASSERT_TRUE(doc.SaveFile(savedPath.c_str()));
  std::string saved = ReadPlain(savedPath);
  EXPECT_EQ(saved, d.saved);

  KelpDocument again;
  ASSERT_TRUE(again.LoadFile(savedPath.c_str())) << again.ErrorDesc();
  EXPECT_EQ(DumpNode(&again), DumpNode(&doc));
  std::string resavedPath = dir.Path("resaved.xml");
  ASSERT_TRUE(again.SaveFile(resavedPath.c_str()));
  EXPECT_EQ(ReadPlain(resavedPath), saved);
}

INSTANTIATE_TEST_SUITE_P(Debian, RealDocuments,
                         ::testing::Combine(::testing::ValuesIn(kDocuments),
                                            ::testing::Values(Input::kPlain, Input::kGzip,
                                                              Input::kStream)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) +
                                  InputName(std::get<1>(row.param));
                         });

// An example of docs/behaviour.md: in a ```text block, a line "read:  INPUT" and, a line
// or two later (after a "stored:" line), "saved: OUTPUT"; in both, \n is a line feed and
// \xHH a byte. OUTPUT is what SaveFile writes, less its final line feed.
struct PageExample {
  int line;  // of the "read:" line
  std::string read;
  std::string saved;
};

void PrintTo(const PageExample& e, std::ostream* os) { *os << "line " << e.line; }

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The text after `label` and the spaces that follow it, when `line` begins with it.
bool After(const std::string& line, const char* label, std::string* rest) {
  std::string l(label);
  if (line.compare(0, l.size(), l) != 0) return false;
  size_t start = line.find_first_not_of(' ', l.size());
  *rest = start == std::string::npos ? "" : line.substr(start);
  return true;
}

std::vector<PageExample> PageExamples() {
  std::vector<PageExample> examples;
  std::ifstream page(KELP_BEHAVIOUR_PAGE);
  std::string line, text;
  bool inBlock = false;
  int number = 0;
  PageExample pending{0, "", ""};
  while (std::getline(page, line)) {
    ++number;
    if (line.compare(0, 3, "```") == 0) {
      inBlock = !inBlock && line == "```text";
      pending.line = 0;
    } else if (inBlock && After(line, "read:", &text)) {
      pending = {number, Unescape(text), ""};
    } else if (inBlock && pending.line && After(line, "saved:", &text)) {
      pending.saved = Unescape(text) + "\n";
      examples.push_back(pending);
      pending.line = 0;
    }
  }
  return examples;
}

class BehaviourPage : public ::testing::TestWithParam<PageExample> {};

TEST_P(BehaviourPage, ExampleLoadsAndSavesAsShown) {
  const PageExample& e = GetParam();
  TempDir dir;
  std::string source = dir.Path("read.xml");
  kelp_test::WritePlain(source, e.read);
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFile(source.c_str())) << doc.ErrorDesc();
  std::string saved = dir.Path("saved.xml");
  ASSERT_TRUE(doc.SaveFile(saved.c_str()));
  EXPECT_EQ(ReadPlain(saved), e.saved) << "docs/behaviour.md line " << e.line;
}

INSTANTIATE_TEST_SUITE_P(Docs, BehaviourPage, ::testing::ValuesIn(PageExamples()),
                         [](const auto& row) { return "Line" + std::to_string(row.param.line); });

}  // namespace
