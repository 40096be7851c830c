// kelp edit end to end: each operation, several in one run, the layouts, the three
// destinations (standard output, -o, in place on plain and gzip files), and every way a
// run refuses: a path that selects nothing, one that is not a path, a node of the wrong
// kind, a target the tool may not replace. A refused run writes nothing anywhere.
// Also the paths of get: white space in predicates, positions in errors, -N.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_io.h"
#include "support/temp_dir.h"
#include "tool/run_tool.h"

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using kelp_test::ReadGz;
using kelp_test::ReadPlain;
using kelp_test::WriteGz;
using kelp_test::WritePlain;

const char kShop[] =
    "<shop>\n"
    "  <item id=\"a\" price=\"3\"><name>Saw</name></item>\n"
    "  <item id=\"b\"><name>Jam</name><!-- sweet --></item>\n"
    "</shop>\n";

class Edit : public ::testing::Test {
 protected:
  void SetUp() override { WritePlain(Path("shop.xml"), kShop); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  ToolRun Run(const std::vector<std::string>& args) { return RunTool(args, dir_.path()); }
  // Runs `edit --compact shop.xml OPS...`; the result without its final line feed.
  std::string Compact(const std::vector<std::string>& ops, int status = 0) {
    std::vector<std::string> args = {"edit", "--compact", "shop.xml"};
    args.insert(args.end(), ops.begin(), ops.end());
    ToolRun run = Run(args);
    EXPECT_EQ(run.status, status) << run.err;
    if (status == 0) {
      EXPECT_EQ(run.err, "");
    }
    if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    return status == 0 ? run.out : run.err;
  }

  kelp_test::TempDir dir_;
};

struct EditCase {
  const char* name;
  std::vector<std::string> ops;
  const char* result;  // compact
};

const EditCase kEditCases[] = {
    {"SetElementText",
     {"--set", "//item[1]", "New"},
     "<shop><item id=\"a\" price=\"3\">New</item><item id=\"b\"><name>Jam</name>"
     "<!-- sweet --></item></shop>"},
    {"SetElementTextEmpties",
     {"--set", "//item[2]", ""},
     "<shop><item id=\"a\" price=\"3\"><name>Saw</name></item><item id=\"b\" /></shop>"},
    {"SetAttribute",
     {"--set", "//item/@id", "x & y"},
     "<shop><item id=\"x &amp; y\" price=\"3\"><name>Saw</name></item><item id=\"x &amp; y\">"
     "<name>Jam</name><!-- sweet --></item></shop>"},
    {"SetTextNode",
     {"--set", "//name/text()", "Axe"},
     "<shop><item id=\"a\" price=\"3\"><name>Axe</name></item><item id=\"b\"><name>Axe</name>"
     "<!-- sweet --></item></shop>"},
    {"RenameElement",
     {"--rename", "//item[@id='b']", "product"},
     "<shop><item id=\"a\" price=\"3\"><name>Saw</name></item><product id=\"b\"><name>Jam</name>"
     "<!-- sweet --></product></shop>"},
    {"RenameAttributeKeepsItsPlace",
     {"--rename", "//item/@id", "ref"},
     "<shop><item ref=\"a\" price=\"3\"><name>Saw</name></item><item ref=\"b\"><name>Jam</name>"
     "<!-- sweet --></item></shop>"},
    {"DeleteElement",
     {"--delete", "//item[1]"},
     "<shop><item id=\"b\"><name>Jam</name><!-- sweet --></item></shop>"},
    {"DeleteAttribute",
     {"--delete", "//@price"},
     "<shop><item id=\"a\"><name>Saw</name></item><item id=\"b\"><name>Jam</name>"
     "<!-- sweet --></item></shop>"},
    {"DeleteComment",
     {"--delete", "//item/node()[2]"},
     "<shop><item id=\"a\" price=\"3\"><name>Saw</name></item><item id=\"b\"><name>Jam</name>"
     "</item></shop>"},
    {"DeleteNestedKeepsTheOuterOnly", {"--delete", "//* [name() != 'shop'] | //@*"}, "<shop />"},
    {"InsertBefore",
     {"--insert-before", "//item[2]/name", "tag"},
     "<shop><item id=\"a\" price=\"3\"><name>Saw</name></item><item id=\"b\"><tag /><name>Jam"
     "</name><!-- sweet --></item></shop>"},
    {"InsertAfter",
     {"--insert-after", "//name", "tag"},
     "<shop><item id=\"a\" price=\"3\"><name>Saw</name><tag /></item><item id=\"b\"><name>Jam"
     "</name><tag /><!-- sweet --></item></shop>"},
    {"Append",
     {"--append", "/shop", "item"},
     "<shop><item id=\"a\" price=\"3\"><name>Saw</name></item><item id=\"b\"><name>Jam</name>"
     "<!-- sweet --></item><item /></shop>"},
    {"AddAttribute",
     {"--add-attribute", "//item[not(@price)]", "price", "9"},
     "<shop><item id=\"a\" price=\"3\"><name>Saw</name></item><item id=\"b\" price=\"9\">"
     "<name>Jam</name><!-- sweet --></item></shop>"},
    // Several operations, each seeing what the ones before did.
    {"InOrder",
     {"--append", "/shop", "item", "--add-attribute", "/shop/item[last()]", "id", "c", "--set",
      "//item[@id='c']", "Nail", "--rename", "//item[@id='c']", "part", "--delete", "//item[1]"},
     "<shop><item id=\"b\"><name>Jam</name><!-- sweet --></item><part id=\"c\">Nail</part>"
     "</shop>"},
    {"SetThenSelectTheNewText",
     {"--set", "//item[1]/name", "Hammer", "--set", "//name[. = 'Hammer']/../@price", "12"},
     "<shop><item id=\"a\" price=\"12\"><name>Hammer</name></item><item id=\"b\"><name>Jam"
     "</name><!-- sweet --></item></shop>"},
};

class EditOperations : public Edit, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditOperations, ChangeTheDocument) {
  EXPECT_EQ(Compact(GetParam().ops), GetParam().result);
  EXPECT_EQ(ReadPlain(Path("shop.xml")), kShop);  // without --inplace, the file stays
}

INSTANTIATE_TEST_SUITE_P(Edit, EditOperations, ::testing::ValuesIn(kEditCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;  // after "edit"
  int status;
  const char* err;
};

const RefusedCase kRefusedCases[] = {
    {"NothingSelected",
     {"shop.xml", "--set", "//item[1]", "x", "--delete", "//missing"},
     1,
     "kelp: shop.xml: nothing at '//missing' for --delete\n"},
    {"BadPath",
     {"shop.xml", "--delete", "//item[@id='a'"},
     2,
     "kelp edit: bad path '//item[@id='a'' at character 15: missing ']' to close the "
     "predicate\nTry 'kelp edit --help'.\n"},
    {"UnsupportedPath",
     {"shop.xml", "--delete", "//item[position() = 1]"},
     2,
     "kelp edit: bad path '//item[position() = 1]' at character 8: the function 'position()' "
     "is not supported\nTry 'kelp edit --help'.\n"},
    {"RenameText",
     {"shop.xml", "--rename", "//name/text()", "x"},
     2,
     "kelp edit: --rename '//name/text()' selects a text node, which has no name to change\n"},
    {"SetComment",
     {"shop.xml", "--set", "//item/node()[2]", "x"},
     2,
     "kelp edit: --set '//item/node()[2]' selects a comment, which has no text or value to "
     "set\n"},
    {"DeleteTheDocument",
     {"shop.xml", "--delete", "/"},
     2,
     "kelp edit: --delete '/' selects the document, which cannot be deleted\n"},
    {"InsertBesideTheRoot",
     {"shop.xml", "--insert-before", "/shop", "x"},
     2,
     "kelp edit: --insert-before '/shop' selects an element, beside which no element may stand "
     "(only inside an element)\n"},
    {"AppendToAnAttribute",
     {"shop.xml", "--append", "//@id", "x"},
     2,
     "kelp edit: --append '//@id' selects an attribute, which is not an element\n"},
    {"AddAnAttributeTwice",
     {"shop.xml", "--add-attribute", "//item", "id", "z"},
     2,
     "kelp edit: --add-attribute '//item' selects an element, which already has the attribute "
     "id\n"},
    {"RenameOntoAnAttribute",
     {"shop.xml", "--rename", "//item[1]/@price", "id"},
     2,
     "kelp edit: --rename '//item[1]/@price': <item> already has an attribute id\n"},
    {"BadName",
     {"shop.xml", "--rename", "//item", "a b"},
     2,
     "kelp edit: --rename: 'a b' is not an XML name\nTry 'kelp edit --help'.\n"},
    {"NoOperation",
     {"shop.xml"},
     2,
     "kelp edit: no operation given (--set, --delete, ...)\nTry 'kelp edit --help'.\n"},
    {"MissingValue",
     {"shop.xml", "--set", "//item"},
     2,
     "kelp edit: option '--set' needs PATH VALUE\nTry 'kelp edit --help'.\n"},
    {"InplaceAndOutput",
     {"--inplace", "shop.xml", "-o", "out.xml", "--delete", "//item"},
     2,
     "kelp edit: --inplace and -o exclude each other\nTry 'kelp edit --help'.\n"},
    {"InplaceOnStandardInput",
     {"--inplace", "-", "--delete", "//item"},
     2,
     "kelp edit: --inplace needs a FILE, not -\nTry 'kelp edit --help'.\n"},
    {"MalformedNamespace",
     {"-N", "p", "shop.xml", "--delete", "//p:item"},
     2,
     "kelp edit: -N takes P=URI, with P a name without ':' (not xmlns), not 'p'\n"
     "Try 'kelp edit --help'.\n"},
    {"OutputInAFile",
     {"shop.xml", "--delete", "//item[1]", "-o", "shop.xml/out.xml"},
     2,
     "kelp: shop.xml/out.xml: Not a directory\n"},
};

class EditRefused : public Edit, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(EditRefused, WritesNothing) {
  const RefusedCase& c = GetParam();
  std::vector<std::string> args = {"edit"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ToolRun run = Run(args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(ReadPlain(Path("shop.xml")), kShop);
  EXPECT_NE(access(Path("out.xml").c_str(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(Edit, EditRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Edit, IndentedUnlessCompact) {
  ToolRun run = Run({"edit", "shop.xml", "--delete", "//item[2]"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "<shop>\n"
            "    <item id=\"a\" price=\"3\">\n"
            "        <name>Saw</name>\n"
            "    </item>\n"
            "</shop>\n");
}

TEST_F(Edit, KeepSpaceImpliesCompact) {
  WritePlain(Path("spaced.xml"), "<a>\n  <b>x  y</b>\n</a>\n");
  ToolRun run = Run({"edit", "--keep-space", "spaced.xml", "--rename", "//b", "c"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "<a>&#x0A;  <c>x  y</c>&#x0A;</a>\n");
  run = Run({"edit", "spaced.xml", "--compact", "--rename", "//b", "c"});
  EXPECT_EQ(run.out, "<a><c>x y</c></a>\n");
}

TEST_F(Edit, ToAnOutputFile) {
  ToolRun run = Run({"edit", "shop.xml", "--compact", "-o", "out.xml.gz", "--delete", "//item"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  bool ok = false;
  EXPECT_EQ(ReadGz(Path("out.xml.gz"), &ok), "<shop />\n");
  EXPECT_TRUE(ok);
}

TEST_F(Edit, InPlacePlain) {
  ToolRun run =
      Run({"edit", "--inplace", "--compact", "shop.xml", "--set", "//item[1]/@price", "4"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadPlain(Path("shop.xml")),
            "<shop><item id=\"a\" price=\"4\"><name>Saw</name></item><item id=\"b\"><name>Jam"
            "</name><!-- sweet --></item></shop>\n");
}

// A compressed file is written back compressed, whatever its name says.
TEST_F(Edit, InPlaceGzip) {
  for (const char* name : {"shop.xml.gz", "shop-gz.xml"}) {
    SCOPED_TRACE(name);
    WriteGz(Path(name), kShop);
    ToolRun run = Run({"edit", "--inplace", name, "--delete", "//item[@id='a']"});
    EXPECT_EQ(run.status, 0) << run.err;
    bool ok = false;
    EXPECT_EQ(ReadGz(Path(name), &ok),
              "<shop>\n"
              "    <item id=\"b\">\n"
              "        <name>Jam</name>\n"
              "        <!-- sweet -->\n"
              "    </item>\n"
              "</shop>\n");
    EXPECT_TRUE(ok) << "not gzip any more";
  }
}

// A file in a directory where the tool may not create its temporary file: run as an
// unprivileged user (CI runs as root, to whom a read-only directory is no obstacle).
TEST_F(Edit, InPlaceWhereItMayNotReplace) {
  if (!ToolRunsAsNobody()) GTEST_SKIP() << "the unprivileged user cannot reach the tool here";
  std::string locked = Path("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  std::string file = locked + "/shop.xml";
  WritePlain(file, kShop);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  char err_template[] = "/tmp/kelp-edit-err-XXXXXX";
  int err_fd = mkstemp(err_template);
  ASSERT_GE(err_fd, 0);
  fchmod(err_fd, 0666);
  pid_t pid = fork();
  if (pid == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    execl(KELP_TOOL_PATH, KELP_TOOL_PATH, "edit", "--inplace", file.c_str(), "--delete",
          "//item[1]", static_cast<char*>(nullptr));
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  std::string err = ReadPlain(err_template);
  close(err_fd);
  unlink(err_template);
  chmod(locked.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(wstatus));
  ASSERT_NE(WEXITSTATUS(wstatus), 126) << "cannot become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(wstatus), 2);
  EXPECT_EQ(err, "kelp: " + file + ": Permission denied\n");
  EXPECT_EQ(ReadPlain(file), kShop);
}

TEST_F(Edit, NamespacesByPrefix) {
  WritePlain(Path("ns.xml"),
             "<r xmlns='urn:d' xmlns:x='urn:x'><x:a>1</x:a><a>2</a><y:a xmlns:y='urn:x'>3</y:a>"
             "</r>");
  ToolRun run = Run({"edit", "--compact", "-N", "p=urn:x", "ns.xml", "--delete", "//p:a",
                     "--rename", "//a", "b"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "<r xmlns=\"urn:d\" xmlns:x=\"urn:x\"><b>2</b></r>\n");
}

// ---- the paths of get ---------------------------------------------------------------

struct GetCase {
  const char* name;
  std::vector<std::string> args;  // after "get"
  int status;
  const char* out;
  const char* err;
};

const GetCase kGetCases[] = {
    {"SpaceInPredicates",
     {"--all", "shop.xml", "//item[ @id = 'b' ]/name | //item[ 1 ]/@id"},
     0,
     "a\nJam\n",
     ""},
    {"Functions",
     {"--all", "shop.xml", "//item[not(@price) or contains(name, 'S')]/@id"},
     0,
     "a\nb\n",
     ""},
    {"NumberComparison", {"--count", "shop.xml", "//item[@price >= 3]"}, 0, "1\n", ""},
    {"Comment", {"shop.xml", "//item/node()[2]"}, 0, " sweet \n", ""},
    {"Parent", {"shop.xml", "//name[. = 'Jam']/../@id"}, 0, "b\n", ""},
    {"ErrorWithPosition",
     {"shop.xml", "//item[@id = 'a' and]"},
     2,
     "",
     "kelp get: bad path '//item[@id = 'a' and]' at character 21: unexpected ']' in the "
     "predicate\nTry 'kelp get --help'.\n"},
    {"UnsupportedAxis",
     {"shop.xml", "//name/parent::item"},
     2,
     "",
     "kelp get: bad path '//name/parent::item' at character 8: the axis 'parent::' is not "
     "supported; use / // . .. or @\nTry 'kelp get --help'.\n"},
    {"NamespaceMalformed",
     {"-N", "=urn:x", "shop.xml", "//item"},
     2,
     "",
     "kelp get: -N takes P=URI, with P a name without ':' (not xmlns), not '=urn:x'\n"
     "Try 'kelp get --help'.\n"},
    {"NamespaceWithAColon",
     {"-N", "a:b=urn:x", "shop.xml", "//item"},
     2,
     "",
     "kelp get: -N takes P=URI, with P a name without ':' (not xmlns), not 'a:b=urn:x'\n"
     "Try 'kelp get --help'.\n"},
    {"NamespaceMissing",
     {"shop.xml", "//item", "-N"},
     2,
     "",
     "kelp get: option '-N' needs P=URI\nTry 'kelp get --help'.\n"},
};

class GetPaths : public Edit, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetPaths, OutputAndStatus) {
  const GetCase& c = GetParam();
  std::vector<std::string> args = {"get"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ToolRun run = Run(args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Get, GetPaths, ::testing::ValuesIn(kGetCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Edit, GetBindsPrefixes) {
  WritePlain(Path("svg.xml"),
             "<svg xmlns='http://www.w3.org/2000/svg' xmlns:l='http://www.w3.org/1999/xlink'>"
             "<use l:href='#a'/><rect id='r'/></svg>");
  // Unprefixed: the stored name, default namespace or not.
  ToolRun run = Run({"get", "svg.xml", "/svg/rect/@id"});
  EXPECT_EQ(run.out, "r\n");
  // Bound prefixes: by namespace.
  run = Run({"get", "-N", "s=http://www.w3.org/2000/svg", "-N", "k=http://www.w3.org/1999/xlink",
             "svg.xml", "/s:svg/s:use/@k:href"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "#a\n");
  run = Run({"get", "-N", "s=urn:other", "svg.xml", "//s:rect"});
  EXPECT_EQ(run.status, 1);
}

}  // namespace
