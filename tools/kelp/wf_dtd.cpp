// The document type declaration: its external identifier and the internal subset, read
// far enough to check every markup declaration's syntax and to learn the entities.
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "wf_scanner.h"
#include "xml_chars.h"

namespace kelp_tool {

namespace {

// Walks a DOCTYPE from its name through the optional external identifier to the bracketed internal
// subset, checking syntax as it goes and recording entities. Control runs from ScanDoctype into
// the loop in ScanDeclarations, which picks a reader by the markup's opening characters. A
// parameter-entity reference re-enters that loop on the entity's own text, with a scanner of its
// own. Readers share the position p_ and the tables in state_, and each expects p_ to stand on its
// construct's first character and leaves it just past the end. Element, attribute and notation
// declarations are checked but not stored.
bool IsPublicIdChar(char c) {
  // strchr also finds the terminating zero of its string, so without the test for 0 a zero byte
  // would pass as an allowed character.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && strchr(" \r\n-'()+,./:=?;!*#@$_%", c) != nullptr);
}

// Compared with a whole run of capital letters, so "ID" being a prefix of "IDREF" cannot cause a
// wrong match. Enumerated types start with '(' and need no entry here.
const char* const kAttributeTypes[] = {"CDATA",    "ID",      "IDREF",    "IDREFS",  "ENTITY",
                                       "ENTITIES", "NMTOKEN", "NMTOKENS", "NOTATION"};

}  // namespace

void Scanner::ScanDoctype() {
  const char* start = p_;
  p_ += 9;
  RequireSpace("after '<!DOCTYPE'");
  TakeName("document element name");
  // The space is remembered, not required: "<!DOCTYPE a[" and "<!DOCTYPE a>" are legal, and only
  // an external identifier must be set apart from the name.
  bool space = SkipSpace();
  if (Looking("SYSTEM") || Looking("PUBLIC")) {
    if (!space) Fail(p_, "white space expected before the external identifier");
    ScanExternalId(false);
    // The external subset is not read: it may declare any entity.
    if (!state_->standalone) state_->declarations_complete = false;
    SkipSpace();
  }
  if (!AtEnd() && *p_ == '[') {
    ++p_;
    ScanDeclarations(true);
    // Steps over the ']' without a test, because ScanDeclarations(true) returns only when p_ is on
    // it.
    ++p_;
    SkipSpace();
  }
  if (AtEnd()) Fail(start, "DOCTYPE is not closed");
  if (*p_ != '>') Fail(p_, "'>' expected to end the DOCTYPE, found " + DescribeChar(p_));
  ++p_;
}

// With `public_id_alone`, PUBLIC may be followed by a public identifier and nothing else, as a
// notation allows. Otherwise a system identifier must follow it.
void Scanner::ScanExternalId(bool public_id_alone) {
  if (Looking("SYSTEM")) {
    p_ += 6;
    RequireSpace("after SYSTEM");
    TakeQuoted("the system identifier");
    return;
  }
  if (!Looking("PUBLIC")) Fail(p_, "SYSTEM or PUBLIC expected, found " + DescribeChar(p_));
  p_ += 6;
  RequireSpace("after PUBLIC");
  const char* at = p_;
  std::string id = TakeQuoted("the public identifier");
  for (size_t i = 0; i < id.size(); ++i)
    if (!IsPublicIdChar(id[i])) Fail(at + 1 + i, "character not allowed in a public identifier");
  bool space = SkipSpace();
  // At the end of the text this returns as well, leaving the caller's ExpectDeclarationEnd to
  // report the unclosed declaration.
  if (public_id_alone && (AtEnd() || *p_ == '>')) return;
  if (!space) Fail(p_, "white space expected before the system identifier");
  TakeQuoted("the system identifier");
}

void Scanner::ScanDeclarations(bool until_bracket) {
  for (;;) {
    SkipSpace();
    if (AtEnd()) {
      if (until_bracket) Fail(p_, "the internal subset is not closed by ']'");
      return;
    }
    if (until_bracket && *p_ == ']') return;
    if (*p_ == '%') {
      ScanParameterReference();
    } else if (Looking("<!--")) {
      ScanComment();
    } else if (Looking("<?")) {
      ScanProcessingInstruction();
    } else if (Looking("<!ELEMENT")) {
      ScanElementDeclaration();
    } else if (Looking("<!ATTLIST")) {
      ScanAttributeListDeclaration();
    } else if (Looking("<!ENTITY")) {
      ScanEntityDeclaration();
    } else if (Looking("<!NOTATION")) {
      ScanNotationDeclaration();
    } else if (Looking("<![")) {
      Fail(p_, "a conditional section is allowed only in an external subset");
    } else {
      Fail(p_, "markup declaration expected, found " + DescribeChar(p_));
    }
  }
}

void Scanner::ScanParameterReference() {
  const char* at = p_++;
  std::string name(TakeName("parameter entity name"));
  if (AtEnd() || *p_ != ';') Fail(at, "reference '%" + name + "' is not ended by ';'");
  ++p_;
  // Whatever this entity declares, a document that uses parameter entities may rely on
  // declarations this scan cannot see.
  if (!state_->standalone) state_->declarations_complete = false;
  auto found = state_->parameter.find(name);
  // The entity's declarations cannot be read here, so unless the document is standalone, entities
  // declared later are no longer recorded: the unread text might have bound their names first.
  if (found == state_->parameter.end() || found->second.external) {
    if (!state_->standalone) state_->declarations_stopped = true;
    return;
  }
  // Reading the entity's text may add entries to this same map. References to unordered_map
  // elements survive a rehash, so `entity` can still be written afterwards.
  Entity& entity = found->second;
  // A text that passed once is not read again, so repeated references inside nested entities do
  // not multiply the work. The flag is set only after the scan returns, since a fault throws past
  // it.
  if (entity.declarations_ok) return;
  ScanEntityText(at, name, &entity, &Scanner::ScanParameterText);
  entity.declarations_ok = true;
}

void Scanner::ExpectDeclarationEnd(const char* what) {
  SkipSpace();
  if (AtEnd()) Fail(p_, std::string(what) + " is not closed");
  if (*p_ == '%')
    Fail(p_, "a parameter entity reference inside a declaration of the internal subset");
  if (*p_ != '>')
    Fail(p_, std::string("'>' expected to end ") + what + ", found " + DescribeChar(p_));
  ++p_;
}

void Scanner::ScanElementDeclaration() {
  p_ += 9;
  RequireSpace("after '<!ELEMENT'");
  TakeName("element type name");
  RequireSpace("before the content model");
  if (Looking("EMPTY")) {
    p_ += 5;
  } else if (Looking("ANY")) {
    p_ += 3;
  } else if (*p_ == '(') {
    ScanContentModel();
  } else {
    Fail(p_, "EMPTY, ANY or '(' expected, found " + DescribeChar(p_));
  }
  ExpectDeclarationEnd("the element declaration");
}

// Groups nest without bound in hostile input, so they are tracked on a heap stack, each
// entry remembering the separator its group uses (0 until the second particle).
void Scanner::ScanContentModel() {
  ++p_;
  SkipSpace();
  if (Looking("#PCDATA")) {
    p_ += 7;
    SkipSpace();
    if (*p_ == ')') {
      ++p_;
      // "(#PCDATA)" may stand with or without '*', but once element names are listed the closing
      // ")*" is mandatory.
      if (*p_ == '*') ++p_;
      return;
    }
    while (*p_ == '|') {
      ++p_;
      SkipSpace();
      TakeName("element type name");
      SkipSpace();
    }
    Expect(")*", "mixed content must end with ')*'");
    return;
  }
  // For "(a,(b|c)*,d)" the stack starts as [0], becomes [','] after a, [',', 0] at the inner '('
  // and [',', '|'] after b. The inner ')' pops it back to [','], which the next ',' matches, and
  // the last ')' empties it.
  std::vector<char> groups(1, 0);
  for (;;) {
    SkipSpace();
    if (*p_ == '(') {
      ++p_;
      groups.push_back(0);
      continue;
    }
    if (Looking("#PCDATA")) Fail(p_, "#PCDATA must come first in a mixed content model");
    TakeName("element type name");
    if (*p_ == '?' || *p_ == '*' || *p_ == '+') ++p_;
    // Reads what follows a particle. A closed group is itself a particle of the group around it,
    // so ')' stays in this loop, while a separator leaves it to read the next particle.
    for (;;) {
      SkipSpace();
      char c = *p_;
      if (c == ')') {
        ++p_;
        if (*p_ == '?' || *p_ == '*' || *p_ == '+') ++p_;
        groups.pop_back();
        if (groups.empty()) return;
        continue;
      }
      if (c != ',' && c != '|')
        Fail(p_, "',', '|' or ')' expected in the content model, found " + DescribeChar(p_));
      if (groups.back() != 0 && groups.back() != c)
        Fail(p_, "',' and '|' mixed in one group of the content model");
      groups.back() = c;
      ++p_;
      break;
    }
  }
}

void Scanner::ScanAttributeListDeclaration() {
  p_ += 9;
  RequireSpace("after '<!ATTLIST'");
  TakeName("element type name");
  for (;;) {
    // Space is demanded only once another definition is seen, so '>' may directly follow the
    // element name or the previous default.
    bool space = SkipSpace();
    if (AtEnd()) Fail(p_, "the attribute-list declaration is not closed");
    if (*p_ == '>') {
      ++p_;
      return;
    }
    if (*p_ == '%')
      Fail(p_, "a parameter entity reference inside a declaration of the internal subset");
    if (!space) Fail(p_, "white space expected before an attribute definition");
    TakeName("attribute name");
    RequireSpace("after the attribute name");
    bool names_only = false;
    if (*p_ != '(') {
      const char* at = p_;
      while (*p_ >= 'A' && *p_ <= 'Z') ++p_;
      std::string type(at, p_);
      bool known = false;
      for (const char* name : kAttributeTypes) known = known || type == name;
      if (!known) Fail(at, "attribute type expected, found " + DescribeChar(at));
      if (type == "NOTATION") {
        RequireSpace("after NOTATION");
        if (*p_ != '(') Fail(p_, "'(' expected after NOTATION");
        names_only = true;
      }
    }
    if (*p_ == '(') {
      ++p_;
      for (;;) {
        SkipSpace();
        // Enumerated values are name tokens, so "(1|2)" is accepted, while a NOTATION list must
        // hold true names.
        TakeName(names_only ? "notation name" : "enumerated value", !names_only);
        SkipSpace();
        if (*p_ == ')') break;
        if (*p_ != '|') Fail(p_, "'|' or ')' expected in the list, found " + DescribeChar(p_));
        ++p_;
      }
      ++p_;
    }
    RequireSpace("before the default value");
    if (*p_ == '#') {
      if (Looking("#REQUIRED")) {
        p_ += 9;
        continue;
      }
      if (Looking("#IMPLIED")) {
        p_ += 8;
        continue;
      }
      Expect("#FIXED", "#REQUIRED, #IMPLIED or #FIXED expected");
      RequireSpace("after #FIXED");
    }
    if (*p_ != '"' && *p_ != '\'') Fail(p_, "the default value must be quoted");
    ScanAttributeValue();
  }
}

void Scanner::ScanEntityDeclaration() {
  p_ += 8;
  RequireSpace("after '<!ENTITY'");
  bool parameter = *p_ == '%';
  if (parameter) {
    ++p_;
    RequireSpace("after '%'");
  }
  std::string name(TakeName("entity name"));
  RequireSpace("after the entity name");
  Entity entity;
  if (*p_ == '"' || *p_ == '\'') {
    entity.text = TakeEntityValue();
  } else {
    ScanExternalId(false);
    entity.external = true;
    bool space = SkipSpace();
    if (Looking("NDATA")) {
      if (parameter) Fail(p_, "a parameter entity cannot be unparsed (NDATA)");
      if (!space) Fail(p_, "white space expected before NDATA");
      p_ += 5;
      RequireSpace("after NDATA");
      TakeName("notation name");
      entity.unparsed = true;
    }
  }
  // The declaration is checked through its '>' before the entity is stored, so a malformed one
  // never reaches the tables.
  ExpectDeclarationEnd("the entity declaration");
  // The first declaration of a name binds; a later one is ignored.
  if (!state_->declarations_stopped)
    (parameter ? state_->parameter : state_->general).emplace(name, std::move(entity));
}

// The replacement text: character references are replaced now, references to general
// entities are kept for when the entity is used.
std::string Scanner::TakeEntityValue() {
  const char* start = p_;
  char quote = *p_++;
  std::string text;
  for (;;) {
    if (AtEnd()) Fail(start, "entity value is not closed");
    if (*p_ == quote) {
      ++p_;
      return text;
    }
    if (*p_ == '%')
      Fail(p_, "a parameter entity reference inside a declaration of the internal subset");
    if (*p_ == '&') {
      const char* at = p_;
      uint32_t code = 0;
      // An empty name means a character reference. The value "&#60;b&x;" is therefore stored as
      // "<b&x;": the first reference is decoded, the second copied as written from `at`. A quote
      // written as a character reference is consumed here and does not end the value.
      if (TakeReference(&code).empty())
        AppendUtf8(code, &text);
      else
        text.append(at, p_);
      continue;
    }
    int length;
    CharAt(p_, &length);
    text.append(p_, static_cast<size_t>(length));
    p_ += length;
  }
}

void Scanner::ScanNotationDeclaration() {
  p_ += 10;
  RequireSpace("after '<!NOTATION'");
  TakeName("notation name");
  RequireSpace("after the notation name");
  ScanExternalId(true);
  ExpectDeclarationEnd("the notation declaration");
}

}  // namespace kelp_tool
