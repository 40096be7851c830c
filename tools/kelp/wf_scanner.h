// The scanner behind CheckWellFormed (wellformed.h), shared by its two source files:
// wf_document.cpp reads the document, its elements and references, wf_dtd.cpp the
// document type declaration. One Scanner reads one piece of text: the document, or the
// replacement text of an entity, which gets a scanner of its own over the same entity
// tables. The first fault ends the whole scan: it is thrown as a WfFault, and a fault
// inside an entity's text is re-thrown at the reference that brought the entity in.
#ifndef KELP_TOOLS_KELP_WF_SCANNER_H_
#define KELP_TOOLS_KELP_WF_SCANNER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text_position.h"

namespace kelp_tool {

struct WfFault {
  const char* at;  // in the text of the scanner that threw
  std::string message;
  TextPosition pos = {0, 0};  // set instead when that text is no longer at hand
};

// The pieces of a document read as they come (WfSource in wellformed.h).
class WfSource;

struct Entity {
  std::string text;  // replacement text, for an internal entity
  bool external = false;
  bool unparsed = false;         // NDATA: may appear in no reference
  bool expanding = false;        // being checked: a reference now is recursion
  bool content_ok = false;       // checked as content already
  bool attribute_ok = false;     // checked inside an attribute value already
  bool declarations_ok = false;  // a parameter entity read as declarations already
};

// What the document type declaration taught, shared by every scanner of one document.
struct WfDocumentState {
  std::unordered_map<std::string, Entity> general, parameter;
  bool utf8 = true;               // by the encoding declaration; otherwise bytes are characters
  bool encoding_imposed = false;  // the declaration does not change `utf8`
  // The text was decoded to UTF-8 from this encoding family ("UTF-16", "UTF-32", or a
  // code page's name), empty when it is scanned as it is stored; and whether the stored
  // text began with that encoding's byte-order mark.
  std::string decoded_from;
  bool decoded_mark = false;
  bool declared_encoding = false;  // the XML declaration names an encoding
  bool standalone = false;         // standalone="yes"
  // Every declaration was read, so a reference to an undeclared entity is an error: no
  // external subset and no parameter-entity reference, or standalone="yes".
  bool declarations_complete = true;
  // A parameter entity that was not read may have declared anything: declarations after
  // it are checked but no longer take effect.
  bool declarations_stopped = false;
  int entity_depth = 0;  // entities being checked inside one another
};

// Every text a scanner reads is the buffer of a std::string, so the byte at `end` is a
// readable 0 and one-byte look-ahead needs no bounds check.
class Scanner {
 public:
  Scanner(const char* begin, const char* end, WfDocumentState* state)
      : p_(begin), begin_(begin), end_(end), state_(state) {}

  // Reads the document from `source` as it comes, into `buffer`, which holds its first
  // pieces and which the scanner was made over: the scanner keeps in it the markup it is
  // reading (whole: a start tag, a comment, the document type declaration) and drops
  // what lies well behind.
  void Attach(WfSource* source, std::string* buffer);
  // Where the first byte of the text at hand lies in the whole document.
  TextPosition start() const { return start_; }

  // wf_document.cpp
  void ScanDocument();
  // Checks the text as an entity's replacement in content: balanced elements, text,
  // references (recursively), everything content may hold.
  void ScanEntityContent();
  // Checks the text as an entity's replacement inside an attribute value.
  void ScanEntityAttributeText();

  // wf_dtd.cpp
  void ScanDoctype();  // at "<!DOCTYPE"
  // Reads markup declarations, parameter-entity references and white space up to the
  // ']' that closes the internal subset, or, for a parameter entity's text, to its end.
  void ScanDeclarations(bool until_bracket);

 private:
  struct OpenTag {
    uint64_t offset;  // of its '<', from the start of the text
    std::string name;
    TextPosition pos;  // where that is, once the text no longer holds it
  };

  // --- a document read as it comes, in wf_document.cpp
  // Makes sure the next piece of markup (with the text before it) is all at hand.
  void Fill();
  // The end of the piece of markup at `at` in the buffer, after the text before it;
  // std::string::npos when the buffer does not hold it all yet.
  size_t TokenEnd(size_t at) const;
  void Drop(size_t n);
  uint64_t OffsetOf(const char* at) const { return base_ + static_cast<uint64_t>(at - begin_); }
  [[noreturn]] void FailAtTag(const OpenTag& tag, const std::string& message) const;

  // --- reading, in wf_document.cpp
  [[noreturn]] void Fail(const char* at, const std::string& message) const;
  bool AtEnd() const { return p_ >= end_; }
  bool Looking(const char* literal) const;
  void Expect(const char* literal, const char* what);
  // The character at `p` and its length in bytes; fails on bad UTF-8 or a character XML
  // forbids.
  uint32_t CharAt(const char* p, int* length) const;
  void SkipChar();
  bool SkipSpace();
  void RequireSpace(const char* what);
  // A name (or with `nmtoken`, a name token) up to the next delimiter; fails when the
  // token there is empty or not a name. `what` names it in messages.
  std::string_view TakeName(const char* what, bool nmtoken = false);
  // Reads "&#...;" or "&name;" at p_; returns the name, or empty for a character
  // reference, whose value (a legal character) goes to *code when given.
  std::string TakeReference(uint32_t* code = nullptr);
  // A quoted string of legal characters; returns its text without the quotes.
  std::string TakeQuoted(const char* what);
  void ExpectEq(const char* kind, std::string_view name);  // S? '=' S? after KIND 'NAME'
  std::string DescribeChar(const char* p) const;

  // --- document, in wf_document.cpp
  void ScanXmlDeclaration(bool bom);
  bool TakeDeclarationField(const char* name, bool space, std::string* value,
                            const char** at);  // `bom`: the text began with a UTF-8 one
  void ScanMisc(bool* seen_doctype, bool root_seen);
  void ScanContent(bool in_entity);
  void ScanStartTag(std::vector<OpenTag>* open);
  void ScanEndTag(std::vector<OpenTag>* open, bool in_entity);
  void ScanCharData();
  void ScanComment();
  void ScanProcessingInstruction();
  void ScanCData();
  void ScanAttributeValue();
  void ScanReference(bool in_attribute);  // at '&', in content or an attribute value
  void CheckGeneralReference(const char* at, const std::string& name, bool in_attribute);
  // Runs `scan` over an entity's text in a scanner of its own, as one more level of
  // entity nesting; a fault there is reported at `at`, naming the entity.
  void ScanEntityText(const char* at, const std::string& name, Entity* entity,
                      void (Scanner::*scan)());
  void ScanParameterText() { ScanDeclarations(false); }

  // --- declarations, in wf_dtd.cpp
  void ScanExternalId(bool public_id_alone);
  void ScanParameterReference();
  void ScanElementDeclaration();
  void ScanContentModel();
  void ScanAttributeListDeclaration();
  void ScanEntityDeclaration();
  void ScanNotationDeclaration();
  std::string TakeEntityValue();
  void ExpectDeclarationEnd(const char* what);

  const char* p_;
  const char* begin_;
  const char* end_;
  WfDocumentState* state_;
  WfSource* source_ = nullptr;  // null: the whole text is at hand
  std::string* buffer_ = nullptr;
  bool exhausted_ = true;
  uint64_t base_ = 0;                     // the offset of begin_ in the whole text
  TextPosition start_{1, 1};              // and its place
  std::vector<OpenTag>* open_ = nullptr;  // the document's open elements
  // The attribute names of the start tag being read, kept to spare an allocation per tag.
  std::vector<std::string_view> attributes_;
  std::unordered_set<std::string_view> attribute_set_;
};

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_WF_SCANNER_H_
