/// @file
/// @brief Kelp: read XML text into a tree of typed nodes, walk and edit it, write it back.
///
/// This is the only header a host program includes. The classes below are the whole
/// interface: a KelpDocument owns a tree of KelpNode objects (elements, text, comments,
/// declarations and unknown markup); elements carry ordered attributes. Documents load
/// from and save to plain and gzip-compressed files, parse text held in memory, read
/// standard input streams and print to C streams, gzip handles, strings and streams.
///
/// Conventions that hold everywhere:
/// - Nothing is thrown. Failures are a null pointer, false, an integer result code, or
///   the error state of the document the failing node belongs to (first error wins).
/// - Running out of memory is such a failure, also where a std::string the library
///   fills throws std::bad_alloc: the library catches it. A parse, load or stream read
///   records KELP_ERROR_OUT_OF_MEMORY ("Memory allocation failed.") and gives null or
///   false; SetAttribute records it on the element's document and adds nothing; Clone
///   and the Insert and Replace operations give null, never a partial copy; a document
///   copied or assigned keeps what could be copied and records the error; a print
///   stops short: a save returns false, Accept with a KelpPrinter false, operator<<
///   leaves a string as it was and sets badbit on a stream. Only constructors, the
///   assignments of elements and leaf nodes, and the inline setters below (SetValue,
///   ...) throw std::bad_alloc, as the std::string members they fill would.
/// - A document owns every node linked below it; a node owns its children; an element
///   owns its attributes. LinkEndChild takes ownership of its argument; the Insert and
///   Replace operations copy theirs. A `const char*` returned by an accessor points into
///   storage of the node or attribute and is valid until that object changes or dies.
/// - A null `const char*` name or value is refused in every build, never read: a
///   constructor takes it as the empty string, a setter (SetValue, SetAttribute, ...)
///   changes nothing, a lookup or navigation by name finds nothing (null, or
///   KELP_NO_ATTRIBUTE for a query); a query given a null output pointer returns
///   KELP_WRONG_TYPE and writes nothing.
/// - Printing escapes text and attribute names and values: & < > " ' and bytes below
///   0x20 become references. Stored text that spells a reference is written as one
///   only where the parser keeps such references as text: «&#x...;» in a document
///   whose LegacyEncoding() is true, «&name;» (an XML name but the five predefined
///   ones) in a document with a document type declaration. Everywhere else, and for a
///   node outside any document, its '&' is escaped, so stored «&nbsp;» is written
///   «&amp;nbsp;»: store the character itself (U+00A0) to write one. A CDATA section
///   that holds "]]>" is written as two sections split inside it, «]]]]><![CDATA[>».
/// - Rows and columns are reported counted from 1; 0 means "no position".
/// - A tree is used by one thread at a time; different documents may be used on
///   different threads at once.
#ifndef KELPDLL_H_
#define KELPDLL_H_

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iosfwd>
#include <new>
#include <string>
#include <vector>

#if defined(_WIN32)
#if defined(KELP_BUILDING_LIBRARY)
#define KELP_API __declspec(dllexport)
#else
#define KELP_API __declspec(dllimport)
#endif
#define KELP_LOCAL
#else
#define KELP_API __attribute__((visibility("default")))
#define KELP_LOCAL __attribute__((visibility("hidden")))
#endif

/// The string type of every stored name, value and buffer: bytes as read, no transcoding.
#define KELP_STRING std::string

/// Library version.
#define KELP_VERSION_MAJOR 2
#define KELP_VERSION_MINOR 0
#define KELP_VERSION_PATCH 0

/// The deepest element nesting the parser and the stream reader accept. The root element
/// is at depth 1; an element nested deeper than this fails with KELP_ERROR_PARSING_ELEMENT
/// at its '<'. Neither recurses per level; the bound stops hostile input from building
/// trees deeper than a host's own recursive walks can bear. Trees built in memory may be
/// deeper: destroying, copying, printing and visiting them do not recurse per level.
const int KELP_MAX_DEPTH = 1000;

/// Gives the memory the library keeps for nodes and attributes of trees that died back to
/// the system now. Without it, up to 64 MiB of empty node memory stays ready for the next
/// tree, and what a larger tree held is left to the system to reclaim when it needs the
/// memory (see docs/performance.md). Trees still alive are untouched; any thread may call
/// it at any time.
KELP_API void KelpReleaseMemory();

class KelpDocument;
class KelpElement;
class KelpComment;
class KelpUnknown;
class KelpAttribute;
class KelpText;
class KelpDeclaration;
class KelpVisitor;
class KelpWriter;
class KelpParsingData;  // internal: tracks rows and columns during one document parse
class KelpPath;
struct KelpMatch;

namespace kelp {
// Internal: appends copies of one element's attributes to another's.
bool CopyAttributes(const KelpElement& from, KelpElement* to);
class AttributePool;  // internal: attributes a reader reuses from one start tag to the next
class ReaderCore;     // internal: the state of a KelpReader
}  // namespace kelp

/// How the parser reads bytes. Only UTF-8 changes parsing: multi-byte characters are
/// taken whole, a byte-order mark is skipped and character references are written as
/// UTF-8. UNKNOWN lets a document parse settle it from a byte-order mark or from the
/// first XML declaration.
enum KelpEncoding { KELP_ENCODING_UNKNOWN = 0, KELP_ENCODING_UTF8 = 1, KELP_ENCODING_LEGACY = 2 };

/// Error codes recorded on a document; ErrorDesc() gives the matching fixed message.
enum {
  KELP_NO_ERROR = 0,
  KELP_ERROR = 1,
  KELP_ERROR_OPENING_FILE = 2,
  KELP_ERROR_OUT_OF_MEMORY = 3,
  KELP_ERROR_PARSING_ELEMENT = 4,
  KELP_ERROR_READING_ELEMENT_NAME = 5,
  KELP_ERROR_READING_ELEMENT_VALUE = 6,
  KELP_ERROR_READING_ATTRIBUTES = 7,
  KELP_ERROR_EMPTY_TAG = 8,
  KELP_ERROR_READING_END_TAG = 9,
  KELP_ERROR_PARSING_UNKNOWN = 10,
  KELP_ERROR_PARSING_COMMENT = 11,
  KELP_ERROR_PARSING_DECLARATION = 12,
  KELP_ERROR_DOCUMENT_EMPTY = 13,
  KELP_ERROR_NULL_OR_EOF = 14,
  KELP_ERROR_PARSING_CDATA = 15,
  KELP_ERROR_DOCUMENT_NOT_AT_ROOT = 16,
  /// A gzip load met a damaged or cut stream ("Error in compressed data."); no position.
  /// A file that cannot be opened or read is KELP_ERROR_OPENING_FILE.
  KELP_ERROR_COMPRESSED_DATA = 17,
  /// A load or stream read met text that its character encoding cannot hold: an unpaired
  /// UTF-16 surrogate, an odd last byte of UTF-16 (or a cut last unit of UTF-32), a
  /// UTF-32 value above 0x10FFFF, or bytes of a code page that form no character ("Error
  /// in character encoding."). Its row and column count the decoded text as the parser
  /// counts it.
  KELP_ERROR_ENCODING = 18,
  /// A load would take in more bytes than the document's load limit allows ("Error
  /// document exceeds the load limit."); no position. See SetLoadLimit().
  KELP_ERROR_LOAD_LIMIT = 19,
  KELP_ERROR_STRING_COUNT = 20
};

/// The character encoding of a document's file: what a load found and what SaveFile and
/// SaveFileGZ write. The file loads, the gzip loads and stream input into a document
/// recognise UTF-16 and UTF-32 by their byte-order mark (whatever KelpEncoding they are
/// given), UTF-16 without a mark by its first '<' (bytes 3C 00 or 00 3C, after white
/// space), and UTF-32 without a mark likewise; such a text is decoded to UTF-8 and
/// parsed as UTF-8, whatever its declaration says. A file loaded with
/// KELP_ENCODING_UNKNOWN, or a stream read into a document, whose declaration names a code page of
/// several bytes a character whose bytes can look like markup (Shift_JIS, Big5, GBK, GB18030) is
/// decoded to UTF-8 the same way, through the C library's iconv; single-byte code pages keep their
/// bytes as they are (KELP_FILE_UTF8 here). The tree always holds UTF-8 then; Print, the output
/// operators, KelpPrinter and the writer callback write UTF-8 and leave the declaration as it is
/// stored.
enum KelpFileEncoding {
  KELP_FILE_UTF8 = 0,      ///< UTF-8, or the bytes as read
  KELP_FILE_UTF16LE = 1,   ///< UTF-16, little-endian
  KELP_FILE_UTF16BE = 2,   ///< UTF-16, big-endian
  KELP_FILE_UTF32LE = 3,   ///< UTF-32, little-endian
  KELP_FILE_UTF32BE = 4,   ///< UTF-32, big-endian
  KELP_FILE_CODE_PAGE = 5  ///< the code page FileCodePage() names
};

/// Results of the attribute value queries.
enum {
  KELP_SUCCESS = 0,       ///< converted; the output was written
  KELP_NO_ATTRIBUTE = 1,  ///< no attribute of that name
  KELP_WRONG_TYPE = 2     ///< the value does not begin with a number; output untouched
};

/// A position in parsed text, both fields counted from 0; -1 and -1 mean "no position".
struct KelpCursor {
  KelpCursor() { Clear(); }
  /// Sets both fields to -1: no position.
  void Clear() { row = col = -1; }

  /// Line and column, counted from 0; columns count characters and tab stops.
  ///@{
  int row;
  int col;
  ///@}
};

/// The root of every object of the document model: where the parser found it, and an
/// opaque pointer for the caller that the library never reads through or frees.
class KELP_API KelpBase {
  friend class KelpNode;
  friend class KelpElement;
  friend class KelpDocument;
  friend class kelp::ReaderCore;

 public:
  KelpBase() : userData(nullptr) {}
  virtual ~KelpBase() {}

  /// Writes this object as indented XML to `cfile` at nesting level `depth`: an element
  /// whose children are all markup puts each on a line of its own, four spaces deeper.
  /// An element that holds text (plain or CDATA, blank or not), or is in the scope of
  /// xml:space="preserve", is written inline: nothing is added anywhere inside it, so
  /// the words of mixed content and preserved white space come back as they were.
  /// REQUIRES: cfile is not null.
  virtual void Print(FILE* cfile, int depth) const = 0;
  /// The same bytes into a zlib gzFile opened for writing, passed untyped.
  virtual void PrintGZ(void* gzHandle, int depth) const = 0;
  /// Internal: reads this object from the NUL-terminated text at `p`, as the document
  /// parse does for each node it meets; hosts parse through KelpDocument::Parse. Returns
  /// the position after the object, or null on failure (recorded on the owning
  /// document, if any). `data` is the library's own location tracker: hosts pass null.
  virtual const char* Parse(const char* p, KelpParsingData* data = nullptr,
                            KelpEncoding encoding = KELP_ENCODING_UNKNOWN) = 0;

  /// Row and column (from 1) where the parser found this object; 0 when not parsed.
  ///@{
  int Row() const { return location.row + 1; }
  int Column() const { return location.col + 1; }
  ///@}

  /// An opaque pointer for the caller: copied by Clone, never read through or freed.
  ///@{
  void SetUserData(void* user) { userData = user; }
  void* GetUserData() { return userData; }
  const void* GetUserData() const { return userData; }
  ///@}

  /// Nodes and attributes live in the library's own small-object memory, which is
  /// faster than the C heap for the many small objects of a tree and may be freed on
  /// any thread. Create them with `new` (any form) and let the library or `delete`
  /// destroy them as usual; a host never needs these operators by name. Arrays use
  /// the global heap.
  ///@{
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete(void*, void*) noexcept {}
  static void* operator new[](std::size_t size) { return ::operator new[](size); }
  static void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new[](size, tag);
  }
  static void* operator new[](std::size_t, void* place) noexcept { return place; }
  static void operator delete[](void* block) noexcept { ::operator delete[](block); }
  static void operator delete[](void* block, const std::nothrow_t& tag) noexcept {
    ::operator delete[](block, tag);
  }
  static void operator delete[](void*, void*) noexcept {}
  ///@}

 protected:
  /// `text`, or "" for null: what the constructors store for a null name or value.
  static const char* OrEmpty(const char* text) { return text ? text : ""; }

  /// Where the parser found this object (from 0), and the caller's pointer.
  ///@{
  KelpCursor location;
  void* userData;
  ///@}

 private:
  KelpBase(const KelpBase&);             ///< not copyable
  void operator=(const KelpBase& base);  ///< not assignable
};

/// A node of the tree: a kind, a value and an owned, ordered list of children.
class KELP_API KelpNode : public KelpBase {
  friend class KelpDocument;
  friend class KelpElement;
  friend class kelp::ReaderCore;
  friend KELP_API std::istream& operator>>(std::istream& in, KelpNode& base);

 public:
  /// The kinds of node; Type() returns one.
  enum NodeType { DOCUMENT = 0, ELEMENT = 1, COMMENT = 2, UNKNOWN = 3, TEXT = 4, DECLARATION = 5 };

  /// Destroys every child (and so the whole subtree). A linked node is destroyed only
  /// through its parent (RemoveChild, ReplaceChild, Clear) or with an ancestor.
  ~KelpNode() override;

  /// The value: a document's name, an element's tag name, a comment's body, unknown
  /// markup's text, a text node's character data; empty for a declaration.
  const char* Value() const { return value.c_str(); }
  /// The value as a string (the same bytes, including any embedded NUL).
  const KELP_STRING& ValueStr() const { return value; }
  /// Replaces the value.
  ///@{
  void SetValue(const char* v) {
    if (v) value = v;
  }
  void SetValue(const KELP_STRING& v) { value = v; }
  ///@}

  /// Destroys every child, first to last.
  void Clear();

  /// The node this one is linked under, or null.
  ///@{
  KelpNode* Parent() { return parent; }
  const KelpNode* Parent() const { return parent; }
  ///@}

  /// The first child, or null.
  ///@{
  const KelpNode* FirstChild() const { return firstChild; }
  KelpNode* FirstChild() { return firstChild; }
  ///@}
  /// The first child whose value equals `value` (case-sensitive), or null.
  ///@{
  const KelpNode* FirstChild(const char* value) const;
  KelpNode* FirstChild(const char* v) {
    return const_cast<KelpNode*>(static_cast<const KelpNode*>(this)->FirstChild(v));
  }
  ///@}

  /// The last child, or null.
  ///@{
  const KelpNode* LastChild() const { return lastChild; }
  KelpNode* LastChild() { return lastChild; }
  ///@}
  /// The last child whose value equals `value`, or null.
  ///@{
  const KelpNode* LastChild(const char* value) const;
  KelpNode* LastChild(const char* v) {
    return const_cast<KelpNode*>(static_cast<const KelpNode*>(this)->LastChild(v));
  }
  ///@}

  /// Walks the children: FirstChild() for null, else the sibling after `previous`.
  /// REQUIRES: previous is null or a child of this node.
  ///@{
  const KelpNode* IterateChildren(const KelpNode* previous) const;
  KelpNode* IterateChildren(const KelpNode* previous) {
    return const_cast<KelpNode*>(static_cast<const KelpNode*>(this)->IterateChildren(previous));
  }
  ///@}
  /// The same over the children whose value equals `value`.
  ///@{
  const KelpNode* IterateChildren(const char* value, const KelpNode* previous) const;
  KelpNode* IterateChildren(const char* v, const KelpNode* previous) {
    return const_cast<KelpNode*>(static_cast<const KelpNode*>(this)->IterateChildren(v, previous));
  }
  ///@}

  /// Appends `addThis` itself and takes ownership of it; a node that has a parent (this
  /// node too) is first taken out of that parent's children. Returns it, or null: when
  /// it is null; when it is this node or one of its ancestors (nothing changes, nothing
  /// is recorded: that link would make a cycle); when it is a document (which is then
  /// destroyed, and KELP_ERROR_DOCUMENT_NOT_AT_ROOT recorded).
  /// REQUIRES: addThis is a heap node and no document; builds with assertions stop at a
  /// document.
  KelpNode* LinkEndChild(KelpNode* addThis);
  /// Appends a copy of `addThis`. Returns the copy, or null.
  KelpNode* InsertEndChild(const KelpNode& addThis);
  /// Inserts a copy of `addThis` before (after) the child `beforeThis` (`afterThis`).
  /// Returns the copy, or null when the position is not a child of this node.
  ///@{
  KelpNode* InsertBeforeChild(KelpNode* beforeThis, const KelpNode& addThis);
  KelpNode* InsertAfterChild(KelpNode* afterThis, const KelpNode& addThis);
  ///@}
  /// Puts a copy of `withThis` in the place of `replaceThis` and destroys `replaceThis`.
  /// Returns the copy, or null when `replaceThis` is not a child of this node.
  KelpNode* ReplaceChild(KelpNode* replaceThis, const KelpNode& withThis);
  /// Unlinks and destroys `removeThis`. False, and nothing changes, when it is null or
  /// not a child of this node; the latter is a caller's error that builds with
  /// assertions stop at.
  bool RemoveChild(KelpNode* removeThis);

  /// The sibling before this node, or null.
  ///@{
  const KelpNode* PreviousSibling() const { return prev; }
  KelpNode* PreviousSibling() { return prev; }
  ///@}
  /// The nearest earlier sibling whose value equals `value`, or null.
  ///@{
  const KelpNode* PreviousSibling(const char* value) const;
  KelpNode* PreviousSibling(const char* v) {
    return const_cast<KelpNode*>(static_cast<const KelpNode*>(this)->PreviousSibling(v));
  }
  ///@}

  /// The sibling after this node, or null.
  ///@{
  const KelpNode* NextSibling() const { return next; }
  KelpNode* NextSibling() { return next; }
  ///@}
  /// The nearest later sibling whose value equals `value`, or null.
  ///@{
  const KelpNode* NextSibling(const char* value) const;
  KelpNode* NextSibling(const char* v) {
    return const_cast<KelpNode*>(static_cast<const KelpNode*>(this)->NextSibling(v));
  }
  ///@}

  /// The nearest later sibling that is an element (with the given value), or null.
  ///@{
  const KelpElement* NextSiblingElement() const;
  KelpElement* NextSiblingElement() {
    return const_cast<KelpElement*>(static_cast<const KelpNode*>(this)->NextSiblingElement());
  }
  const KelpElement* NextSiblingElement(const char* value) const;
  KelpElement* NextSiblingElement(const char* v) {
    return const_cast<KelpElement*>(static_cast<const KelpNode*>(this)->NextSiblingElement(v));
  }
  ///@}

  /// The first child that is an element (with the given value), or null.
  ///@{
  const KelpElement* FirstChildElement() const;
  KelpElement* FirstChildElement() {
    return const_cast<KelpElement*>(static_cast<const KelpNode*>(this)->FirstChildElement());
  }
  const KelpElement* FirstChildElement(const char* value) const;
  KelpElement* FirstChildElement(const char* v) {
    return const_cast<KelpElement*>(static_cast<const KelpNode*>(this)->FirstChildElement(v));
  }
  ///@}

  /// The kind: one of NodeType.
  int Type() const { return type; }

  /// The document this node belongs to (this node itself when it is one), or null.
  ///@{
  const KelpDocument* GetDocument() const;
  KelpDocument* GetDocument() {
    return const_cast<KelpDocument*>(static_cast<const KelpNode*>(this)->GetDocument());
  }
  ///@}

  /// True when the node has no children.
  bool NoChildren() const { return !firstChild; }

  // ---- namespaces and path queries (KelpNode) ----------------------------------------

  /// The first child element (the nearest later sibling element) whose namespace URI is
  /// `uri` and whose local name is `localName`, or null. A null or empty `uri` asks for
  /// an element in no namespace. Allocates nothing.
  ///@{
  const KelpElement* FirstChildElementNS(const char* uri, const char* localName) const;
  KelpElement* FirstChildElementNS(const char* uri, const char* localName) {
    return const_cast<KelpElement*>(
        static_cast<const KelpNode*>(this)->FirstChildElementNS(uri, localName));
  }
  const KelpElement* NextSiblingElementNS(const char* uri, const char* localName) const;
  KelpElement* NextSiblingElementNS(const char* uri, const char* localName) {
    return const_cast<KelpElement*>(
        static_cast<const KelpNode*>(this)->NextSiblingElementNS(uri, localName));
  }
  ///@}

  /// Every node `path` selects with this node as the context, in document order and
  /// each once, into *matches (which is replaced). False, with *matches empty, when the
  /// path did not compile, when `matches` is null or when memory runs out.
  bool SelectNodes(const KelpPath& path, std::vector<KelpMatch>* matches) const;
  /// The first node `path` selects in document order; a match of two nulls when it
  /// selects nothing, did not compile or memory ran out.
  KelpMatch SelectNode(const KelpPath& path) const;
  /// count(path): the number of nodes `path` selects into *count. False, with *count 0,
  /// when the path did not compile, `count` is null or memory ran out.
  bool CountNodes(const KelpPath& path, size_t* count) const;

  // ---- end of namespaces and path queries (KelpNode) ---------------------------------

  /// The node as its own kind, or null when it is another kind.
  ///@{
  virtual KelpDocument* ToDocument() { return nullptr; }
  virtual const KelpDocument* ToDocument() const { return nullptr; }
  virtual KelpElement* ToElement() { return nullptr; }
  virtual const KelpElement* ToElement() const { return nullptr; }
  virtual KelpComment* ToComment() { return nullptr; }
  virtual const KelpComment* ToComment() const { return nullptr; }
  virtual KelpUnknown* ToUnknown() { return nullptr; }
  virtual const KelpUnknown* ToUnknown() const { return nullptr; }
  virtual KelpText* ToText() { return nullptr; }
  virtual const KelpText* ToText() const { return nullptr; }
  virtual KelpDeclaration* ToDeclaration() { return nullptr; }
  virtual const KelpDeclaration* ToDeclaration() const { return nullptr; }
  ///@}

  /// A new, unlinked deep copy of this node that the caller owns, or null when memory
  /// runs out. Its location is unset; its user data pointer is copied.
  virtual KelpNode* Clone() const = 0;

  /// Walks this node's subtree in document order, calling the visitor's hooks. Returns
  /// the result of the last hook called for this node (its VisitExit for a document or
  /// an element). A null visitor visits nothing and gives false.
  virtual bool Accept(KelpVisitor* visitor) const = 0;

  /// Writes this node and its subtree through `writer`, in the layout the writer is set
  /// to (by default Print's at depth 0: the bytes Print(file, 0) writes). True when the
  /// writer took every byte; false once its Put returned false, after which Put is not
  /// called again.
  bool Write(KelpWriter& writer) const;

 protected:
  /// An unlinked node of the given kind, without value or children.
  explicit KelpNode(NodeType type);

  /// Copies the whole value (an embedded NUL too) and the user data pointer, nothing
  /// else. Each kind below has a CopyTo of its own that calls this one and then copies
  /// that kind's own data; its copy constructor, assignment and Clone are built on it.
  void CopyTo(KelpNode* target) const {
    target->value = value;
    target->userData = userData;
  }

  /// Reads this node's text form from a stream into `tag` (see operator>>).
  virtual void StreamIn(std::istream* in, KELP_STRING* tag) = 0;

  /// Creates, unparsed and unlinked, the node that the markup at `start` begins; null
  /// when `start` is not at markup or memory ran out.
  KELP_LOCAL KelpNode* Identify(const char* start, KelpEncoding encoding);

  /// The tree links, kept by the child operations, and the value.
  ///@{
  KelpNode* parent;
  int type;  ///< a NodeType
  KelpNode* firstChild;
  KelpNode* lastChild;
  KELP_STRING value;
  KelpNode* prev;
  KelpNode* next;
  ///@}

 private:
  /// The first node from `node` on, following `step`, whose value equals `value`; null
  /// when there is none or `value` is null.
  static const KelpNode* Match(const KelpNode* node, KelpNode* KelpNode::*step, const char* value);

  /// The child-list splices: `node` goes in right after `afterThis` (first when it is
  /// null) or right before the child `beforeThis`; Unlink takes `child` out and clears
  /// its links.
  ///@{
  KELP_LOCAL void LinkAfter(KelpNode* node, KelpNode* afterThis);
  KELP_LOCAL void LinkBefore(KelpNode* node, KelpNode* beforeThis);
  KELP_LOCAL void Unlink(KelpNode* child);
  ///@}

  KelpNode(const KelpNode&);             ///< not copyable
  void operator=(const KelpNode& base);  ///< not assignable
};

/// One name/value pair of an element. Belongs to at most one KelpAttributeSet.
class KELP_API KelpAttribute : public KelpBase {
  friend class KelpAttributeSet;
  friend class KelpElement;
  friend class kelp::ReaderCore;

 public:
  /// An attribute that belongs to no element until an element or set adds it.
  KelpAttribute() : KelpBase(), document(nullptr), prev(nullptr), next(nullptr) {}
  ///@{
  KelpAttribute(const char* _name, const char* _value)
      : document(nullptr),
        name(OrEmpty(_name)),
        value(OrEmpty(_value)),
        prev(nullptr),
        next(nullptr) {}
  KelpAttribute(const KELP_STRING& _name, const KELP_STRING& _value)
      : document(nullptr), name(_name), value(_value), prev(nullptr), next(nullptr) {}
  ///@}
  ~KelpAttribute() override {}

  // ---- namespaces (KelpAttribute) -----------------------------------------------------

  /// The namespace URI of the attribute's prefix, resolved from the xmlns attributes in
  /// scope at its element; null for an unprefixed name (the default namespace does not
  /// apply to attributes), an undeclared prefix or an attribute that belongs to no
  /// element. The prefix "xml" is always http://www.w3.org/XML/1998/namespace; the
  /// declarations themselves (xmlns, xmlns:p) are in http://www.w3.org/2000/xmlns/.
  /// Points into the declaration's value; allocates nothing.
  const char* NamespaceURI() const;
  /// The name after its prefix ("b" of "a:b"), or the whole name when it has none.
  /// Points into the name.
  const char* LocalName() const;
  /// The prefix ("a" of "a:b"), or "" when the name has none (or memory runs out).
  KELP_STRING Prefix() const;

  // ---- end of namespaces (KelpAttribute) ---------------------------------------------

  /// The name and the value as stored, entities decoded.
  ///@{
  const char* Name() const { return name.c_str(); }
  const KELP_STRING& NameString() const { return name; }
  const char* Value() const { return value.c_str(); }
  const KELP_STRING& ValueStr() const { return value; }
  ///@}

  /// The value read as an int (atoi) or a double (atof); 0 when it is not a number.
  /// Numbers are always read as in the C locale; an int out of range saturates.
  ///@{
  int IntValue() const;
  double DoubleValue() const;
  ///@}

  /// Reads the value as an int or a double into *out. KELP_SUCCESS, or KELP_WRONG_TYPE
  /// (out untouched) when the value does not begin with such a number; an int out of
  /// range is KELP_WRONG_TYPE, and so is a null `out`.
  ///@{
  int QueryIntValue(int* out) const;
  int QueryDoubleValue(double* out) const;
  ///@}
  /// The same for a bool (true for "true", "yes", "on" or "1", false for "false", "no",
  /// "off" or "0", the words in any ASCII case and with no white space around them;
  /// anything else is KELP_WRONG_TYPE), an unsigned int (no minus sign: "-1" is
  /// KELP_WRONG_TYPE) and a 64-bit int.
  ///@{
  int QueryBoolValue(bool* out) const;
  int QueryUnsignedValue(unsigned* out) const;
  int QueryInt64Value(int64_t* out) const;
  ///@}

  /// Replaces the value.
  ///@{
  void SetValue(const char* v) {
    if (v) value = v;
  }
  void SetValue(const KELP_STRING& v) { value = v; }
  ///@}
  /// Stores the number as decimal text ("%d", or "%f": six digits after the point),
  /// formatted as in the C locale.
  ///@{
  void SetIntValue(int v);
  void SetDoubleValue(double v);
  ///@}

  /// The document that receives errors found while this attribute parses; not owned.
  void SetDocument(KelpDocument* doc) { document = doc; }

  /// The following (preceding) attribute of the set, or null at the end or when this
  /// attribute belongs to no set.
  ///@{
  const KelpAttribute* Next() const;
  KelpAttribute* Next() {
    return const_cast<KelpAttribute*>(static_cast<const KelpAttribute*>(this)->Next());
  }
  const KelpAttribute* Previous() const;
  KelpAttribute* Previous() {
    return const_cast<KelpAttribute*>(static_cast<const KelpAttribute*>(this)->Previous());
  }
  ///@}

  /// Attributes compare by name alone.
  ///@{
  bool operator==(const KelpAttribute& rhs) const { return rhs.name == name; }
  bool operator<(const KelpAttribute& rhs) const { return name < rhs.name; }
  bool operator>(const KelpAttribute& rhs) const { return name > rhs.name; }
  ///@}

  const char* Parse(const char* p, KelpParsingData* data = nullptr,
                    KelpEncoding encoding = KELP_ENCODING_UNKNOWN) override;

  /// Writes name="value" (apostrophes when the value holds a double quote), escaped, to
  /// `cfile`.
  void Print(FILE* cfile, int depth) const override { Print(cfile, depth, nullptr); }
  /// Writes the same bytes into a zlib gzFile, passed untyped.
  void PrintGZ(void* gzHandle, int depth) const override { PrintGZ(gzHandle, depth, nullptr); }
  /// Writes name="value" to `cfile` and/or appends it to `out`, whichever is not null.
  void Print(FILE* cfile, int depth, KELP_STRING* out) const;
  /// Writes name="value" into a gzFile and/or appends it to `out`, whichever is not null.
  void PrintGZ(void* gzHandle, int depth, KELP_STRING* out) const;

 private:
  KelpAttribute(const KelpAttribute&);  ///< not copyable
  void operator=(const KelpAttribute& base);

  KelpDocument* document;
  KELP_STRING name;
  KELP_STRING value;
  KelpAttribute* prev;
  KelpAttribute* next;
};

/// The attributes of one element: a circular list in the order they were added, headed
/// by a sentinel. The set never deletes an attribute; its element does.
class KELP_API KelpAttributeSet {
  friend class KelpElement;       // marks the sentinel with its element (namespaces)
  friend class kelp::ReaderCore;  // walks the list without the checks of Next

 public:
  KelpAttributeSet();
  /// REQUIRES: the set is empty.
  ~KelpAttributeSet();

  /// Appends. REQUIRES: no attribute of that name is in the set; addMe is in no set.
  void Add(KelpAttribute* addMe);
  /// Unlinks without deleting. REQUIRES: the attribute is in this set.
  void Remove(KelpAttribute* removeMe);

  /// The first (last) attribute in the order added, or null when the set is empty.
  ///@{
  const KelpAttribute* First() const {
    return (sentinel.next == &sentinel) ? nullptr : sentinel.next;
  }
  KelpAttribute* First() { return (sentinel.next == &sentinel) ? nullptr : sentinel.next; }
  const KelpAttribute* Last() const {
    return (sentinel.prev == &sentinel) ? nullptr : sentinel.prev;
  }
  KelpAttribute* Last() { return (sentinel.prev == &sentinel) ? nullptr : sentinel.prev; }
  ///@}

  /// The attribute with that name (exact, case-sensitive), or null.
  ///@{
  const KelpAttribute* Find(const char* name) const;
  const KelpAttribute* Find(const KELP_STRING& name) const;
  KelpAttribute* Find(const char* name) {
    return const_cast<KelpAttribute*>(static_cast<const KelpAttributeSet*>(this)->Find(name));
  }
  KelpAttribute* Find(const KELP_STRING& name) {
    return const_cast<KelpAttribute*>(static_cast<const KelpAttributeSet*>(this)->Find(name));
  }
  ///@}

 private:
  KelpAttributeSet(const KelpAttributeSet&);  ///< not copyable
  void operator=(const KelpAttributeSet&);

  KelpAttribute sentinel;
};

/// A tag: its value is the tag name; it carries attributes and children.
class KELP_API KelpElement : public KelpNode {
 public:
  /// A new, unlinked element named `in_value`. The copy constructor copies the name,
  /// the attributes and the user data pointer and clones the children.
  ///@{
  KelpElement(const char* in_value);         // NOLINT(google-explicit-constructor)
  KelpElement(const KELP_STRING& in_value);  // NOLINT(google-explicit-constructor)
  KelpElement(const KelpElement& copy);
  ///@}
  /// Deletes this element's children and attributes, then copies those of `base`.
  void operator=(const KelpElement& base);
  ~KelpElement() override;

  /// The value of the named attribute, or null when there is none.
  const char* Attribute(const char* name) const;
  /// As above; also writes atoi (atof) of the value to *i (*d) when the pointer is not
  /// null, 0 when there is no such attribute.
  ///@{
  const char* Attribute(const char* name, int* i) const;
  const char* Attribute(const char* name, double* d) const;
  void Attribute(const KELP_STRING& name, int* i) const;
  void Attribute(const KELP_STRING& name, double* d) const;
  ///@}

  /// KELP_SUCCESS and *out written; KELP_WRONG_TYPE (not a number) or KELP_NO_ATTRIBUTE
  /// with *out untouched; KELP_WRONG_TYPE too when `out` is null.
  ///@{
  int QueryIntAttribute(const char* name, int* out) const;
  int QueryIntAttribute(const KELP_STRING& name, int* out) const;
  int QueryDoubleAttribute(const char* name, double* out) const;
  int QueryDoubleAttribute(const KELP_STRING& name, double* out) const;
  ///@}
  /// The same, read as KelpAttribute::QueryBoolValue, QueryUnsignedValue and
  /// QueryInt64Value read.
  ///@{
  int QueryBoolAttribute(const char* name, bool* out) const;
  int QueryBoolAttribute(const KELP_STRING& name, bool* out) const;
  int QueryUnsignedAttribute(const char* name, unsigned* out) const;
  int QueryUnsignedAttribute(const KELP_STRING& name, unsigned* out) const;
  int QueryInt64Attribute(const char* name, int64_t* out) const;
  int QueryInt64Attribute(const KELP_STRING& name, int64_t* out) const;
  ///@}

  /// The named attribute's value as its query of that type reads it, or `fallback` when
  /// that query does not give KELP_SUCCESS.
  ///@{
  int IntAttribute(const char* name, int fallback) const;
  int IntAttribute(const KELP_STRING& name, int fallback) const;
  double DoubleAttribute(const char* name, double fallback) const;
  double DoubleAttribute(const KELP_STRING& name, double fallback) const;
  bool BoolAttribute(const char* name, bool fallback) const;
  bool BoolAttribute(const KELP_STRING& name, bool fallback) const;
  ///@}

  /// Sets the named attribute, adding it at the end when it does not exist. When memory
  /// runs out nothing is added and the document records KELP_ERROR_OUT_OF_MEMORY.
  ///@{
  void SetAttribute(const char* name, const char* value);
  void SetAttribute(const KELP_STRING& name, const KELP_STRING& value);
  ///@}
  /// The same with a number's text: an integer in decimal, a floating number in the
  /// shortest form that reads back as the same number ("9.5", "0.1", "1e+300"). There is
  /// a form for every integer and floating type, so no value is stored as another
  /// number; a bool stores "1" or "0", a char its code.
  ///@{
  void SetAttribute(const char* name, int value);
  void SetAttribute(const char* name, unsigned value);
  void SetAttribute(const char* name, long value);
  void SetAttribute(const char* name, unsigned long value);
  void SetAttribute(const char* name, long long value);
  void SetAttribute(const char* name, unsigned long long value);
  void SetAttribute(const char* name, float value);
  void SetAttribute(const char* name, double value);
  void SetAttribute(const char* name, long double value);
  void SetAttribute(const KELP_STRING& name, int value);
  void SetAttribute(const KELP_STRING& name, unsigned value);
  void SetAttribute(const KELP_STRING& name, long value);
  void SetAttribute(const KELP_STRING& name, unsigned long value);
  void SetAttribute(const KELP_STRING& name, long long value);
  void SetAttribute(const KELP_STRING& name, unsigned long long value);
  void SetAttribute(const KELP_STRING& name, float value);
  void SetAttribute(const KELP_STRING& name, double value);
  void SetAttribute(const KELP_STRING& name, long double value);
  ///@}
  /// The number in fixed notation with six digits after the point ("%f": "0.500000").
  void SetDoubleAttribute(const char* name, double value);

  /// Removes and deletes the named attribute; nothing happens when there is none.
  ///@{
  void RemoveAttribute(const char* name);
  void RemoveAttribute(const KELP_STRING& name) { RemoveAttribute(name.c_str()); }
  ///@}

  /// The first and last attribute (walk with Next and Previous), or null.
  ///@{
  const KelpAttribute* FirstAttribute() const { return attributeSet.First(); }
  KelpAttribute* FirstAttribute() { return attributeSet.First(); }
  const KelpAttribute* LastAttribute() const { return attributeSet.Last(); }
  KelpAttribute* LastAttribute() { return attributeSet.Last(); }
  ///@}

  /// The value of the first child when it is a text node (plain or CDATA), else "".
  /// Never null. Condensed text keeps one space where it meets a sibling, so for
  /// «<p>Hello <b>world</b></p>» this is «Hello ».
  const char* GetText() const;

  // ---- namespaces (KelpElement) -------------------------------------------------------

  /// The namespace URI of the element's name, resolved from the xmlns attributes of the
  /// element and its ancestors: the prefix's declaration, or for an unprefixed name the
  /// default namespace. Null when the name is in no namespace (no default, xmlns="")
  /// or its prefix is undeclared. The prefix "xml" is always
  /// http://www.w3.org/XML/1998/namespace. Points into the declaration's value;
  /// allocates nothing.
  const char* NamespaceURI() const;
  /// The name after its prefix ("b" of "a:b"), or the whole name when it has none.
  /// Points into the name.
  const char* LocalName() const;
  /// The prefix ("a" of "a:b"), or "" when the name has none (or memory runs out).
  KELP_STRING Prefix() const;
  /// The attribute (its value) whose namespace URI is `uri` and whose local name is
  /// `localName`, or null. A null or empty `uri` asks for an unprefixed attribute.
  /// Allocates nothing.
  ///@{
  const KelpAttribute* FindAttributeNS(const char* uri, const char* localName) const;
  KelpAttribute* FindAttributeNS(const char* uri, const char* localName) {
    return const_cast<KelpAttribute*>(
        static_cast<const KelpElement*>(this)->FindAttributeNS(uri, localName));
  }
  const char* AttributeNS(const char* uri, const char* localName) const;
  ///@}

  // ---- end of namespaces (KelpElement) -----------------------------------------------

  KelpNode* Clone() const override;
  void Print(FILE* cfile, int depth) const override;
  void PrintGZ(void* gzHandle, int depth) const override;
  const char* Parse(const char* p, KelpParsingData* data = nullptr,
                    KelpEncoding encoding = KELP_ENCODING_UNKNOWN) override;

  const KelpElement* ToElement() const override { return this; }
  KelpElement* ToElement() override { return this; }

  bool Accept(KelpVisitor* visitor) const override;

 protected:
  void CopyTo(KelpElement* target) const;
  /// Destroys the children and the attributes.
  void ClearContents();

  void StreamIn(std::istream* in, KELP_STRING* tag) override;

 private:
  friend class KelpNode;
  friend class KelpDocument;
  friend class kelp::ReaderCore;

  /// Reads the start tag of this element, at nesting depth `depth`: its name and its
  /// attributes. Returns the position after its "/>" or '>', or null; *tag (0 before the
  /// call) then tells whether content follows and what an xml:space attribute asks for.
  /// Errors go to `doc`. REQUIRES: p is neither white space nor the end.
  /// A reader that reads one start tag after another gives its `pool`: the attributes
  /// come from it and go back to it, not to the heap.
  KELP_LOCAL const char* ParseStartTag(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                       int depth, KelpDocument* doc, unsigned* tag,
                                       kelp::AttributePool* pool = nullptr);
  /// Reads the content after the start tag, and that of every element opened in it, up
  /// to and past this element's end tag; returns the position after it, or null.
  /// `preserve`: the content is in the scope of xml:space="preserve".
  KELP_LOCAL const char* ReadContent(const char* in, KelpParsingData* data, KelpEncoding encoding,
                                     int depth, KelpDocument* doc, bool preserve);

  KelpAttributeSet attributeSet;

  friend bool kelp::CopyAttributes(const KelpElement& from, KelpElement* to);

  /// Marks the attribute set's sentinel with this element, so that an attribute finds
  /// the element whose xmlns declarations are in scope for it.
  void MarkAttributeOwner() {
    attributeSet.sentinel.location.row = kOwnerMark;
    attributeSet.sentinel.userData = this;
  }
  static const int kOwnerMark = -2;
  friend class KelpAttribute;
};

/// A comment: its value is the text between "<!--" and "-->".
class KELP_API KelpComment : public KelpNode {
 public:
  /// An empty comment, one with the given body, or a copy.
  ///@{
  KelpComment() : KelpNode(KelpNode::COMMENT) {}
  explicit KelpComment(const char* body) : KelpNode(KelpNode::COMMENT) { SetValue(body); }
  KelpComment(const KelpComment& copy);
  void operator=(const KelpComment& base);
  ///@}
  ~KelpComment() override {}

  KelpNode* Clone() const override;
  void Print(FILE* cfile, int depth) const override;
  void PrintGZ(void* gzHandle, int depth) const override;
  const char* Parse(const char* p, KelpParsingData* data = nullptr,
                    KelpEncoding encoding = KELP_ENCODING_UNKNOWN) override;

  const KelpComment* ToComment() const override { return this; }
  KelpComment* ToComment() override { return this; }

  bool Accept(KelpVisitor* visitor) const override;

 protected:
  void CopyTo(KelpComment* target) const { KelpNode::CopyTo(target); }
  void StreamIn(std::istream* in, KELP_STRING* tag) override;
};

/// Character data, plain (escaped when printed) or a CDATA section (printed raw).
class KELP_API KelpText : public KelpNode {
  friend class KelpElement;

 public:
  /// Plain text holding `initValue`, or a copy of another text node.
  ///@{
  KelpText(const char* initValue);         // NOLINT(google-explicit-constructor)
  KelpText(const KELP_STRING& initValue);  // NOLINT(google-explicit-constructor)
  KelpText(const KelpText& copy) : KelpNode(KelpNode::TEXT), cdata(false) { copy.CopyTo(this); }
  void operator=(const KelpText& base);
  ///@}
  ~KelpText() override {}

  void Print(FILE* cfile, int depth) const override;
  void PrintGZ(void* gzHandle, int depth) const override;

  /// True when this text is a CDATA section.
  bool CDATA() const { return cdata; }
  /// Makes this text a CDATA section (true), printed raw, or plain text (false).
  void SetCDATA(bool _cdata) { cdata = _cdata; }

  const char* Parse(const char* p, KelpParsingData* data = nullptr,
                    KelpEncoding encoding = KELP_ENCODING_UNKNOWN) override;

  const KelpText* ToText() const override { return this; }
  KelpText* ToText() override { return this; }

  bool Accept(KelpVisitor* visitor) const override;

 protected:
  KelpNode* Clone() const override;
  void CopyTo(KelpText* target) const;

  /// True when the value is empty or all white space.
  KELP_LOCAL bool IsBlank() const;
  void StreamIn(std::istream* in, KELP_STRING* tag) override;

 private:
  bool cdata;
};

/// The XML declaration: <?xml version="1.0" encoding="UTF-8" standalone="yes"?>.
/// Its node value is empty; its data are the three strings.
class KELP_API KelpDeclaration : public KelpNode {
 public:
  /// An empty declaration, or one with the given version, encoding and standalone.
  KelpDeclaration() : KelpNode(KelpNode::DECLARATION) {}
  ///@{
  KelpDeclaration(const char* _version, const char* _encoding, const char* _standalone)
      : KelpNode(KelpNode::DECLARATION),
        version(OrEmpty(_version)),
        encoding(OrEmpty(_encoding)),
        standalone(OrEmpty(_standalone)) {}
  KelpDeclaration(const KELP_STRING& _version, const KELP_STRING& _encoding,
                  const KELP_STRING& _standalone)
      : KelpNode(KelpNode::DECLARATION),
        version(_version),
        encoding(_encoding),
        standalone(_standalone) {}
  KelpDeclaration(const KelpDeclaration& copy);
  void operator=(const KelpDeclaration& copy);
  ///@}
  ~KelpDeclaration() override {}

  /// The three values; empty when absent.
  ///@{
  const char* Version() const { return version.c_str(); }
  const char* Encoding() const { return encoding.c_str(); }
  const char* Standalone() const { return standalone.c_str(); }
  ///@}

  KelpNode* Clone() const override;
  void Print(FILE* cfile, int depth) const override { Print(cfile, depth, nullptr); }
  void PrintGZ(void* gzHandle, int depth) const override { PrintGZ(gzHandle, depth, nullptr); }
  const char* Parse(const char* p, KelpParsingData* data = nullptr,
                    KelpEncoding encoding = KELP_ENCODING_UNKNOWN) override;

  const KelpDeclaration* ToDeclaration() const override { return this; }
  KelpDeclaration* ToDeclaration() override { return this; }

  bool Accept(KelpVisitor* visitor) const override;

 protected:
  void CopyTo(KelpDeclaration* target) const;
  void StreamIn(std::istream* in, KELP_STRING* tag) override;

 public:
  /// Writes the declaration to `cfile` and/or appends it to `out` (either may be null).
  virtual void Print(FILE* cfile, int depth, KELP_STRING* out) const;
  /// Writes the declaration into a gzFile and/or appends it to `out` (either may be null).
  virtual void PrintGZ(void* gzHandle, int depth, KELP_STRING* out) const;

 private:
  KELP_STRING version;
  KELP_STRING encoding;
  KELP_STRING standalone;
};

/// Markup the library does not interpret (<!DOCTYPE ...>, <?php ...?>, ...), kept as the
/// raw text between '<' and '>' and written back unchanged.
class KELP_API KelpUnknown : public KelpNode {
 public:
  /// Empty unknown markup, or a copy.
  ///@{
  KelpUnknown() : KelpNode(KelpNode::UNKNOWN) {}
  KelpUnknown(const KelpUnknown& copy) : KelpNode(KelpNode::UNKNOWN) { copy.CopyTo(this); }
  void operator=(const KelpUnknown& copy);
  ///@}
  ~KelpUnknown() override {}

  KelpNode* Clone() const override;
  void Print(FILE* cfile, int depth) const override;
  void PrintGZ(void* gzHandle, int depth) const override;
  const char* Parse(const char* p, KelpParsingData* data = nullptr,
                    KelpEncoding encoding = KELP_ENCODING_UNKNOWN) override;

  const KelpUnknown* ToUnknown() const override { return this; }
  KelpUnknown* ToUnknown() override { return this; }

  bool Accept(KelpVisitor* visitor) const override;

 protected:
  void CopyTo(KelpUnknown* target) const { KelpNode::CopyTo(target); }
  void StreamIn(std::istream* in, KELP_STRING* tag) override;
};

/// The top of a tree: its children, its name (the default file name) and the error
/// state into which every node below it reports.
class KELP_API KelpDocument : public KelpNode {
  friend class kelp::ReaderCore;

 public:
  /// An empty document, optionally named; the name is the default file name.
  ///@{
  KelpDocument();
  KelpDocument(const char* documentName);         // NOLINT(google-explicit-constructor)
  KelpDocument(const KELP_STRING& documentName);  // NOLINT(google-explicit-constructor)
  ///@}
  /// Copies the name, user data, error flag and message, and clones of the children.
  KelpDocument(const KelpDocument& copy);
  /// Destroys this document's children, then copies as the copy constructor does.
  /// Assigning a document to itself changes nothing.
  void operator=(const KelpDocument& copy);
  ~KelpDocument() override;

  /// Loads the file named by the document's name, parsing it as Parse does. True on
  /// success; on failure the reason is in the error state (unless an earlier error is
  /// still recorded).
  bool LoadFile(KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// Stores `filename` as the document's name, then loads that file.
  bool LoadFile(const char* filename, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// Loads the whole of an open stream, from its first byte (or, for a stream that
  /// cannot seek, from where it stands to its end). Does not close it.
  bool LoadFile(FILE* file, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// Saves to the file named by the document's name. True when every byte was written;
  /// false, writing nothing, for a document without a name.
  ///
  /// Every save, plain or compressed, writes the document in the encoding its file was
  /// read in (FileEncoding(): UTF-16 after its byte-order mark, UTF-32 after one when the
  /// file had it, a code page as it was declared); Print and the output operators always
  /// write UTF-8.
  ///
  /// A save by name, plain or compressed, replaces the file: the document is written to
  /// a temporary file beside it (beside the file a symbolic link leads to), flushed to
  /// disk and renamed over it, keeping its permission bits, so a failed save leaves the
  /// previous file as it was. Hard links to the old file keep the old content. A target
  /// that is not a regular file (a device, a FIFO), or a file in a directory where no
  /// file may be created, is written in place.
  bool SaveFile() const;
  /// Saves to the file `filename`, replacing it as SaveFile() does; the document's name
  /// stays as it is. True when every byte was written.
  bool SaveFile(const char* filename) const;
  /// Saves to an open stream, which stays open; true when no write failed.
  bool SaveFile(FILE* file) const;

  /// Loads the gzip-compressed (or plain) file named by the document's name, as LoadFile
  /// does a plain one.
  bool LoadFileGZ(KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// Stores `filename` as the document's name, then loads that gzip-compressed (or
  /// plain) file.
  bool LoadFileGZ(const char* filename, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// Loads the rest of an open zlib gzFile, passed untyped, to its end. Does not close it.
  bool LoadFileGZ(void* gzHandle, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// Saves gzip-compressed to the document's name with ".gz" appended, replacing the file
  /// as SaveFile() does. True when every byte was written. A document without a name is
  /// not saved: false, and no file is written, as SaveFile() does.
  bool SaveFileGZ() const;
  /// Saves gzip-compressed to the file `filename`, which is used as given and replaced as
  /// SaveFile() does; the document's name stays as it is. True when every byte was written.
  bool SaveFileGZ(const char* filename) const;

  /// Parses the NUL-terminated text, appending its top-level nodes. Clears the error
  /// state first. Text before, between and after top-level nodes becomes text nodes of
  /// the document, trimmed at both ends, blank text dropped; text alone (no markup in the
  /// input, and no node in the document before) is no document: "Error document empty.",
  /// and nothing is added. Returns the end of the text, or null when the parse failed,
  /// and then always with an error recorded (see Error()): markup the end of the input
  /// cuts off fails at its '<' ("Error parsing Comment.", "... CDATA.", "...
  /// Declaration." or "... Unknown."), content cut off after white space at the end of
  /// the input ("Error reading Element value."), a repeated attribute at its second name
  /// ("Error reading Attributes."). What was read before a failure stays in the tree.
  /// `data` is internal to the library: hosts leave it out or pass null.
  const char* Parse(const char* p, KelpParsingData* data = nullptr,
                    KelpEncoding encoding = KELP_ENCODING_UNKNOWN) override;

  /// The first child element, or null.
  ///@{
  const KelpElement* RootElement() const { return FirstChildElement(); }
  KelpElement* RootElement() { return FirstChildElement(); }
  ///@}

  /// The error state: set by the first failure of a load or parse.
  ///@{
  bool Error() const { return error; }
  int ErrorId() const { return errorId; }
  const char* ErrorDesc() const { return errorDesc.c_str(); }
  ///@}
  /// Row and column (from 1) of the recorded error; 0 when it has no position.
  ///@{
  int ErrorRow() const { return errorLocation.row + 1; }
  int ErrorCol() const { return errorLocation.col + 1; }
  ///@}
  /// Forgets the recorded error; every document parse starts with this.
  void ClearError() {
    error = false;
    errorId = 0;
    errorDesc = "";
    errorLocation.row = errorLocation.col = 0;
  }

  /// Columns per tab stop when positions are counted (4 by default; below 1 turns
  /// position tracking off).
  ///@{
  void SetTabSize(int _tabsize) { tabsize = _tabsize; }
  int TabSize() const { return tabsize; }
  ///@}

  /// True when a parsed text began with a UTF-8 byte-order mark; saves then write one.
  bool UseBom() const { return useBom; }

  /// True when the last parse read the text in a single-byte code page: it was given
  /// KELP_ENCODING_LEGACY, or it was given KELP_ENCODING_UNKNOWN, the text began with no
  /// UTF-8 byte-order mark and its first declaration named an encoding other than UTF-8. Such a
  /// parse keeps a character reference it cannot store as a byte as its text («&#x2014;»), so the
  /// writers write a stored «&#x...;» back as a reference in this document only. False for a new
  /// document; copies carry it.
  bool LegacyEncoding() const { return legacyEncoding; }

  /// The character encoding of the document's file (see KelpFileEncoding): set by every
  /// load and stream read into the document, UTF-8 for a new document, carried by
  /// copies, left alone by Parse. SaveFile and SaveFileGZ write the tree in it: UTF-16
  /// always after its byte-order mark, UTF-32 and UTF-8 after one when the file had one
  /// (for UTF-8, UseBom() decides), a code page without one, a character it lacks as a
  /// hexadecimal reference. A save fails (false) on bytes that are not UTF-8.
  ///@{
  KelpFileEncoding FileEncoding() const { return fileEncoding; }
  /// Whether the loaded file began with the byte-order mark of its encoding.
  bool FileEncodingMark() const { return fileEncodingMark; }
  /// The code page's name as the declaration gave it, for KELP_FILE_CODE_PAGE; else "".
  const char* FileCodePage() const { return fileCodePage.c_str(); }
  /// Sets the encoding later saves write (the declaration is not changed; for
  /// KELP_FILE_CODE_PAGE, `codePage` names one that iconv knows). A null `codePage` is
  /// the empty name. False, and nothing changed, when memory runs out.
  bool SetFileEncoding(KelpFileEncoding encoding, bool mark, const char* codePage = nullptr);
  ///@}

  /// Whether later parses and loads of this document keep white space: every text keeps
  /// every byte, blank text between elements included, instead of being condensed. Off
  /// by default; copies of the document carry it. Condensed text has each run of white
  /// space made one space; a run at an edge of a text is dropped where the text meets
  /// its element's start or end tag and kept as one space where it meets a sibling node
  /// (element, comment, CDATA section, other markup), so «<p>Open the <b>menu</b> now</p>»
  /// keeps «Open the » and « now»; text that is all white space is dropped. Whatever this
  /// says, the content of an element with xml:space="preserve" keeps every byte, blank
  /// text included, down to an element with xml:space="default". The indented layouts
  /// write an element that holds any text inline, so such a document saves with its own
  /// white space wherever it has some.
  ///@{
  void SetKeepWhiteSpace(bool keep) { keepWhiteSpace = keep; }
  bool KeepWhiteSpace() const { return keepWhiteSpace; }
  ///@}

  /// The most bytes of text a later load into this document may take in: the size of a
  /// plain file, the text of a gzip file once inflated, what a stream read (operator>>)
  /// gathers. A load that would take more fails with KELP_ERROR_LOAD_LIMIT, having
  /// allocated no more than about the limit, and leaves the document without children.
  /// Parse() of a text the caller holds is not limited. 0, the default, means no limit;
  /// copies of the document carry it.
  ///@{
  void SetLoadLimit(size_t limit) { loadLimit = limit; }
  size_t LoadLimit() const { return loadLimit; }
  ///@}

  void Print(FILE* cfile, int depth = 0) const override;
  void PrintGZ(void* gzHandle, int depth = 0) const override;
  /// Prints to standard output.
  void Print() const { Print(stdout, 0); }

  /// Internal: the parser and the loads record their errors through this; hosts do not
  /// call it. Records an error unless one is recorded already; `pos` and `data` (both or
  /// neither) give its position. REQUIRES: 0 < err < KELP_ERROR_STRING_COUNT.
  void SetError(int err, const char* pos, KelpParsingData* data, KelpEncoding encoding);

  const KelpDocument* ToDocument() const override { return this; }
  KelpDocument* ToDocument() override { return this; }

  bool Accept(KelpVisitor* content) const override;

 protected:
  KelpNode* Clone() const override;
  void StreamIn(std::istream* in, KELP_STRING* tag) override;

 private:
  void CopyTo(KelpDocument* target) const;
  /// Stores the name a load by name is given; false (the error recorded) when memory
  /// runs out.
  KELP_LOCAL bool TakeName(const char* filename);
  /// Reads top-level text at `p` (neither white space nor '<') up to the next '<' and
  /// links it as a text node unless blank. Returns where it stopped, or null.
  KELP_LOCAL const char* ReadTopLevelText(const char* p, KelpParsingData* data,
                                          KelpEncoding encoding);

  bool error = false;
  int errorId = 0;
  KELP_STRING errorDesc;
  int tabsize = 4;
  KelpCursor errorLocation;
  bool useBom = false;
  bool keepWhiteSpace = false;
  size_t loadLimit = 0;
  KelpFileEncoding fileEncoding = KELP_FILE_UTF8;
  bool fileEncodingMark = false;
  bool legacyEncoding = false;
  KELP_STRING fileCodePage;
};

/// A pull reader: steps through one input event by event, in memory bounded by the
/// nesting depth and the longest token (a start tag with its attributes, a text, a
/// comment, a CDATA section, other markup), never by the size of the input. It reads
/// as a load into a KelpDocument reads, with the same rules, rows, columns and errors,
/// so that each event is what a walk of the loaded tree would meet.
///
/// One input may hold several documents one after another: a document ends right after
/// its root element (END_DOCUMENT), and the next Read() starts the next one, whose
/// white space, comments and declaration before its root belong to it. Each document is
/// read as Parse() would read exactly its own bytes: rows and columns count from that
/// document's first byte, the byte-order mark and the first declaration settle its
/// encoding. A tail of the input that holds only white space is no document.
///
/// Errors end the reading: Read() returns false from then on and Error(), ErrorId(),
/// ErrorDesc(), ErrorRow(), ErrorCol() tell what and where, as on a document. Nothing
/// is thrown; memory that runs out is KELP_ERROR_OUT_OF_MEMORY.
///
/// Strings and attributes returned point into the reader and are valid until the next
/// Read(), Skip(), ReadElement(), Open or Close.
class KELP_API KelpReader {
 public:
  /// What the reader stands on after Read().
  enum EventType {
    NONE,           ///< before the first Read(), after the end or an error
    START_ELEMENT,  ///< a start tag: name, attributes; IsEmptyElement() for "<a/>"
    END_ELEMENT,    ///< at its "</", or at the "/>" of an empty element: every start has one
    TEXT,           ///< Value(), plain or CDATA (IsCDATA())
    COMMENT,        ///< Value() as KelpComment holds it
    DECLARATION,    ///< Version(), Encoding(), Standalone()
    UNKNOWN,        ///< Value() as KelpUnknown holds it (document type declarations too)
    END_DOCUMENT    ///< right after a document's root element; another document may follow
  };

  KelpReader();
  /// Closes the input.
  ~KelpReader();

  /// Settings for the inputs opened later.
  ///@{
  /// As KelpDocument::SetKeepWhiteSpace: every text keeps every byte, blank text
  /// between elements included.
  void SetKeepWhiteSpace(bool keep);
  bool KeepWhiteSpace() const;
  /// Columns per tab stop, as KelpDocument::SetTabSize (4 by default; below 1 turns
  /// positions off).
  void SetTabSize(int tabsize);
  int TabSize() const;
  /// The most bytes each read from the input asks for (64 KiB by default; 0 is taken
  /// as 1).
  void SetChunkSize(size_t bytes);
  size_t ChunkSize() const;
  ///@}

  /// Opening closes the input read before. False, with the error set
  /// (KELP_ERROR_OPENING_FILE, KELP_ERROR_OUT_OF_MEMORY), when the input cannot be
  /// started. A file, a C stream and a std::istream are read plain or inflated, as their
  /// first bytes tell; UTF-16 and UTF-32 are decoded as the loads decode them, and line
  /// ends are folded to LF. `encoding` is what Parse() is given.
  ///@{
  /// The file named `path`.
  bool OpenFile(const char* path, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// An open C stream, from where it stands; not closed.
  bool Open(FILE* file, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// A std::istream, from where it stands.
  bool Open(std::istream& in, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  /// `size` bytes at `data`, not copied as a whole: they must outlive the reading.
  bool OpenMemory(const char* data, size_t size, KelpEncoding encoding = KELP_ENCODING_UNKNOWN);
  ///@}
  /// Ends the reading and lets go of the input; the event becomes NONE, the error stays.
  void Close();

  /// Steps to the next event; false at the end of the input, before any input is open,
  /// or after an error.
  bool Read();
  EventType Event() const;
  /// As in the tree: a top-level node and the root element 1, the root's children 2;
  /// an END_ELEMENT has its start's depth; END_DOCUMENT 0.
  int Depth() const;
  /// Row and column (from 1) as KelpBase::Row and Column of the node the tree would
  /// hold; for END_ELEMENT where its "</" or "/>" stands, for END_DOCUMENT right after
  /// the root. Counted from the start of the event's document.
  ///@{
  int Row() const;
  int Column() const;
  ///@}
  /// The byte offset of the event (where Row and Column point) in the text read: the
  /// whole input as a load would parse it (inflated, decoded to UTF-8, line ends
  /// folded), from 0. A document's bytes run from the END_DOCUMENT offset of the one
  /// before (0 for the first) to its own.
  uint64_t Offset() const;
  /// 0 for the first document of the input, 1 for the next, ...
  int DocumentIndex() const;

  /// The element's name on START_ELEMENT and END_ELEMENT; "" otherwise.
  ///@{
  const char* Name() const;
  const KELP_STRING& NameStr() const;
  ///@}
  /// The text, comment or unknown markup as its node holds it; the name for elements
  /// (as KelpNode::Value); "" otherwise.
  ///@{
  const char* Value() const;
  const KELP_STRING& ValueStr() const;
  ///@}
  /// True on the START_ELEMENT of "<a/>" and on its END_ELEMENT.
  bool IsEmptyElement() const;
  /// True on a TEXT that is a CDATA section.
  bool IsCDATA() const;
  /// A DECLARATION's values, as KelpDeclaration holds them; "" otherwise.
  ///@{
  const char* Version() const;
  const char* Encoding() const;
  const char* Standalone() const;
  ///@}

  /// The attributes of a START_ELEMENT in document order, as KelpAttribute objects with
  /// their rows, columns and typed queries; none on other events.
  ///@{
  int AttributeCount() const;
  /// Null out of range.
  const KelpAttribute* AttributeAt(int index) const;
  /// Null when there is none of that name (or `name` is null).
  const KelpAttribute* FindAttribute(const char* name) const;
  /// The value, or null.
  const char* Attribute(const char* name) const;
  ///@}
  /// KelpElement's queries of the START_ELEMENT's attributes: same results and codes.
  ///@{
  int QueryIntAttribute(const char* name, int* out) const;
  int QueryUnsignedAttribute(const char* name, unsigned* out) const;
  int QueryInt64Attribute(const char* name, int64_t* out) const;
  int QueryBoolAttribute(const char* name, bool* out) const;
  int QueryDoubleAttribute(const char* name, double* out) const;
  int IntAttribute(const char* name, int fallback) const;
  double DoubleAttribute(const char* name, double fallback) const;
  bool BoolAttribute(const char* name, bool fallback) const;
  ///@}

  /// On a START_ELEMENT: reads past the element's content; the event becomes its
  /// END_ELEMENT. True then, and on any other event (nothing is skipped); false on an
  /// error.
  bool Skip();
  /// On a START_ELEMENT: the element with its whole content as the tree would hold it
  /// (names, values, attributes, rows and columns, CDATA flags), unlinked and owned by
  /// the caller (delete it); the event becomes its END_ELEMENT. Null on an error or on
  /// any other event.
  KelpElement* ReadElement();

  /// The first error of the reading, as on KelpDocument; rows and columns from 1, 0 for
  /// none, counted as Row() and Column() are. A fault of the input itself (a damaged
  /// gzip stream, bytes that are no character) is the error where the reading reaches
  /// it, after the events of every token wholly before it, whatever the chunk size.
  ///@{
  bool Error() const;
  int ErrorId() const;
  const char* ErrorDesc() const;
  int ErrorRow() const;
  int ErrorCol() const;
  ///@}

  /// Internal: the bytes the reader holds for its input now (tests of the memory
  /// bound).
  KELP_LOCAL size_t BufferedCapacity() const;

 private:
  KelpReader(const KelpReader&);      ///< not copyable
  void operator=(const KelpReader&);  ///< not assignable

  kelp::ReaderCore* core;
};

/// Null-safe navigation: every step from a handle that wraps null, or that finds
/// nothing, gives a handle that wraps null. Owns nothing.
class KELP_API KelpHandle {
 public:
  /// Wraps `node`, which may be null. Copying a handle copies the pointer.
  ///@{
  KelpHandle(KelpNode* _node) : node(_node) {}  // NOLINT(google-explicit-constructor)
  KelpHandle(const KelpHandle& ref) : node(ref.node) {}
  KelpHandle& operator=(const KelpHandle& ref) {
    if (&ref != this) node = ref.node;
    return *this;
  }
  ///@}

  /// The first child of the wrapped node (with the value; that is an element; that is an
  /// element with the value), or a handle wrapping null.
  ///@{
  KelpHandle FirstChild() const;
  KelpHandle FirstChild(const char* value) const;
  KelpHandle FirstChildElement() const;
  KelpHandle FirstChildElement(const char* value) const;
  ///@}
  /// The child at `index` (from 0; a negative index counts as 0) among all children,
  /// among those with the value, among the elements, among the elements with the value;
  /// a handle wrapping null when there is no such child.
  ///@{
  KelpHandle Child(int index) const;
  KelpHandle Child(const char* value, int index) const;
  KelpHandle ChildElement(int index) const;
  KelpHandle ChildElement(const char* value, int index) const;
  ///@}

  /// The wrapped node, or it as one kind; null when there is none.
  ///@{
  KelpNode* ToNode() const { return node; }
  KelpElement* ToElement() const { return node ? node->ToElement() : nullptr; }
  KelpText* ToText() const { return node ? node->ToText() : nullptr; }
  KelpUnknown* ToUnknown() const { return node ? node->ToUnknown() : nullptr; }
  ///@}

 private:
  KelpNode* node;
};

// ---- path queries ---------------------------------------------------------------------

/// One node a path selects: an element, a text node (plain or CDATA), a comment, unknown
/// markup or a document in `node` with `attribute` null; or an attribute, with its
/// element in `node`. Both null: no match.
struct KelpMatch {
  const KelpNode* node;
  const KelpAttribute* attribute;

  /// True when this holds a match.
  explicit operator bool() const { return node != nullptr; }
  bool operator==(const KelpMatch& other) const {
    return node == other.node && attribute == other.attribute;
  }
  bool operator!=(const KelpMatch& other) const { return !(*this == other); }
};

namespace kelp {
namespace query {
struct Program;  // internal: a compiled path
}  // namespace query
}  // namespace kelp

/// A compiled path: a part of XPath 1.0, with XPath's meaning, evaluated by
/// KelpNode::SelectNodes, SelectNode and CountNodes.
///
/// What it reads (white space may stand between any two tokens):
/// - location paths, absolute ("/a/b", "/" alone: the root of the context's tree) and
///   relative ("a/b", from the context node), "//" (at any depth), "." and "..";
/// - steps: a name ("book", "p:book"), "*", "p:*", "text()", "node()" (elements, text,
///   comments and unknown markup, never the XML declaration), "@name", "@p:name", "@*";
/// - a union of paths with "|", at the top level only;
/// - predicates on name and node-type steps and on attribute steps: "[2]" (a number is a
///   position, from 1, among what the step selects from one context node),
///   "[last()]", "[@a]", "[name]" (has such a child), relative or absolute paths,
///   comparisons "=" "!=" "<" "<=" ">" ">=" of attributes, children's string values,
///   "text()", ".", strings ('v' or "v") and numbers, with XPath's rules for node-sets
///   (true when any node compares), "and", "or", "not()", "contains()",
///   "starts-with()", "local-name()", "name()" (each with no argument or one node-set)
///   and parentheses.
///
/// What it leaves out, reported as an error at the token: axes written out
/// ("ancestor::"), every other function (position(), count(), string(), ...),
/// arithmetic (+ - * div mod, unary minus), variables, "comment()" and
/// "processing-instruction()" tests, a union inside a predicate, predicates on
/// anything but a step, and nesting more than 200 predicates and parentheses deep.
///
/// Names: an unprefixed step matches the name as stored, so "item" finds <item> in a
/// default namespace too. A prefixed step whose prefix was bound with BindPrefix matches
/// by namespace URI and local name (<x:item> and <y:item> alike when both prefixes are
/// declared with the bound URI); a prefix that was not bound matches the stored name
/// ("svg:rect" finds <svg:rect>). "xml" is always bound to its namespace. Namespace
/// declarations (xmlns, xmlns:p) are not attributes to a path, as in XPath.
///
/// The tree as a path sees it: each text node and CDATA section is a node of its own,
/// so adjacent ones are separate nodes, as in libxml2; text holds what the document
/// stores (condensed white space unless the document keeps it), and a DTD's default
/// attribute values are not added. An element's string value joins the text nodes
/// below it.
class KELP_API KelpPath {
 public:
  /// A path that holds nothing yet: Compile gives it one.
  KelpPath();
  /// Compiles `text` as Compile does.
  explicit KelpPath(const char* text);
  KelpPath(const KelpPath& other);
  KelpPath& operator=(const KelpPath& other);
  ~KelpPath();

  /// Reads `text` as a path, with the prefixes bound so far. True on success; on failure
  /// (a null text too) the path holds an error: ErrorOffset and ErrorMessage.
  bool Compile(const char* text);
  /// Binds `prefix` to the namespace URI `uri` for this path's prefixed steps, and
  /// compiles the path text again if it holds one. False, changing nothing, when the
  /// prefix is not a name without a colon, is "xmlns", is "xml" with another URI, or
  /// either argument is null, or memory runs out. Binding a prefix again replaces its URI.
  bool BindPrefix(const char* prefix, const char* uri);

  /// True when the last Compile succeeded.
  bool Ok() const;
  /// The text last given to Compile ("" when none).
  const char* Text() const;
  /// Where the text stops being a path, in bytes from 0, and why; -1 and "" when it
  /// compiled.
  ///@{
  int ErrorOffset() const;
  const char* ErrorMessage() const;
  ///@}
  /// True when one pass over a document in order can answer the path: no ".." and every
  /// predicate decided at the start tag (positions, attributes, names), none that needs
  /// an element's content or last().
  bool SinglePass() const;

 private:
  friend class KelpNode;
  kelp::query::Program* program;
};

// ---- end of path queries ----------------------------------------------------------------

/// Hooks called by Accept while it walks a subtree. Every default returns true. A false
/// from VisitEnter skips that node's children; a false from a child skips its later
/// siblings; VisitExit is called for every VisitEnter.
class KELP_API KelpVisitor {
 public:
  virtual ~KelpVisitor() {}

  /// Called on entering an element (with its first attribute, or null) and a document, on
  /// leaving them, and on each leaf; each default does nothing and returns true.
  ///@{
  virtual bool VisitEnter(const KelpElement& /*element*/, const KelpAttribute* /*firstAttribute*/) {
    return true;
  }
  virtual bool VisitEnter(const KelpDocument& /*doc*/) { return true; }
  virtual bool VisitExit(const KelpElement& /*element*/) { return true; }
  virtual bool VisitExit(const KelpDocument& /*doc*/) { return true; }
  virtual bool Visit(const KelpUnknown& /*unknown*/) { return true; }
  virtual bool Visit(const KelpComment& /*comment*/) { return true; }
  virtual bool Visit(const KelpText& /*text*/) { return true; }
  virtual bool Visit(const KelpDeclaration& /*declaration*/) { return true; }
  ///@}
};

/// A visitor that prints what it visits into a string: indented with four spaces and
/// one node per line by default, or compactly after SetStreamPrinting(). As in Print,
/// an element that holds text or keeps its white space is written inline, on one line
/// with nothing added inside it.
class KELP_API KelpPrinter : public KelpVisitor {
 public:
  KelpPrinter() : depth(0), inlineText(false), indent("    "), lineBreak("\n") {}
  ~KelpPrinter() override {}

  /// The printing hooks, called by Accept.
  ///@{
  KELP_LOCAL bool VisitEnter(const KelpElement& element,
                             const KelpAttribute* firstAttribute) override;
  KELP_LOCAL bool VisitEnter(const KelpDocument& doc) override;
  KELP_LOCAL bool VisitExit(const KelpElement& element) override;
  KELP_LOCAL bool VisitExit(const KelpDocument& doc) override;
  KELP_LOCAL bool Visit(const KelpUnknown& unknown) override;
  KELP_LOCAL bool Visit(const KelpComment& comment) override;
  KELP_LOCAL bool Visit(const KelpText& text) override;
  KELP_LOCAL bool Visit(const KelpDeclaration& declaration) override;
  ///@}

  /// No indentation and no line breaks: the layout of the output operators.
  void SetStreamPrinting() {
    indent = "";
    lineBreak = "";
  }
  /// Everything printed so far.
  ///@{
  const KELP_STRING& Str() const { return buffer; }
  const char* CStr() const { return buffer.c_str(); }
  size_t Size() const { return buffer.size(); }
  ///@}

 private:
  // The library's own walk of a whole tree into `buffer`, in one pass.
  friend class KelpPrinterWalk;

  int depth;
  bool inlineText;
  KELP_STRING buffer;
  KELP_STRING indent;
  KELP_STRING lineBreak;
};

/// Where KelpNode::Write sends the text: derive from it and give Put a body. The bytes
/// are the stored ones (UTF-8, or the single-byte code page of a legacy document),
/// handed over in pieces of any size that say nothing about where markup begins or
/// ends. The layout setters below each give the very bytes of the writer they name;
/// the one called last holds. An exception thrown by Put passes through Write to its
/// caller, and nothing more is written.
class KELP_API KelpWriter {
 public:
  KelpWriter() : depth(0), printerLayout(false), byteOrderMark(false) {}
  virtual ~KelpWriter() {}

  /// Takes the next `length` bytes of the text (`length` is never 0). Returns false to
  /// stop the write.
  virtual bool Put(const char* bytes, size_t length) = 0;

  /// The layout of Print(file, depth): the default, at depth 0.
  void SetIndented(int _depth = 0) {
    printerLayout = false;
    depth = _depth;
  }
  /// The compact layout of the output operators (no indentation, no line breaks).
  void SetCompact() { SetPrinterLayout("", ""); }
  /// The layout of a KelpPrinter whose indentation unit and line break are these (a
  /// default KelpPrinter's are "    " and "\n"), starting at depth 0.
  void SetPrinterLayout(const KELP_STRING& _indent, const KELP_STRING& _lineBreak) {
    printerLayout = true;
    indent = _indent;
    lineBreak = _lineBreak;
  }
  /// With true, a document whose UseBom() is true is written after a UTF-8 byte-order
  /// mark, as SaveFile writes it; other nodes never are. Off by default, as in Print.
  void SetByteOrderMark(bool write) { byteOrderMark = write; }

 private:
  // The library's own writer reads the settings.
  friend class KelpWriterSettings;

  int depth;
  bool printerLayout;
  bool byteOrderMark;
  KELP_STRING indent;
  KELP_STRING lineBreak;
};

/// Reads one node from a stream into `base` and parses it; for a document, reading stops
/// right after the root element, so what follows stays in the stream (text before the
/// root element is read, as Parse reads it). Errors of the parse are located from the
/// first byte this read took, for a node of a document as for a document.
KELP_API std::istream& operator>>(std::istream& in, KelpNode& base);
/// Prints `base` and its subtree compactly (no indentation, no line breaks).
///@{
KELP_API std::ostream& operator<<(std::ostream& out, const KelpNode& base);
KELP_API KELP_STRING& operator<<(KELP_STRING& out, const KelpNode& base);
///@}

// ---- inline navigation --------------------------------------------------------------

inline const KelpNode* KelpNode::Match(const KelpNode* node, KelpNode* KelpNode::*step,
                                       const char* _value) {
  if (!_value) return nullptr;
  for (; node; node = node->*step)
    if (strcmp(node->Value(), _value) == 0) return node;
  return nullptr;
}

inline const KelpNode* KelpNode::FirstChild(const char* _value) const {
  return Match(firstChild, &KelpNode::next, _value);
}

inline const KelpNode* KelpNode::LastChild(const char* _value) const {
  return Match(lastChild, &KelpNode::prev, _value);
}

inline const KelpNode* KelpNode::PreviousSibling(const char* _value) const {
  return Match(prev, &KelpNode::prev, _value);
}

inline const KelpNode* KelpNode::IterateChildren(const KelpNode* previous) const {
  if (!previous) return FirstChild();
  assert(previous->parent == this);
  return previous->NextSibling();
}

inline const KelpNode* KelpNode::IterateChildren(const char* val, const KelpNode* previous) const {
  if (!previous) return FirstChild(val);
  assert(previous->parent == this);
  return previous->NextSibling(val);
}

inline const KelpDocument* KelpNode::GetDocument() const {
  for (const KelpNode* node = this; node; node = node->parent)
    if (const KelpDocument* doc = node->ToDocument()) return doc;
  return nullptr;
}

#endif  // KELPDLL_H_
