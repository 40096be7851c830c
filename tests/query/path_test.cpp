// Paths through the public interface: every construct the grammar has, on one small
// library document, with what it selects written out; the constructs left out, each
// refused at its position; whether one pass can answer a path; and the calls around a
// compiled path (copies, prefixes, the context node, counts, the first match).
#include <stddef.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

// Condensed as every load condenses it. The title of the magazine is three text nodes:
// text, a CDATA section, text.
const char kLibrary[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE lib>\n"
    "<lib xmlns=\"urn:d\" xmlns:b=\"urn:b\">\n"
    "  <!-- shelf -->\n"
    "  <book id=\"b1\" lang=\"en\" price=\"10\"><title>Tides</title><author>Ann</author></book>\n"
    "  <book id=\"b2\" lang=\"fr\" price=\"25.5\"><title>Vents</title><author>Bob</author>"
    "<author>Cy</author></book>\n"
    "  <book id=\"b3\" price=\"x\"><title>Nothing &amp; all</title>"
    "<b:note b:by=\"ed\">old</b:note></book>\n"
    "  <mag id=\"m1\"><title>Coast<![CDATA[<line>]]>al</title></mag>\n"
    "  <?pi data?>\n"
    "</lib>\n";

// One match as the tables write it: an element as its name, "#id" when it has an id and
// "(text)" when its first child is text; an attribute as "@name=value"; a text node in
// quotes; a comment as "<!--body-->"; other markup as "<body>"; the document as "/".
std::string Show(const KelpMatch& m) {
  if (m.attribute) return std::string("@") + m.attribute->Name() + "=" + m.attribute->Value();
  const KelpNode* n = m.node;
  switch (n->Type()) {
    case KelpNode::DOCUMENT:
      return "/";
    case KelpNode::ELEMENT: {
      const KelpElement* e = n->ToElement();
      std::string shown = e->Value();
      if (const char* id = e->Attribute("id")) shown += std::string("#") + id;
      if (*e->GetText()) shown += std::string("(") + e->GetText() + ")";
      return shown;
    }
    case KelpNode::TEXT:
      return "'" + n->ValueStr() + "'";
    case KelpNode::COMMENT:
      return "<!--" + n->ValueStr() + "-->";
    default:
      return "<" + n->ValueStr() + ">";
  }
}

std::string ShowAll(const std::vector<KelpMatch>& matches) {
  std::string shown;
  for (const KelpMatch& m : matches) shown += (shown.empty() ? "" : " ") + Show(m);
  return shown;
}

class Library : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(doc_.Parse(kLibrary)) << doc_.ErrorDesc(); }

  // What `text` selects from `context` (the document when null), or "error: ..." when
  // it does not compile.
  std::string Select(const std::string& text, const KelpNode* context = nullptr,
                     const KelpPath* compiled = nullptr) {
    KelpPath own(text.c_str());
    const KelpPath& path = compiled ? *compiled : own;
    if (!path.Ok()) return std::string("error: ") + path.ErrorMessage();
    std::vector<KelpMatch> matches;
    EXPECT_TRUE((context ? context : &doc_)->SelectNodes(path, &matches));
    return ShowAll(matches);
  }

  const KelpElement* Book(int n) {
    const KelpElement* book = doc_.RootElement()->FirstChildElement("book");
    while (--n > 0) book = book->NextSiblingElement("book");
    return book;
  }

  KelpDocument doc_;
};

struct SelectCase {
  const char* name;
  const char* path;
  const char* selects;
};

const SelectCase kSelectCases[] = {
    // Location paths, absolute and relative, and the abbreviations.
    {"AbsoluteChildren", "/lib/book", "book#b1 book#b2 book#b3"},
    {"RelativeFromTheDocument", "lib/mag", "mag#m1"},
    {"RootAlone", "/", "/"},
    {"AnyDepth", "//title", "title(Tides) title(Vents) title(Nothing & all) title(Coast)"},
    {"AnyDepthBelowAStep", "/lib//author", "author(Ann) author(Bob) author(Cy)"},
    {"AnyName", "/lib/*", "book#b1 book#b2 book#b3 mag#m1"},
    {"AnyNameAnyDepthCountsEveryElement", "//*[@id]", "book#b1 book#b2 book#b3 mag#m1"},
    {"Self", "//title/.", "title(Tides) title(Vents) title(Nothing & all) title(Coast)"},
    {"ParentOnceEach", "//author/..", "book#b1 book#b2"},
    {"ParentOfAnAttribute", "//@lang/..", "book#b1 book#b2"},
    {"SelfAndParentInAPath", "/lib/book/./../mag", "mag#m1"},
    // Attributes: xmlns declarations are none.
    {"Attribute", "//book[2]/@id", "@id=b2"},
    {"AttributeOfEach", "/lib/book/@id", "@id=b1 @id=b2 @id=b3"},
    {"AnyAttributeInOrder", "/lib/book[1]/@*", "@id=b1 @lang=en @price=10"},
    {"AttributesAnyDepth", "//@id", "@id=b1 @id=b2 @id=b3 @id=m1"},
    {"NamespaceDeclarationsAreNoAttributes", "/lib/@*", ""},
    {"XmlnsIsNoAttribute", "/lib/@xmlns", ""},
    // Text and other nodes: text and CDATA apart, the declaration never.
    {"TextNodes", "//mag/title/text()", "'Coast' '<line>' 'al'"},
    {"EveryChildNode", "/lib/node()", "<!-- shelf --> book#b1 book#b2 book#b3 mag#m1 <?pi data?>"},
    {"TopLevelNodesWithoutTheDeclaration", "/node()", "<!DOCTYPE lib> lib"},
    {"TextAtAnyDepth", "//book/title/text()", "'Tides' 'Vents' 'Nothing & all'"},
    // Union, in document order and each node once.
    {"UnionInDocumentOrder", "//mag | //book[1]", "book#b1 mag#m1"},
    {"UnionOfTheSameNodes", "//book[1] | /lib/book[1]", "book#b1"},
    {"UnionOfKinds", "//mag/@id | //mag | //book[3]/@price", "@price=x mag#m1 @id=m1"},
    // Positions, counted among what the step selects from one parent.
    {"Position", "/lib/book[2]", "book#b2"},
    {"PositionPerParent", "//author[2]", "author(Cy)"},
    {"FirstOfEachParent", "//author[1]", "author(Ann) author(Bob)"},
    {"Last", "/lib/book[last()]", "book#b3"},
    {"LastOfText", "//mag/title/text()[last()]", "'al'"},
    {"PositionZeroSelectsNothing", "/lib/book[0]", ""},
    {"PositionPastTheEnd", "/lib/book[4]", ""},
    {"FractionalPositionSelectsNothing", "/lib/book[1.5]", ""},
    {"PredicatesInTurn", "/lib/book[@lang][2]", "book#b2"},
    {"PositionThenFilter", "/lib/book[2][@lang='en']", ""},
    {"PositionOfAnAttribute", "/lib/book[1]/@*[2]", "@lang=en"},
    // Tests on attributes and children.
    {"HasAttribute", "//book[@lang]", "book#b1 book#b2"},
    {"HasChild", "//book[author]", "book#b1 book#b2"},
    {"HasChildPath", "//book[.//author]", "book#b1 book#b2"},
    {"AttributeEquals", "//book[@lang='fr']/@id", "@id=b2"},
    {"AttributeEqualsDoubleQuotes", "//book[@lang=\"fr\"]/@id", "@id=b2"},
    {"AttributeNotEquals", "//book[@lang != 'fr']", "book#b1"},
    {"ChildEquals", "//book[author='Bob']", "book#b2"},
    {"AnyChildNotEquals", "//book[author != 'Bob']", "book#b1 book#b2"},
    {"StringValueOfChildren", "//book[title='Nothing & all']", "book#b3"},
    {"TextEquals", "//title[text()='Vents']", "title(Vents)"},
    {"SelfEquals", "//title[.='Tides']", "title(Tides)"},
    {"StringValueJoinsTextNodes", "//title[.='Coast<line>al']", "title(Coast)"},
    {"NumberGreater", "//book[@price > 20]", "book#b2"},
    {"NumberLess", "//book[@price < 20]", "book#b1"},
    {"NumberAtLeast", "//book[@price >= 10]", "book#b1 book#b2"},
    {"NumberAtMost", "//book[@price <= 10]", "book#b1"},
    {"NumberEquals", "//book[@price = 25.5]", "book#b2"},
    {"NotANumberDiffersFromEveryNumber", "//book[@price != 10]", "book#b2 book#b3"},
    {"NumberWithString", "//book['25.5' = @price]", "book#b2"},
    {"NodeSetAgainstNodeSet", "//*[@id = //book/@id]", "book#b1 book#b2 book#b3"},
    // Absolute paths inside predicates select the same nodes for every node tested.
    {"AbsolutePathInAPredicate", "//book[@id = //book[author = 'Bob']/@id]", "book#b2"},
    {"AbsolutePathAgainstEachNode", "//book[@price < //book[@lang = 'fr']/@price]", "book#b1"},
    {"AbsolutePathsNested", "//*[@id = //book[.//author[. = //book[2]/author[2]]]/@id]", "book#b2"},
    {"AbsolutePathsNestedTwice", "//title[. = //book[@id = //*[@lang = 'fr']/@id]/title]",
     "title(Vents)"},
    {"StringAgainstNumber", "//book['10' = 10]", "book#b1 book#b2 book#b3"},
    {"Contains", "//book[contains(title, 'i')]", "book#b1 book#b3"},
    {"ContainsEmpty", "//mag[contains(@id, '')]", "mag#m1"},
    {"StartsWith", "//*[starts-with(@id, 'm')]", "mag#m1"},
    {"LocalName", "//*[local-name() = 'note']", "b:note(old)"},
    {"Name", "//*[name() = 'b:note']", "b:note(old)"},
    {"NameOfANodeSet", "//book[name(*[2]) = 'b:note']", "book#b3"},
    {"LocalNameOfAnAttribute", "//@*[local-name() = 'by']", "@b:by=ed"},
    {"Not", "//book[not(@lang)]", "book#b3"},
    {"And", "//book[@lang and @price > 5]", "book#b1 book#b2"},
    {"Or", "//book[@lang = 'fr' or @id = 'b3']", "book#b2 book#b3"},
    {"AndBindsTighterThanOr", "//book[@id = 'b3' or @lang and @price = 10]", "book#b1 book#b3"},
    {"Parentheses", "//book[(@id = 'b3' or @lang) and @price = 10]", "book#b1"},
    {"WhiteSpaceInPredicates", "/lib/book[ 2 ]", "book#b2"},
    {"WhiteSpaceAroundComparisons", "//book[ @lang = 'fr' ]/@id", "@id=b2"},
    {"WhiteSpaceBetweenSteps", " / lib / book [ last() ] / @ id ", "@id=b3"},
    {"AttributePredicateOnAttributes", "//@*[. = 'fr']", "@lang=fr"},
    // Names: unprefixed as stored (the default namespace changes nothing), an unbound
    // prefix as stored too.
    {"UnprefixedInTheDefaultNamespace", "/lib/mag/title", "title(Coast)"},
    {"UnboundPrefixAsStored", "//b:note", "b:note(old)"},
    {"UnboundPrefixAnyName", "//book/b:*", "b:note(old)"},
    {"UnboundPrefixedAttribute", "//@b:by", "@b:by=ed"},
};

class Selects : public Library, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selects, WhatThePathSays) {
  const SelectCase& c = GetParam();
  EXPECT_EQ(Select(c.path), c.selects) << c.path;
}

// The first match, which may stop early, is always the first of all matches.
TEST_P(Selects, FirstIsTheFirstOfAll) {
  KelpPath path(GetParam().path);
  std::vector<KelpMatch> all;
  ASSERT_TRUE(doc_.SelectNodes(path, &all));
  KelpMatch first = doc_.SelectNode(path);
  if (all.empty())
    EXPECT_FALSE(first);
  else
    EXPECT_EQ(first, all[0]) << Show(first) << " instead of " << Show(all[0]);
}

INSTANTIATE_TEST_SUITE_P(Paths, Selects, ::testing::ValuesIn(kSelectCases),
                         [](const auto& row) { return std::string(row.param.name); });

// What is left out is refused, at the token that begins it, as is what is no path.
struct BadPath {
  const char* name;
  const char* path;
  int offset;
  const char* message;
};

const BadPath kBadPaths[] = {
    {"Empty", "", 0, "the path is empty"},
    {"OnlySpace", "   ", 3, "the path is empty"},
    {"TrailingSlash", "/lib/", 5, "missing step at the end of the path"},
    {"TripleSlash", "lib///book", 5, "unexpected '/' where a step should start"},
    {"UnclosedPredicate", "//book[2", 8, "missing ']' to close the predicate"},
    {"EmptyPredicate", "//book[]", 7, "unexpected ']' in the predicate"},
    {"MissingAttributeName", "//book/@", 8, "missing attribute name after '@'"},
    {"AttributeWithoutSlash", "book@id", 4, "unexpected '@' after the path"},
    {"StrayBracket", "lib]", 3, "unexpected ']' after the path"},
    {"UnclosedString", "//book[@id='b1]", 11, "the string has no closing quote"},
    {"MissingOperand", "//book[@price > ]", 16, "unexpected ']' in the predicate"},
    {"MissingLocalName", "//b:", 4, "missing local name after 'b:'"},
    {"PredicateAfterDot", "//book/.[1]", 8, "a predicate cannot follow '.' or '..'"},
    {"WrongArgumentCount", "//book[contains(@id)]", 7, "'contains()' takes 2 arguments"},
    {"NameOfAString", "//book[name('x')]", 7, "the argument of 'name()' must select nodes"},
    {"UnknownFunction", "//book[frob()]", 7, "unknown function 'frob()'"},
    // Left out on purpose.
    {"Axis", "//book/child::title", 7, "the axis 'child::' is not supported; use / // . .. or @"},
    {"OtherAxis", "//title/ancestor::book", 8,
     "the axis 'ancestor::' is not supported; use / // . .. or @"},
    {"Position", "//book[position() = 2]", 7, "the function 'position()' is not supported"},
    {"Count", "//book[count(author) = 2]", 7, "the function 'count()' is not supported"},
    {"StringFunction", "//book[string-length(@id)]", 7,
     "the function 'string-length()' is not supported"},
    {"FunctionAsPath", "count(//book)", 0, "a path begins with a step, not the function 'count()'"},
    {"Addition", "//book[1 + 1]", 9, "arithmetic is not supported"},
    {"Subtraction", "//book[last() - 1]", 14, "arithmetic is not supported"},
    {"Multiplication", "//book[@price * 2 > 30]", 14, "arithmetic is not supported"},
    {"Division", "//book[@price div 2]", 14, "arithmetic is not supported"},
    {"UnaryMinus", "//book[@price > -1]", 16, "arithmetic is not supported"},
    {"Variable", "//book[@id = $id]", 13, "variables are not supported"},
    {"CommentTest", "//comment()", 2, "the test 'comment()' is not supported"},
    {"ProcessingInstructionTest", "//processing-instruction()", 2,
     "the test 'processing-instruction()' is not supported"},
    {"UnionInAPredicate", "//book[author | title]", 14,
     "a union '|' may stand only at the top level"},
    {"FilterExpression", "(//book)[1]", 0, "unexpected '(' where a path should start"},
    {"PredicateOnAFunction", "//book[name()[1]]", 13,
     "a predicate or step may follow only a step, not this expression"},
};

TEST(PathErrors, NamePositionAndReason) {
  for (const BadPath& c : kBadPaths) {
    SCOPED_TRACE(c.name);
    KelpPath path(c.path);
    EXPECT_FALSE(path.Ok());
    EXPECT_EQ(path.ErrorOffset(), c.offset) << c.path;
    EXPECT_STREQ(path.ErrorMessage(), c.message) << c.path;
    EXPECT_STREQ(path.Text(), c.path);
    EXPECT_FALSE(path.SinglePass());
    KelpDocument doc;
    doc.Parse("<book id='b1'/>");
    std::vector<KelpMatch> matches(1, KelpMatch{&doc, nullptr});
    EXPECT_FALSE(doc.SelectNodes(path, &matches));
    EXPECT_TRUE(matches.empty());
    size_t count = 7;
    EXPECT_FALSE(doc.CountNodes(path, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(doc.SelectNode(path));
  }
}

// Nesting is bounded, so that no text can exhaust the stack of the reader or the
// evaluator; far below the bound, nesting works.
TEST(PathErrors, DeepNesting) {
  std::string deep = "//a";
  for (int i = 0; i < 100000; ++i) deep += "[not(a";
  KelpPath path(deep.c_str());
  EXPECT_FALSE(path.Ok());
  EXPECT_STREQ(path.ErrorMessage(), "the path nests too deeply");
  std::string fine = "//a", close;
  for (int i = 0; i < 50; ++i) {
    fine += "[not(b";
    close += ")]";
  }
  KelpPath nested((fine + close).c_str());
  EXPECT_TRUE(nested.Ok()) << nested.ErrorMessage();
  KelpDocument doc;
  doc.Parse("<r><a/><a><b/></a></r>");
  size_t count = 0;
  EXPECT_TRUE(doc.CountNodes(nested, &count));
  EXPECT_EQ(count, 1u);  // the a without b
}

// One pass answers a path when every predicate is decided at the start tag.
TEST(PathSinglePass, DecidedAtTheStartTag) {
  const struct {
    const char* path;
    bool single;
  } cases[] = {
      {"//book[@lang='fr']", true},
      {"/lib/book[2]", true},
      {"//book[@lang][2]/@id", true},
      {"//@id", true},
      {"//title/text()", true},
      {"//book[@a and not(@b) or contains(@id, '1')]", true},
      {"//*[name() = 'book' and starts-with(local-name(), 'bo')]", true},
      {"//@id[. = 'b1']", true},
      {"//a | //b[@x]", true},
      {"//book[last()]", false},
      {"//book[title]", false},
      {"//title[. = 'x']", false},
      {"//title[text() = 'x']", false},
      {"//author/..", false},
      {"//a | //b[c]", false},
      {"//book[@id = /lib/@id]", false},
  };
  for (const auto& c : cases) {
    KelpPath path(c.path);
    ASSERT_TRUE(path.Ok()) << c.path << ": " << path.ErrorMessage();
    EXPECT_EQ(path.SinglePass(), c.single) << c.path;
  }
}

TEST_F(Library, CountsAndFirstMatch) {
  size_t count = 0;
  EXPECT_TRUE(doc_.CountNodes(KelpPath("//title"), &count));
  EXPECT_EQ(count, 4u);
  EXPECT_TRUE(doc_.CountNodes(KelpPath("//nothing"), &count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(doc_.CountNodes(KelpPath("//title"), nullptr));
  KelpMatch first = doc_.SelectNode(KelpPath("//author"));
  ASSERT_TRUE(first);
  EXPECT_EQ(Show(first), "author(Ann)");
  EXPECT_FALSE(doc_.SelectNode(KelpPath("//nothing")));
  EXPECT_FALSE(doc_.SelectNode(KelpPath("//book[3]/@lang")));
  KelpMatch attribute = doc_.SelectNode(KelpPath("/lib/book[2]/@lang"));
  ASSERT_TRUE(attribute);
  EXPECT_EQ(attribute.node, Book(2));  // an attribute's match holds its element
  EXPECT_STREQ(attribute.attribute->Value(), "fr");
  EXPECT_FALSE(doc_.SelectNodes(KelpPath("//title"), nullptr));
}

TEST_F(Library, RelativeToTheContextNode) {
  const KelpElement* b2 = Book(2);
  EXPECT_EQ(Select("title", b2), "title(Vents)");
  EXPECT_EQ(Select(".", b2), "book#b2");
  EXPECT_EQ(Select("../mag", b2), "mag#m1");
  EXPECT_EQ(Select("@*", b2), "@id=b2 @lang=fr @price=25.5");
  EXPECT_EQ(Select("/lib/mag", b2), "mag#m1");  // absolute: from the root of its tree
  EXPECT_EQ(Select(".//author[last()]", b2), "author(Cy)");
  // A tree outside any document has its top node as the root.
  KelpElement detached("top");
  detached.LinkEndChild(new KelpElement("child"));
  EXPECT_EQ(Select("/child", detached.FirstChild()), "child");
  EXPECT_EQ(Select("/", detached.FirstChild()), "top");
}

TEST_F(Library, PrefixesBoundByTheCaller) {
  KelpPath path;
  EXPECT_TRUE(path.BindPrefix("x", "urn:b"));
  EXPECT_TRUE(path.Compile("//x:note"));
  EXPECT_EQ(Select("", nullptr, &path), "b:note(old)");
  // Bound later, the path compiles again with it.
  KelpPath defaults("//d:book/d:title");
  EXPECT_EQ(Select("", nullptr, &defaults), "");
  EXPECT_TRUE(defaults.BindPrefix("d", "urn:d"));
  EXPECT_EQ(Select("", nullptr, &defaults), "title(Tides) title(Vents) title(Nothing & all)");
  KelpPath any("//x:*|//@x:*");
  ASSERT_TRUE(any.BindPrefix("x", "urn:b"));
  EXPECT_EQ(Select("", nullptr, &any), "b:note(old) @b:by=ed");
  // A prefix bound to another namespace matches nothing, whatever the stored name.
  KelpPath other("//b:note");
  ASSERT_TRUE(other.BindPrefix("b", "urn:other"));
  EXPECT_EQ(Select("", nullptr, &other), "");
  // Rebinding replaces the URI.
  ASSERT_TRUE(other.BindPrefix("b", "urn:b"));
  EXPECT_EQ(Select("", nullptr, &other), "b:note(old)");
  // Unprefixed attributes are in no namespace, even under a default one.
  KelpPath none("//*[@id = 'm1']");
  EXPECT_EQ(Select("", nullptr, &none), "mag#m1");
}

TEST(PathPrefixes, BadBindingsChangeNothing) {
  KelpPath path("//a");
  EXPECT_FALSE(path.BindPrefix("", "urn:x"));
  EXPECT_FALSE(path.BindPrefix("a:b", "urn:x"));
  EXPECT_FALSE(path.BindPrefix("1a", "urn:x"));
  EXPECT_FALSE(path.BindPrefix("xmlns", "urn:x"));
  EXPECT_FALSE(path.BindPrefix("xml", "urn:x"));
  EXPECT_FALSE(path.BindPrefix(nullptr, "urn:x"));
  EXPECT_FALSE(path.BindPrefix("p", nullptr));
  EXPECT_TRUE(path.BindPrefix("xml", "http://www.w3.org/XML/1998/namespace"));
  EXPECT_TRUE(path.Ok());
  EXPECT_STREQ(path.Text(), "//a");
}

TEST(PathXmlPrefix, AlwaysBound) {
  KelpDocument doc;
  doc.Parse("<r><p xml:lang='en'>a</p><p lang='en'>b</p></r>");
  KelpPath path("//p[@xml:lang = 'en']");
  std::vector<KelpMatch> matches;
  ASSERT_TRUE(doc.SelectNodes(path, &matches));
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_STREQ(matches[0].node->ToElement()->GetText(), "a");
}

TEST(PathObject, CopiesAndStates) {
  KelpPath empty;
  EXPECT_FALSE(empty.Ok());
  EXPECT_STREQ(empty.Text(), "");
  EXPECT_EQ(empty.ErrorOffset(), 0);
  EXPECT_STREQ(empty.ErrorMessage(), "no path compiled");
  EXPECT_FALSE(empty.Compile(nullptr));
  EXPECT_STREQ(empty.ErrorMessage(), "no path given");

  KelpPath path("//a[@x]");
  KelpPath copy(path);
  EXPECT_TRUE(copy.Ok());
  EXPECT_EQ(copy.ErrorOffset(), -1);
  EXPECT_STREQ(copy.ErrorMessage(), "");
  path.Compile("//a[");  // the copy keeps its own program
  EXPECT_FALSE(path.Ok());
  KelpDocument doc;
  doc.Parse("<r><a x='1'/><a/></r>");
  size_t count = 0;
  EXPECT_TRUE(doc.CountNodes(copy, &count));
  EXPECT_EQ(count, 1u);
  copy = path;
  EXPECT_FALSE(copy.Ok());
  EXPECT_EQ(copy.ErrorOffset(), 4);
  copy = copy;  // NOLINT(misc-redundant-expression): assigning to itself keeps it
  EXPECT_EQ(copy.ErrorOffset(), 4);
  EXPECT_TRUE(copy.Compile("//a"));
  EXPECT_TRUE(doc.CountNodes(copy, &count));
  EXPECT_EQ(count, 2u);
}

// The user data of the nodes are the caller's: a query neither reads nor changes them.
TEST_F(Library, LeavesUserDataAlone) {
  int marker = 0;
  doc_.RootElement()->SetUserData(&marker);
  std::vector<KelpMatch> matches;
  ASSERT_TRUE(doc_.SelectNodes(KelpPath("//book/.. | //title/text() | //author[2]"), &matches));
  EXPECT_EQ(doc_.RootElement()->GetUserData(), &marker);
  EXPECT_EQ(Book(1)->GetUserData(), nullptr);
}

// Nested matches keep document order and appear once, through every step that follows.
TEST(PathOrder, NestedMatches) {
  KelpDocument doc;
  doc.Parse(
      "<a id='1'><b id='b1'/><a id='2'><b id='b2'/><a id='3'><b id='b3'/></a></a>"
      "<b id='b4'/></a>");
  auto ids = [&doc](const char* text) {
    std::vector<KelpMatch> matches;
    EXPECT_TRUE(doc.SelectNodes(KelpPath(text), &matches));
    std::string shown;
    for (const KelpMatch& m : matches)
      shown += std::string(shown.empty() ? "" : " ") + m.node->ToElement()->Attribute("id");
    return shown;
  };
  EXPECT_EQ(ids("//a/b"), "b1 b2 b3 b4");
  EXPECT_EQ(ids("//a//b"), "b1 b2 b3 b4");
  EXPECT_EQ(ids("//a[1]"), "1 2 3");
  EXPECT_EQ(ids("//a//a"), "2 3");
  EXPECT_EQ(ids("//b/.."), "1 2 3");
  EXPECT_EQ(ids("//a/b[last()]"), "b2 b3 b4");
  EXPECT_EQ(ids("//b | //a"), "1 b1 2 b2 3 b3 b4");
  for (const char* text : {"//a/b", "//a//b", "//a[1]", "//a//a", "//b/..", "//a/b[last()]",
                           "//b | //a", "//a/a/b", "/a/a//b"}) {
    std::vector<KelpMatch> all;
    ASSERT_TRUE(doc.SelectNodes(KelpPath(text), &all));
    ASSERT_FALSE(all.empty()) << text;
    EXPECT_EQ(doc.SelectNode(KelpPath(text)), all[0]) << text;
  }
}

// Numbers with more digits than a double holds, in the document and in the path, keep
// their size: a long integer is infinite, not zero, and one past the smallest double
// is zero.
TEST(PathNumbers, TooLongForADouble) {
  const std::string huge = "1" + std::string(400, '0');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  KelpDocument doc;
  ASSERT_TRUE(doc.Parse(("<r><v n='" + huge + "'/><v n='-" + huge + "'/><v n='" + tiny +
                         "'/><v n='-" + tiny + "'/><v n='.5'/></r>")
                            .c_str()));
  auto count = [&doc](const std::string& text) {
    KelpPath path(text.c_str());
    EXPECT_TRUE(path.Ok()) << text << ": " << path.ErrorMessage();
    size_t n = 0;
    EXPECT_TRUE(doc.CountNodes(path, &n));
    return n;
  };
  struct {
    std::string path;
    size_t count;
  } cases[] = {
      {"//v[@n > 1000]", 1},         {"//v[@n < '-1000']", 1},      {"//v[@n = 0]", 2},
      {"//v[@n > 0 and @n < 1]", 1}, {"//v[@n < " + huge + "]", 4}, {"//v[@n = " + huge + "]", 1},
      {"//v[@n > " + tiny + "]", 2}, {"//v[" + huge + "]", 0},      {"//v[@n = '" + huge + "']", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(count(c.path), c.count) << c.path.substr(0, 40);
}

}  // namespace
