// Return types, constness and parameters of the public entry points, as hosts compile
// against them. A symbol's mangled name carries no return type, so the symbol table
// check alone would miss a member that changed what it returns.
#include <iosfwd>
#include <string>
#include <vector>

#include "kelpdll.h"

namespace {

// Compiles only when `member` converts to the pointer type P without a cast.
template <typename P>
constexpr bool Has(P /*member*/) {
  // The value plays no part in the check. P is always given explicitly, so it serves as the target
  // type that picks one function from an overload set, and a signature that does not fit stops
  // compilation at the call itself. That is why the assertions have empty messages.
  return true;
}

using S = KELP_STRING;
using Data = KelpParsingData;
using Enc = KelpEncoding;

// The target type must match in return type, parameters and trailing const. A pointer to a base
// class member does convert to a pointer to a derived class member, so a function that moves up
// into a base class still passes here; the exported names, which include the class, are what tie
// it to its place.
static_assert(Has<KelpNode* (KelpNode::*)(KelpNode*)>(&KelpNode::LinkEndChild), "");
static_assert(Has<KelpNode* (KelpNode::*)(const KelpNode&)>(&KelpNode::InsertEndChild), "");
static_assert(
    Has<KelpNode* (KelpNode::*)(KelpNode*, const KelpNode&)>(&KelpNode::InsertBeforeChild), "");
static_assert(Has<KelpNode* (KelpNode::*)(KelpNode*, const KelpNode&)>(&KelpNode::InsertAfterChild),
              "");
static_assert(Has<KelpNode* (KelpNode::*)(KelpNode*, const KelpNode&)>(&KelpNode::ReplaceChild),
              "");
static_assert(Has<bool (KelpNode::*)(KelpNode*)>(&KelpNode::RemoveChild), "");
static_assert(Has<void (KelpNode::*)()>(&KelpNode::Clear), "");
static_assert(Has<const KelpNode* (KelpNode::*)(const char*) const>(&KelpNode::NextSibling), "");
// Where a class has both const and non-const overloads of a name, the trailing const in the target
// selects the const one. The result is pinned as a pointer to const, so a host holding a const
// node cannot get a writable element through this overload.
static_assert(Has<const KelpElement* (KelpNode::*)() const>(&KelpNode::FirstChildElement), "");
static_assert(
    Has<const KelpElement* (KelpNode::*)(const char*) const>(&KelpNode::FirstChildElement), "");
static_assert(Has<const KelpElement* (KelpNode::*)() const>(&KelpNode::NextSiblingElement), "");
static_assert(
    Has<const KelpElement* (KelpNode::*)(const char*) const>(&KelpNode::NextSiblingElement), "");
static_assert(Has<bool (KelpNode::*)(KelpWriter&) const>(&KelpNode::Write), "");

// kEntryPoints names KelpWriter only as a parameter type and lists none of its members, so these
// lines pin their parameters as well as what they return.
static_assert(Has<bool (KelpWriter::*)(const char*, size_t)>(&KelpWriter::Put), "");
static_assert(Has<void (KelpWriter::*)(int)>(&KelpWriter::SetIndented), "");
static_assert(Has<void (KelpWriter::*)()>(&KelpWriter::SetCompact), "");
static_assert(Has<void (KelpWriter::*)(const S&, const S&)>(&KelpWriter::SetPrinterLayout), "");
static_assert(Has<void (KelpWriter::*)(bool)>(&KelpWriter::SetByteOrderMark), "");

// Assignment returns void here, and likewise for KelpElement, KelpComment and KelpDeclaration
// below, so "a = b = c" does not compile for them. KelpPath is different and returns a reference
// to itself.
static_assert(Has<void (KelpDocument::*)(const KelpDocument&)>(&KelpDocument::operator=), "");
// Default arguments are not part of a function's type, so the encoding has to be written out in
// the target even though callers may leave it off. Removing a default would go unnoticed here,
// though it would break a call such as doc.LoadFile(path).
static_assert(Has<bool (KelpDocument::*)(Enc)>(&KelpDocument::LoadFile), "");
static_assert(Has<bool (KelpDocument::*)(const char*, Enc)>(&KelpDocument::LoadFile), "");
static_assert(Has<bool (KelpDocument::*)(FILE*, Enc)>(&KelpDocument::LoadFile), "");
static_assert(Has<bool (KelpDocument::*)(Enc)>(&KelpDocument::LoadFileGZ), "");
static_assert(Has<bool (KelpDocument::*)(const char*, Enc)>(&KelpDocument::LoadFileGZ), "");
// The compressed stream passes through the interface as void*, here and in PrintGZ, so a host
// needs zlib's types only if it opens the handle itself, and casts it at the call.
static_assert(Has<bool (KelpDocument::*)(void*, Enc)>(&KelpDocument::LoadFileGZ), "");
static_assert(Has<bool (KelpDocument::*)() const>(&KelpDocument::SaveFile), "");
static_assert(Has<bool (KelpDocument::*)(const char*) const>(&KelpDocument::SaveFile), "");
static_assert(Has<bool (KelpDocument::*)(FILE*) const>(&KelpDocument::SaveFile), "");
static_assert(Has<bool (KelpDocument::*)() const>(&KelpDocument::SaveFileGZ), "");
static_assert(Has<bool (KelpDocument::*)(const char*) const>(&KelpDocument::SaveFileGZ), "");
static_assert(Has<void (KelpDocument::*)(int, const char*, Data*, Enc)>(&KelpDocument::SetError),
              "");
static_assert(Has<const char* (KelpDocument::*)(const char*, Data*, Enc)>(&KelpDocument::Parse),
              "");
// Printing returns nothing, while the SaveFile and SaveFileGZ overloads above return bool. A
// switch between the two would leave the exported names unchanged, so only these lines would show
// it.
static_assert(Has<void (KelpDocument::*)(FILE*, int) const>(&KelpDocument::Print), "");
static_assert(Has<void (KelpDocument::*)(void*, int) const>(&KelpDocument::PrintGZ), "");
static_assert(Has<bool (KelpDocument::*)(KelpVisitor*) const>(&KelpDocument::Accept), "");

static_assert(Has<void (KelpElement::*)(const KelpElement&)>(&KelpElement::operator=), "");
static_assert(Has<const char* (KelpElement::*)(const char*) const>(&KelpElement::Attribute), "");
static_assert(Has<const char* (KelpElement::*)(const char*, int*) const>(&KelpElement::Attribute),
              "");
static_assert(
    Has<const char* (KelpElement::*)(const char*, double*) const>(&KelpElement::Attribute), "");
// The overloads that take a string return void, while those above that take const char* return the
// text. The mangled names record the parameters but not this difference, so a host that uses the
// result depends on these lines.
static_assert(Has<void (KelpElement::*)(const S&, int*) const>(&KelpElement::Attribute), "");
static_assert(Has<void (KelpElement::*)(const S&, double*) const>(&KelpElement::Attribute), "");
// The query members return an int code rather than a bool, and the value goes through the pointer.
// Turning the result into bool would still compile in many hosts while changing what their
// comparisons mean.
static_assert(Has<int (KelpElement::*)(const char*, int*) const>(&KelpElement::QueryIntAttribute),
              "");
static_assert(Has<int (KelpElement::*)(const S&, int*) const>(&KelpElement::QueryIntAttribute), "");
static_assert(
    Has<int (KelpElement::*)(const char*, double*) const>(&KelpElement::QueryDoubleAttribute), "");
static_assert(
    Has<int (KelpElement::*)(const S&, double*) const>(&KelpElement::QueryDoubleAttribute), "");
static_assert(Has<void (KelpElement::*)(const char*, const char*)>(&KelpElement::SetAttribute), "");
// Choosing by target type needs an exact match and allows no numeric conversion, so the overloads
// for long, float, double and the rest neither satisfy this line nor make it ambiguous, as they
// might in a call.
static_assert(Has<void (KelpElement::*)(const char*, int)>(&KelpElement::SetAttribute), "");
static_assert(Has<void (KelpElement::*)(const S&, const S&)>(&KelpElement::SetAttribute), "");
static_assert(Has<void (KelpElement::*)(const S&, int)>(&KelpElement::SetAttribute), "");
static_assert(Has<void (KelpElement::*)(const char*, double)>(&KelpElement::SetDoubleAttribute),
              "");
static_assert(Has<void (KelpElement::*)(const char*)>(&KelpElement::RemoveAttribute), "");
static_assert(Has<const char* (KelpElement::*)() const>(&KelpElement::GetText), "");
static_assert(Has<const char* (KelpElement::*)(const char*, Data*, Enc)>(&KelpElement::Parse), "");
static_assert(Has<void (KelpElement::*)(FILE*, int) const>(&KelpElement::Print), "");
static_assert(Has<void (KelpElement::*)(void*, int) const>(&KelpElement::PrintGZ), "");
static_assert(Has<bool (KelpElement::*)(KelpVisitor*) const>(&KelpElement::Accept), "");
// The result is a KelpNode pointer, not a KelpElement pointer. Narrowing it to the derived class
// would be legal for a virtual override, but the member pointer would no longer convert, so the
// change would stop the build here.
static_assert(Has<KelpNode* (KelpElement::*)() const>(&KelpElement::Clone), "");

static_assert(Has<const KelpAttribute* (KelpAttribute::*)() const>(&KelpAttribute::Next), "");
static_assert(Has<const KelpAttribute* (KelpAttribute::*)() const>(&KelpAttribute::Previous), "");
static_assert(Has<int (KelpAttribute::*)() const>(&KelpAttribute::IntValue), "");
static_assert(Has<double (KelpAttribute::*)() const>(&KelpAttribute::DoubleValue), "");
static_assert(Has<int (KelpAttribute::*)(int*) const>(&KelpAttribute::QueryIntValue), "");
static_assert(Has<int (KelpAttribute::*)(double*) const>(&KelpAttribute::QueryDoubleValue), "");
static_assert(Has<const char* (KelpAttribute::*)(const char*, Data*, Enc)>(&KelpAttribute::Parse),
              "");
static_assert(Has<void (KelpAttributeSet::*)(KelpAttribute*)>(&KelpAttributeSet::Add), "");
static_assert(Has<void (KelpAttributeSet::*)(KelpAttribute*)>(&KelpAttributeSet::Remove), "");

static_assert(Has<void (KelpComment::*)(const KelpComment&)>(&KelpComment::operator=), "");
static_assert(Has<const char* (KelpComment::*)(const char*, Data*, Enc)>(&KelpComment::Parse), "");
static_assert(Has<void (KelpComment::*)(FILE*, int) const>(&KelpComment::Print), "");
static_assert(Has<void (KelpComment::*)(void*, int) const>(&KelpComment::PrintGZ), "");
static_assert(Has<KelpNode* (KelpComment::*)() const>(&KelpComment::Clone), "");

static_assert(Has<const char* (KelpText::*)(const char*, Data*, Enc)>(&KelpText::Parse), "");
static_assert(Has<void (KelpText::*)(FILE*, int) const>(&KelpText::Print), "");
static_assert(Has<void (KelpText::*)(void*, int) const>(&KelpText::PrintGZ), "");
static_assert(Has<bool (KelpText::*)(KelpVisitor*) const>(&KelpText::Accept), "");

static_assert(Has<void (KelpDeclaration::*)(const KelpDeclaration&)>(&KelpDeclaration::operator=),
              "");
static_assert(
    Has<const char* (KelpDeclaration::*)(const char*, Data*, Enc)>(&KelpDeclaration::Parse), "");
static_assert(Has<bool (KelpDeclaration::*)(KelpVisitor*) const>(&KelpDeclaration::Accept), "");

static_assert(Has<const char* (KelpUnknown::*)(const char*, Data*, Enc)>(&KelpUnknown::Parse), "");
static_assert(Has<void (KelpUnknown::*)(FILE*, int) const>(&KelpUnknown::Print), "");
static_assert(Has<void (KelpUnknown::*)(void*, int) const>(&KelpUnknown::PrintGZ), "");
static_assert(Has<bool (KelpUnknown::*)(KelpVisitor*) const>(&KelpUnknown::Accept), "");
static_assert(Has<KelpNode* (KelpUnknown::*)() const>(&KelpUnknown::Clone), "");

// Handles come back by value, which lets a host chain steps, as in
// handle.FirstChild().ChildElement(1), without keeping the ones in between. By value also means
// that the size and copying of KelpHandle are compiled into hosts.
static_assert(Has<KelpHandle (KelpHandle::*)() const>(&KelpHandle::FirstChild), "");
static_assert(Has<KelpHandle (KelpHandle::*)(const char*) const>(&KelpHandle::FirstChild), "");
static_assert(Has<KelpHandle (KelpHandle::*)() const>(&KelpHandle::FirstChildElement), "");
static_assert(Has<KelpHandle (KelpHandle::*)(const char*) const>(&KelpHandle::FirstChildElement),
              "");
static_assert(Has<KelpHandle (KelpHandle::*)(int) const>(&KelpHandle::Child), "");
static_assert(Has<KelpHandle (KelpHandle::*)(const char*, int) const>(&KelpHandle::Child), "");
static_assert(Has<KelpHandle (KelpHandle::*)(int) const>(&KelpHandle::ChildElement), "");
static_assert(Has<KelpHandle (KelpHandle::*)(const char*, int) const>(&KelpHandle::ChildElement),
              "");

// These are free functions, so the targets are plain function pointers with no class part. The
// leading :: takes them from the global namespace, not from this file's unnamed one. Each returns
// a reference to its left operand's type, which chained use needs.
static_assert(Has<std::istream& (*)(std::istream&, KelpNode&)>(&::operator>>), "");
static_assert(Has<std::ostream& (*)(std::ostream&, const KelpNode&)>(&::operator<<), "");
static_assert(Has<S& (*)(S&, const KelpNode&)>(&::operator<<), "");

// Node memory.
static_assert(Has<void (*)()>(&::KelpReleaseMemory), "");

// Paths and namespaces.
using Matches = std::vector<KelpMatch>;
// Compile and BindPrefix report success as bool, so a host can test the call directly; a change to
// void would leave their symbols as they were.
static_assert(Has<bool (KelpPath::*)(const char*)>(&KelpPath::Compile), "");
static_assert(Has<bool (KelpPath::*)(const char*, const char*)>(&KelpPath::BindPrefix), "");
static_assert(Has<bool (KelpPath::*)() const>(&KelpPath::Ok), "");
static_assert(Has<const char* (KelpPath::*)() const>(&KelpPath::Text), "");
static_assert(Has<int (KelpPath::*)() const>(&KelpPath::ErrorOffset), "");
static_assert(Has<const char* (KelpPath::*)() const>(&KelpPath::ErrorMessage), "");
static_assert(Has<bool (KelpPath::*)() const>(&KelpPath::SinglePass), "");
static_assert(Has<KelpPath& (KelpPath::*)(const KelpPath&)>(&KelpPath::operator=), "");
// Matches uses the default allocator, so it is the same type that the symbol list spells out in
// full as std::vector with std::allocator.
static_assert(Has<bool (KelpNode::*)(const KelpPath&, Matches*) const>(&KelpNode::SelectNodes), "");
static_assert(Has<KelpMatch (KelpNode::*)(const KelpPath&) const>(&KelpNode::SelectNode), "");
// size_t has no name of its own in a symbol: the list of exports shows this parameter as unsigned
// long, which is what size_t stands for on the platform that list describes.
static_assert(Has<bool (KelpNode::*)(const KelpPath&, size_t*) const>(&KelpNode::CountNodes), "");
static_assert(Has<const KelpElement* (KelpNode::*)(const char*, const char*) const>(
                  &KelpNode::FirstChildElementNS),
              "");
static_assert(Has<const KelpElement* (KelpNode::*)(const char*, const char*) const>(
                  &KelpNode::NextSiblingElementNS),
              "");
static_assert(Has<const char* (KelpElement::*)() const>(&KelpElement::NamespaceURI), "");
static_assert(Has<const char* (KelpElement::*)() const>(&KelpElement::LocalName), "");
// Prefix returns a string by value, unlike NamespaceURI and LocalName, which return const char*.
// GCC tags such functions because the new string type shows in the return type alone, hence
// "Prefix[abi:cxx11]" in the list of exports.
static_assert(Has<S (KelpElement::*)() const>(&KelpElement::Prefix), "");
static_assert(Has<const KelpAttribute* (KelpElement::*)(const char*, const char*) const>(
                  &KelpElement::FindAttributeNS),
              "");
static_assert(
    Has<const char* (KelpElement::*)(const char*, const char*) const>(&KelpElement::AttributeNS),
    "");
static_assert(Has<const char* (KelpAttribute::*)() const>(&KelpAttribute::NamespaceURI), "");
static_assert(Has<const char* (KelpAttribute::*)() const>(&KelpAttribute::LocalName), "");
static_assert(Has<S (KelpAttribute::*)() const>(&KelpAttribute::Prefix), "");

// The pull reader.
using R = KelpReader;
static_assert(Has<bool (R::*)()>(&R::Read), "");
static_assert(Has<R::EventType (R::*)() const>(&R::Event), "");
static_assert(Has<bool (R::*)(const char*, KelpEncoding)>(&R::OpenFile), "");
// Open has two overloads, one taking a FILE pointer and one a stream by reference. Each is picked
// by its own target, so losing either stops the build even while the other remains.
static_assert(Has<bool (R::*)(FILE*, KelpEncoding)>(&R::Open), "");
static_assert(Has<bool (R::*)(std::istream&, KelpEncoding)>(&R::Open), "");
static_assert(Has<bool (R::*)(const char*, size_t, KelpEncoding)>(&R::OpenMemory), "");
static_assert(Has<void (R::*)(size_t)>(&R::SetChunkSize), "");
// The width is pinned at 64 bits on every platform. A narrower result would keep the same exported
// name, "KelpReader::Offset() const", and would cut off positions past 4 GiB.
static_assert(Has<uint64_t (R::*)() const>(&R::Offset), "");
// These return a reference to const, not a copy as Prefix does. The two forms are called
// differently in machine code, so switching between them would break hosts that are already built,
// even where their source still compiles.
static_assert(Has<const S& (R::*)() const>(&R::NameStr), "");
static_assert(Has<const S& (R::*)() const>(&R::ValueStr), "");
static_assert(Has<const KelpAttribute* (R::*)(int) const>(&R::AttributeAt), "");
static_assert(Has<const KelpAttribute* (R::*)(const char*) const>(&R::FindAttribute), "");
// int64_t is an alias too, shown as long in the exported name. Writing the alias here keeps the
// check right where it stands for long long instead.
static_assert(Has<int (R::*)(const char*, int64_t*) const>(&R::QueryInt64Attribute), "");
static_assert(Has<bool (R::*)()>(&R::Skip), "");
// The element comes back as a pointer to non-const, unlike the KelpAttribute pointers above, so a
// host may change what it receives.
static_assert(Has<KelpElement* (R::*)()>(&R::ReadElement), "");

}  // namespace
