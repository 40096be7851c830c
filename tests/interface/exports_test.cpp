// The shared library's dynamic symbol table, as a host's linker sees it: every entry
// point of the interface is exported under the signature hosts compile against, on every
// compiler, and the members the header marks internal stay hidden so they can change
// without breaking hosts. (The exact set of exports, with the class layouts, is
// compared with interface/abi.txt for GCC builds.)
#include <ctype.h>
#include <stdio.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Demangled names of the code symbols the library exports, with the standard string
// and FILE spelled as a host writes them.
std::set<std::string> ExportedCode() {
  // A set suits the lookups by exact text made later, and it folds symbols that demangle to the
  // same text into one entry, so counting a name gives 0 or 1.
  std::set<std::string> names;
  // The path stands in single quotes so that the shell popen starts takes it as one argument even
  // with spaces in it. The -D switch reads the dynamic table rather than the full one, which would
  // also list symbols a host cannot link to, and -C turns mangled names into the signatures used
  // below.
  std::string command = std::string(KELP_NM) + " -D --defined-only -C '" + KELP_LIBRARY_FILE + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // An empty set stands for failure here. The same result comes out when the shell starts but nm
  // prints nothing, so the tests check for an empty set before they trust a lookup.
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    // "<address> <type> <name>\n"
    std::string text(line);
    // With the newline left on, the name would end in it and match no entry of kEntryPoints.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // For "0000000000001139 T KelpReleaseMemory()" the first space is at 16, so the type letter is
    // at 17, a second space at 18 and the name starts at 19, which is typeAt + 3. Later spaces
    // belong to the signature and are left alone.
    size_t typeAt = text.find(' ');
    // This check comes before both reads below: it keeps text[typeAt + 1] inside the string and
    // keeps substr from throwing, as it does when its start lies past the end.
    if (typeAt == std::string::npos || typeAt + 3 > text.size()) continue;
    char type = text[typeAt + 1];
    // nm writes T for a global symbol in the text section and W for a weak one, the usual form of
    // inline members and template instances emitted in the library. Symbols with other letters,
    // such as plain data, are dropped, so the tests below judge code only.
    if (type != 'T' && type != 'W') continue;
    std::string name = text.substr(typeAt + 3);
    // The demangler prints the types behind the usual names: std::string appears as the full
    // template with its traits and allocator, and FILE as the C library's struct tag.
    // "KelpDocument::LoadFile(_IO_FILE*, KelpEncoding)" thus becomes
    // "KelpDocument::LoadFile(FILE*, KelpEncoding)". Other templates keep the demangler's
    // spelling, which is why the SelectNodes entry in kEntryPoints writes out its allocator.
    const struct {
      const char* from;
      const char* to;
    } spellings[] = {
        {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
         "std::string"},
        {"_IO_FILE", "FILE"},
    };
    for (const auto& s : spellings) {
      const std::string from = s.from;
      // A signature can hold the same type twice, as SetAttribute(std::string const&, std::string
      // const&) does, so the search goes on after each replacement. It resumes at the start of the
      // new text, which ends only because neither replacement contains the text it replaces; a new
      // pair must keep to that.
      for (size_t at = name.find(from); at != std::string::npos; at = name.find(from, at))
        name.replace(at, from.size(), s.to);
    }
    names.insert(name);
  }
  pclose(pipe);
  return names;
}

// The static is filled on the first call and kept for the life of the process, so nm runs once
// however many entry points are tested. A failed read is kept as well: each later caller then sees
// the same empty set.
const std::set<std::string>& Exports() {
  static const std::set<std::string> exports = ExportedCode();
  return exports;
}

// The entry points, by class; constructors and destructors once each (their variants
// demangle alike).
const char* const kEntryPoints[] = {
    // KelpNode
    "KelpNode::KelpNode(KelpNode::NodeType)",
    "KelpNode::~KelpNode()",
    "KelpNode::Clear()",
    "KelpNode::LinkEndChild(KelpNode*)",
    "KelpNode::InsertEndChild(KelpNode const&)",
    "KelpNode::InsertBeforeChild(KelpNode*, KelpNode const&)",
    "KelpNode::InsertAfterChild(KelpNode*, KelpNode const&)",
    "KelpNode::ReplaceChild(KelpNode*, KelpNode const&)",
    "KelpNode::RemoveChild(KelpNode*)",
    "KelpNode::NextSibling(char const*) const",
    "KelpNode::FirstChildElement() const",
    "KelpNode::FirstChildElement(char const*) const",
    "KelpNode::NextSiblingElement() const",
    "KelpNode::NextSiblingElement(char const*) const",
    "KelpNode::Write(KelpWriter&) const",
    // KelpDocument
    "KelpDocument::KelpDocument()",
    "KelpDocument::KelpDocument(char const*)",
    "KelpDocument::KelpDocument(std::string const&)",
    "KelpDocument::KelpDocument(KelpDocument const&)",
    "KelpDocument::~KelpDocument()",
    "KelpDocument::operator=(KelpDocument const&)",
    "KelpDocument::LoadFile(KelpEncoding)",
    "KelpDocument::LoadFile(char const*, KelpEncoding)",
    "KelpDocument::LoadFile(FILE*, KelpEncoding)",
    "KelpDocument::LoadFileGZ(KelpEncoding)",
    "KelpDocument::LoadFileGZ(char const*, KelpEncoding)",
    "KelpDocument::LoadFileGZ(void*, KelpEncoding)",
    "KelpDocument::SaveFile() const",
    "KelpDocument::SaveFile(char const*) const",
    "KelpDocument::SaveFile(FILE*) const",
    "KelpDocument::SaveFileGZ() const",
    "KelpDocument::SaveFileGZ(char const*) const",
    "KelpDocument::SetError(int, char const*, KelpParsingData*, KelpEncoding)",
    "KelpDocument::Parse(char const*, KelpParsingData*, KelpEncoding)",
    "KelpDocument::Print(FILE*, int) const",
    "KelpDocument::PrintGZ(void*, int) const",
    "KelpDocument::Accept(KelpVisitor*) const",
    "KelpDocument::Clone() const",
    "KelpDocument::CopyTo(KelpDocument*) const",
    "KelpDocument::StreamIn(std::istream*, std::string*)",
    // KelpElement
    "KelpElement::KelpElement(char const*)",
    "KelpElement::KelpElement(std::string const&)",
    "KelpElement::KelpElement(KelpElement const&)",
    "KelpElement::~KelpElement()",
    "KelpElement::operator=(KelpElement const&)",
    "KelpElement::Attribute(char const*) const",
    "KelpElement::Attribute(char const*, int*) const",
    "KelpElement::Attribute(char const*, double*) const",
    "KelpElement::Attribute(std::string const&, int*) const",
    "KelpElement::Attribute(std::string const&, double*) const",
    "KelpElement::QueryIntAttribute(char const*, int*) const",
    "KelpElement::QueryIntAttribute(std::string const&, int*) const",
    "KelpElement::QueryDoubleAttribute(char const*, double*) const",
    "KelpElement::QueryDoubleAttribute(std::string const&, double*) const",
    "KelpElement::SetAttribute(char const*, char const*)",
    "KelpElement::SetAttribute(char const*, int)",
    "KelpElement::SetAttribute(std::string const&, std::string const&)",
    "KelpElement::SetAttribute(std::string const&, int)",
    "KelpElement::SetDoubleAttribute(char const*, double)",
    "KelpElement::RemoveAttribute(char const*)",
    "KelpElement::GetText() const",
    "KelpElement::Parse(char const*, KelpParsingData*, KelpEncoding)",
    "KelpElement::Print(FILE*, int) const",
    "KelpElement::PrintGZ(void*, int) const",
    "KelpElement::Accept(KelpVisitor*) const",
    "KelpElement::Clone() const",
    // KelpElement: typed attribute access, beyond the original interface
    "KelpElement::SetAttribute(char const*, unsigned int)",
    "KelpElement::SetAttribute(char const*, long)",
    "KelpElement::SetAttribute(char const*, unsigned long)",
    "KelpElement::SetAttribute(char const*, long long)",
    "KelpElement::SetAttribute(char const*, unsigned long long)",
    "KelpElement::SetAttribute(char const*, float)",
    "KelpElement::SetAttribute(char const*, double)",
    "KelpElement::SetAttribute(char const*, long double)",
    "KelpElement::SetAttribute(std::string const&, unsigned int)",
    "KelpElement::SetAttribute(std::string const&, long)",
    "KelpElement::SetAttribute(std::string const&, unsigned long)",
    "KelpElement::SetAttribute(std::string const&, long long)",
    "KelpElement::SetAttribute(std::string const&, unsigned long long)",
    "KelpElement::SetAttribute(std::string const&, float)",
    "KelpElement::SetAttribute(std::string const&, double)",
    "KelpElement::SetAttribute(std::string const&, long double)",
    "KelpElement::QueryBoolAttribute(char const*, bool*) const",
    "KelpElement::QueryUnsignedAttribute(char const*, unsigned int*) const",
    "KelpElement::QueryInt64Attribute(char const*, long*) const",
    "KelpElement::IntAttribute(char const*, int) const",
    "KelpElement::DoubleAttribute(char const*, double) const",
    "KelpElement::BoolAttribute(char const*, bool) const",
    "KelpElement::QueryBoolAttribute(std::string const&, bool*) const",
    "KelpElement::QueryUnsignedAttribute(std::string const&, unsigned int*) const",
    "KelpElement::QueryInt64Attribute(std::string const&, long*) const",
    "KelpElement::IntAttribute(std::string const&, int) const",
    "KelpElement::DoubleAttribute(std::string const&, double) const",
    "KelpElement::BoolAttribute(std::string const&, bool) const",
    // KelpAttribute
    "KelpAttribute::Next() const",
    "KelpAttribute::Previous() const",
    "KelpAttribute::IntValue() const",
    "KelpAttribute::DoubleValue() const",
    "KelpAttribute::QueryIntValue(int*) const",
    "KelpAttribute::QueryDoubleValue(double*) const",
    "KelpAttribute::Parse(char const*, KelpParsingData*, KelpEncoding)",
    "KelpAttribute::QueryBoolValue(bool*) const",
    "KelpAttribute::QueryUnsignedValue(unsigned int*) const",
    "KelpAttribute::QueryInt64Value(long*) const",
    // KelpAttributeSet
    "KelpAttributeSet::KelpAttributeSet()",
    "KelpAttributeSet::~KelpAttributeSet()",
    "KelpAttributeSet::Add(KelpAttribute*)",
    "KelpAttributeSet::Remove(KelpAttribute*)",
    // KelpComment
    "KelpComment::KelpComment(KelpComment const&)",
    "KelpComment::operator=(KelpComment const&)",
    "KelpComment::Parse(char const*, KelpParsingData*, KelpEncoding)",
    "KelpComment::Print(FILE*, int) const",
    "KelpComment::PrintGZ(void*, int) const",
    "KelpComment::Clone() const",
    // KelpText
    "KelpText::KelpText(char const*)",
    "KelpText::KelpText(std::string const&)",
    "KelpText::Parse(char const*, KelpParsingData*, KelpEncoding)",
    "KelpText::Print(FILE*, int) const",
    "KelpText::PrintGZ(void*, int) const",
    "KelpText::Accept(KelpVisitor*) const",
    "KelpText::Clone() const",
    "KelpText::CopyTo(KelpText*) const",
    "KelpText::StreamIn(std::istream*, std::string*)",
    // KelpDeclaration
    "KelpDeclaration::KelpDeclaration(KelpDeclaration const&)",
    "KelpDeclaration::operator=(KelpDeclaration const&)",
    "KelpDeclaration::Parse(char const*, KelpParsingData*, KelpEncoding)",
    "KelpDeclaration::Accept(KelpVisitor*) const",
    // KelpUnknown
    "KelpUnknown::Parse(char const*, KelpParsingData*, KelpEncoding)",
    "KelpUnknown::Print(FILE*, int) const",
    "KelpUnknown::PrintGZ(void*, int) const",
    "KelpUnknown::Accept(KelpVisitor*) const",
    "KelpUnknown::Clone() const",
    // KelpHandle
    "KelpHandle::FirstChild() const",
    "KelpHandle::FirstChild(char const*) const",
    "KelpHandle::FirstChildElement() const",
    "KelpHandle::FirstChildElement(char const*) const",
    "KelpHandle::Child(int) const",
    "KelpHandle::Child(char const*, int) const",
    "KelpHandle::ChildElement(int) const",
    "KelpHandle::ChildElement(char const*, int) const",
    // Free operators
    "operator>>(std::istream&, KelpNode&)",
    "operator<<(std::ostream&, KelpNode const&)",
    "operator<<(std::string&, KelpNode const&)",
    // Paths and namespaces, beyond the original interface
    "KelpPath::KelpPath()",
    "KelpPath::KelpPath(char const*)",
    "KelpPath::KelpPath(KelpPath const&)",
    "KelpPath::~KelpPath()",
    "KelpPath::operator=(KelpPath const&)",
    "KelpPath::Compile(char const*)",
    "KelpPath::BindPrefix(char const*, char const*)",
    "KelpPath::Ok() const",
    "KelpPath::Text() const",
    "KelpPath::ErrorOffset() const",
    "KelpPath::ErrorMessage() const",
    "KelpPath::SinglePass() const",
    "KelpNode::SelectNodes(KelpPath const&, std::vector<KelpMatch, std::allocator<KelpMatch> >*) "
    "const",
    "KelpNode::SelectNode(KelpPath const&) const",
    "KelpNode::CountNodes(KelpPath const&, unsigned long*) const",
    "KelpNode::FirstChildElementNS(char const*, char const*) const",
    "KelpNode::NextSiblingElementNS(char const*, char const*) const",
    "KelpElement::NamespaceURI() const",
    "KelpElement::LocalName() const",
    "KelpElement::Prefix[abi:cxx11]() const",
    "KelpElement::FindAttributeNS(char const*, char const*) const",
    "KelpElement::AttributeNS(char const*, char const*) const",
    "KelpAttribute::NamespaceURI() const",
    "KelpAttribute::LocalName() const",
    "KelpAttribute::Prefix[abi:cxx11]() const",
    // Node memory, beyond the original interface
    "KelpReleaseMemory()",
    // The pull reader, beyond the original interface
    "KelpReader::Attribute(char const*) const",
    "KelpReader::AttributeAt(int) const",
    "KelpReader::AttributeCount() const",
    "KelpReader::BoolAttribute(char const*, bool) const",
    "KelpReader::ChunkSize() const",
    "KelpReader::Close()",
    "KelpReader::Column() const",
    "KelpReader::Depth() const",
    "KelpReader::DocumentIndex() const",
    "KelpReader::DoubleAttribute(char const*, double) const",
    "KelpReader::Encoding() const",
    "KelpReader::Error() const",
    "KelpReader::ErrorCol() const",
    "KelpReader::ErrorDesc() const",
    "KelpReader::ErrorId() const",
    "KelpReader::ErrorRow() const",
    "KelpReader::Event() const",
    "KelpReader::FindAttribute(char const*) const",
    "KelpReader::IntAttribute(char const*, int) const",
    "KelpReader::IsCDATA() const",
    "KelpReader::IsEmptyElement() const",
    "KelpReader::KeepWhiteSpace() const",
    "KelpReader::KelpReader()",
    "KelpReader::Name() const",
    "KelpReader::NameStr[abi:cxx11]() const",
    "KelpReader::Offset() const",
    "KelpReader::Open(FILE*, KelpEncoding)",
    "KelpReader::Open(std::istream&, KelpEncoding)",
    "KelpReader::OpenFile(char const*, KelpEncoding)",
    "KelpReader::OpenMemory(char const*, unsigned long, KelpEncoding)",
    "KelpReader::QueryBoolAttribute(char const*, bool*) const",
    "KelpReader::QueryDoubleAttribute(char const*, double*) const",
    "KelpReader::QueryInt64Attribute(char const*, long*) const",
    "KelpReader::QueryIntAttribute(char const*, int*) const",
    "KelpReader::QueryUnsignedAttribute(char const*, unsigned int*) const",
    "KelpReader::Read()",
    "KelpReader::ReadElement()",
    "KelpReader::Row() const",
    "KelpReader::SetChunkSize(unsigned long)",
    "KelpReader::SetKeepWhiteSpace(bool)",
    "KelpReader::SetTabSize(int)",
    "KelpReader::Skip()",
    "KelpReader::Standalone() const",
    "KelpReader::TabSize() const",
    "KelpReader::Value() const",
    "KelpReader::ValueStr[abi:cxx11]() const",
    "KelpReader::Version() const",
    "KelpReader::~KelpReader()",
};

// A test name that keeps overloads apart: "KelpNode::~KelpNode()" gives
// "KelpNode_destroy_KelpNode_void", "(char const*)" gives "char_const_ptr".
std::string TestName(const std::string& signature) {
  // Googletest accepts only letters, digits and underscores in a parameter's test name and wants
  // each name to be unique within the suite, so punctuation that tells overloads apart has to
  // become words.
  std::string name;
  // Adds an underscore only after a character that is not one already, so a run such as "::" or ",
  // " gives a single underscore and the name never starts with one.
  auto separate = [&name] {
    if (!name.empty() && name.back() != '_') name += '_';
  };
  for (size_t i = 0; i < signature.size(); ++i) {
    char c = signature[i];
    // The cast matters because isalnum is undefined for negative values other than EOF, and a
    // plain char may be signed.
    if (isalnum(static_cast<unsigned char>(c))) {
      name += c;
      continue;
    }
    // Stays null for punctuation that only separates, such as ':' or ','. In
    // "operator>>(std::istream&, KelpNode&)" each '>' gives "gt" and each '&' gives "ref", so the
    // name is "operator_gt_gt_std_istream_ref_KelpNode_ref".
    const char* word = nullptr;
    switch (c) {
      case '~':
        word = "destroy";
        break;
      case '*':
        word = "ptr";
        break;
      case '&':
        word = "ref";
        break;
      case '<':
        word = "lt";
        break;
      case '>':
        word = "gt";
        break;
      case '(':
        // Only an empty parameter list gets a word; the bound on i + 1 covers a signature that
        // ends in '('. "KelpText::Clone() const" becomes "KelpText_Clone_void_const".
        if (i + 1 < signature.size() && signature[i + 1] == ')') word = "void";
        break;
      default:
        break;
    }
    // Runs for every character that is not a letter or digit, whether or not a word follows. The
    // second call after the word keeps it apart from the letters that come next.
    separate();
    if (word) {
      name += word;
      separate();
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // The trailing underscore left by a closing ')' or a final word is gone by now, so
  // "KelpNode::Clear()" yields "KelpNode_Clear_void".
  return name;
}

// The parameter is a pointer into the string literals of kEntryPoints, which live as long as the
// program, so the fixture needs no copy or set-up.
class EntryPoint : public ::testing::TestWithParam<const char*> {};

TEST_P(EntryPoint, IsExported) {
  // Separates a failed nm run from a missing symbol: without it, every entry point would be
  // reported as not exported.
  ASSERT_FALSE(Exports().empty()) << "no symbols read from " << KELP_LIBRARY_FILE;
  // The match is on the whole text, so an entry must be spelled exactly as the demangler prints
  // it: "char const*" rather than "const char*", a trailing " const" for const members, and the
  // abi tag where there is one. A changed parameter type therefore fails here just like a removed
  // member.
  EXPECT_EQ(Exports().count(GetParam()), 1u) << GetParam();
}

// Makes one test per entry, so a failure names its signature and a single one can be filtered, for
// example "Library/EntryPoint.IsExported/KelpNode_Clear_void". A new entry whose name from
// TestName equals an existing one is rejected by googletest.
INSTANTIATE_TEST_SUITE_P(Library, EntryPoint, ::testing::ValuesIn(kEntryPoints),
                         [](const auto& row) { return TestName(row.param); });

// The members that the header marks KELP_LOCAL, each as "Class::Name(", read from the
// header itself so that the list is always today's: the parser's, the printer's and the
// tree's own steps that hosts never name.
std::vector<std::string> LocalMembers() {
  // Reads the header line by line, with no real C++ parsing. It relies on the layout: a class
  // opens at column 0 with "class KELP_API ", closes with "};" at column 0, and a hidden member
  // has its marker, name and opening parenthesis on one line.
  std::vector<std::string> members;
  std::ifstream header(KELP_PUBLIC_HEADER);
  std::string line, owner;
  while (std::getline(header, line)) {
    // Calling rfind with position 0 tests only for a prefix. Preprocessor lines are passed over so
    // that a definition of the marker macro itself is not taken for a member.
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("class KELP_API ", 0) == 0) {
      // sizeof counts the literal's terminator, hence the - 1, which gives 15. For "class KELP_API
      // KelpNode {" the name runs from 15 to 23 and owner becomes "KelpNode::". If the line ends
      // right after the name, find_first_of gives npos and substr stops at the end of the line.
      size_t from = sizeof "class KELP_API " - 1;
      size_t to = line.find_first_of(" :{", from);
      owner = line.substr(from, to - from) + "::";
    } else if (line.rfind("};", 0) == 0) {
      // Only a "};" at column 0 ends the class, so an indented one that closes a nested enum or
      // struct leaves the owner in place for the members after it.
      owner.clear();
    }
    size_t local = line.find("KELP_LOCAL ");
    // When the marker is absent, local is npos and this search finds nothing either, so the one
    // test below covers both cases.
    size_t open = line.find('(', local);
    if (local == std::string::npos || open == std::string::npos) continue;
    // Walks back from the parenthesis to the last space, '*' or '&', so the return type is cut off
    // even when its '*' touches the name. "KELP_LOCAL const char* Step(" would give "Step(". The
    // space that ends the marker lies before the parenthesis, so there is always something to
    // find.
    size_t begin = line.find_last_of(" *&", open - 1) + 1;
    // The parenthesis is kept so that a prefix comparison ends at the full name: "KelpNode::Link("
    // would not match "KelpNode::LinkEndChild(KelpNode*)". Parameters are left out, so the entry
    // stands for all overloads of that name.
    members.push_back(owner + line.substr(begin, open + 1 - begin));
  }
  return members;
}

// Both Internals tests work from this one list, read on first use, so what is shown to be hidden
// is the same set that is shown to exist.
const std::vector<std::string>& Locals() {
  static const std::vector<std::string> locals = LocalMembers();
  return locals;
}

// Hosts never name these; exporting them would freeze them into the ABI.
TEST(Internals, AreHidden) {
  // Without these two checks an empty set or list would make the loops below run zero times and
  // the test pass having compared nothing.
  ASSERT_FALSE(Exports().empty());
  ASSERT_FALSE(Locals().empty()) << "no KELP_LOCAL member read from " << KELP_PUBLIC_HEADER;
  for (const std::string& name : Exports()) {
    EXPECT_NE(name.rfind("kelp::", 0), 0u) << "internal function exported: " << name;
    EXPECT_EQ(name.find(" for kelp::"), std::string::npos) << "internal class exported: " << name;
    // Since an entry covers every overload, a member marked KELP_LOCAL cannot share its name with
    // an exported member of the same class: the exported one would be reported here.
    for (const std::string& local : Locals())
      EXPECT_NE(name.rfind(local, 0), 0u) << "internal member exported: " << name;
  }
}

// The hidden members and the internal namespace exist in the library, so their absence
// above is visibility, not a misreading of the header.
TEST(Internals, AreNamedAsDefined) {
  // Looks in the static library because its object files still list functions of hidden
  // visibility, which the shared library's dynamic table leaves out. There is no -D, as an archive
  // has no dynamic table, and nm's messages on stderr are dropped.
  std::string command =
      std::string(KELP_NM) + " -C --defined-only '" + KELP_STATIC_LIBRARY_FILE + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // The whole output is gathered before any search, so a name cut by the edge of a 4096-byte read
  // is still found.
  std::string all;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
  pclose(pipe);
  EXPECT_NE(all.find(" kelp::"), std::string::npos);
  // nm puts a space before each name, so the added space ties the match to the start of a name.
  // Each member marked KELP_LOCAL must therefore have code in the static library; one that is only
  // declared, or inline and never emitted, fails here.
  for (const std::string& local : Locals())
    EXPECT_NE(all.find(" " + local), std::string::npos) << local;
}

}  // namespace
