/*
 * Parses a file with libxml2 and copies a well-formed document into three forms: a tree for
 * comparison with other readers, an exact tree that tells references from text spelling them, and
 * the words of each element. ReadWithLibxml2 drives this, running Builder twice and WordsBuilder
 * once over the same document before freeing it. When the parse fails, it gives instead the first
 * error that FirstError caught and a version of the message fit for counting.
 */
#include "from_libxml2.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace compare {

// NONET forbids network access and HUGE lifts the parser's built-in size limits. Leaving out NOENT
// keeps entity references as nodes of their own, and leaving out NOCDATA keeps CDATA sections
// apart from text; the code below depends on both.
const int kLibxml2Options = XML_PARSE_NONET | XML_PARSE_HUGE;
// This text repeats the options by hand, so the two must change together.
const char kLibxml2OptionsText[] =
    "XML_PARSE_NONET | XML_PARSE_HUGE, not NOENT, DTDLOAD, DTDATTR, NOCDATA or NOBLANKS; "
    "messages caught by a structured error handler, the first error or fatal error kept";

namespace {

// libxml2 leaves such pointers null where there is nothing, as for a processing instruction
// without data.
std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
  if (ns && ns->prefix) return Str(ns->prefix) + ":" + Str(name);
  return Str(name);
}

// Turns libxml2's nodes into the common tree. References to a DTD's entities are
// written «&name;»; `exact` also writes every '&' of the text itself «&amp;», so that
// a reference and a text that spells one differ.
class Builder {
 public:
  Builder(bool exact, Normalised* normalised) : exact_(exact), normalised_(normalised) {}

  void Children(const xmlNode* first, std::vector<Node>* out) {
    for (const xmlNode* c = first; c; c = c->next) {
      Node n;
      switch (c->type) {
        case XML_ELEMENT_NODE:
          out->push_back(Element(c));
          continue;
        case XML_TEXT_NODE:
        case XML_ENTITY_REF_NODE:
          // libxml2 splits text at an entity reference, so "a&e;b" arrives as three nodes. They
          // are joined into one text node, so that the split does not count as a difference.
          if (!out->empty() && out->back().kind == Node::kText) {
            out->back().value += TextRun(c);
            continue;
          }
          n.kind = Node::kText;
          n.value = TextRun(c);
          break;
        case XML_CDATA_SECTION_NODE:
          n.kind = Node::kCdata;
          n.value = Str(c->content);
          break;
        case XML_COMMENT_NODE:
          n.kind = Node::kComment;
          n.value = Str(c->content);
          break;
        case XML_PI_NODE:
          n.kind = Node::kPi;
          n.name = Str(c->name);
          n.value = Str(c->content);
          break;
        case XML_DTD_NODE:
          n.kind = Node::kDoctype;
          n.name = Str(c->name);
          break;
        default:
          continue;
      }
      out->push_back(std::move(n));
    }
  }

 private:
  std::string TextRun(const xmlNode* n) {
    if (n->type == XML_ENTITY_REF_NODE) {
      normalised_->insert("DTD entity left unexpanded");
      // Only the name is used; the declaration that the reference node points to is not entered.
      return "&" + Str(n->name) + ";";
    }
    std::string text = Str(n->content);
    // Text that reads "&e;" becomes "&amp;e;", while a reference to e stays "&e;". Moving on by 5
    // skips the inserted "&amp;"; otherwise the loop would find its own '&' again and never end.
    if (exact_)
      for (size_t at = 0; (at = text.find('&', at)) != std::string::npos; at += 5)
        text.replace(at, 1, "&amp;");
    return text;
  }

  Node Element(const xmlNode* e) {
    Node n;
    n.kind = Node::kElement;
    n.name = QualifiedName(e->ns, e->name);
    // libxml2 keeps namespace declarations apart from the attributes, so they are added to the
    // same list here.
    for (const xmlNs* ns = e->nsDef; ns; ns = ns->next) {
      std::string name = ns->prefix ? "xmlns:" + Str(ns->prefix) : "xmlns";
      // libxml2 keeps "&#38;" in a namespace name where the text had "&amp;".
      std::string href = Str(ns->href);
      for (size_t at; (at = href.find("&#38;")) != std::string::npos;) href.replace(at, 5, "&");
      n.attributes.emplace_back(name, href);
    }
    for (const xmlAttr* a = e->properties; a; a = a->next) {
      std::string value;
      // An attribute's value is a list of text and reference nodes, joined in order.
      for (const xmlNode* c = a->children; c; c = c->next) value += TextRun(c);
      n.attributes.emplace_back(QualifiedName(a->ns, a->name), value);
    }
    // XML gives the order of attributes no meaning, and the comparison pairs them by position, so
    // they are sorted.
    std::sort(n.attributes.begin(), n.attributes.end());
    Children(e->children, &n.children);
    return n;
  }

  bool exact_;
  Normalised* normalised_;
};

// Whether a text spells a reference that is not one of the five predefined names.
bool SpellsReference(const std::string& text) {
  for (size_t at = 0; (at = text.find('&', at)) != std::string::npos; ++at) {
    size_t end = text.find(';', at + 1);
    // Passes over an '&' with no later ';', with nothing between the two, or with a name of 40
    // bytes or more.
    if (end == std::string::npos || end == at + 1 || end - at > 40) continue;
    std::string name = text.substr(at + 1, end - at - 1);
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") continue;
    bool ok = name[0] == '#' ? name.size() > 1
                             : (isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_' ||
                                name[0] == ':' || static_cast<unsigned char>(name[0]) >= 0x80);
    for (size_t i = 1; ok && i < name.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(name[i]);
      ok = isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80 ||
           (name[0] == '#' && i == 1 && (c == 'x' || c == 'X'));
    }
    if (ok) return true;
  }
  return false;
}

// Condense, and where each byte of `s` lands in the result: `at[k]` is the length of
// the result that `s[0, k)` gives, a space it ends with included.
std::string CondenseMapped(const std::string& s, std::vector<size_t>* at) {
  // For " a  b " the result is "a b" and the map is 0, 0, 1, 2, 2, 3, 3.
  std::string out;
  at->assign(s.size() + 1, 0);
  bool pending = false;
  for (size_t k = 0; k < s.size(); ++k) {
    (*at)[k] = out.size() + (pending ? 1 : 0);
    char c = s[k];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // A space is only noted here and written before the next other character, so leading and
      // trailing white space never reaches the result.
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out += c;
  }
  (*at)[s.size()] = out.size();
  return out;
}

// The words of a document: every element's string value, normalised.
class WordsBuilder {
 public:
  explicit WordsBuilder(Words* out) : out_(out) {}

  void Document(const xmlDoc* doc) {
    const char* enc = reinterpret_cast<const char*>(doc->encoding);
    // Compares only the start of the name, so "UTF-16LE" is not legacy either. A document that
    // declares no encoding has a null `enc` and is not legacy.
    out_->legacy = enc && strncasecmp(enc, "UTF-8", 5) != 0 && strncasecmp(enc, "UTF8", 4) != 0 &&
                   strncasecmp(enc, "UTF-16", 6) != 0 && strncasecmp(enc, "UTF16", 5) != 0;
    std::string ignored;
    for (const xmlNode* c = doc->children; c; c = c->next) {
      if (c->type == XML_DTD_NODE) out_->doctype = true;
      // The root has no parent to receive its value, so it goes into a string that is dropped.
      if (c->type == XML_ELEMENT_NODE) Element(c, Words::kNoParent, false, &ignored);
    }
  }

 private:
  // The element's own xml:space decides, "default" ending an inherited "preserve"; with another
  // value or none, the inherited setting holds. The attribute is recognised by its namespace, not
  // its prefix.
  static bool Preserve(const xmlNode* e, bool inherited) {
    for (const xmlAttr* a = e->properties; a; a = a->next) {
      if (!a->ns || !xmlStrEqual(a->ns->href, XML_XML_NAMESPACE) || Str(a->name) != "space")
        continue;
      std::string v;
      for (const xmlNode* c = a->children; c; c = c->next) v += Str(c->content);
      if (v == "preserve") return true;
      if (v == "default") return false;
    }
    return inherited;
  }

  // Appends the element's string value to `up`.
  void Element(const xmlNode* e, size_t parent, bool preserve, std::string* up) {
    // The element takes its index before its children are visited, so the lists stay in document
    // order with a parent ahead of its children. The parallel lists grow during the recursion, so
    // entries are reached by index and not through a kept reference.
    size_t me = out_->names.size();
    out_->names.push_back(QualifiedName(e->ns, e->name));
    out_->parents.push_back(parent);
    out_->mixed.push_back(0);
    out_->values.emplace_back();
    out_->spans.emplace_back(0, 0);
    preserve = Preserve(e, preserve);
    for (const xmlAttr* a = e->properties; a && !out_->spelledReference; a = a->next)
      for (const xmlNode* c = a->children; c; c = c->next)
        if (c->type == XML_TEXT_NODE && SpellsReference(Str(c->content)))
          out_->spelledReference = true;
    std::string value;
    struct Child {
      size_t index, start, end;  // the child element and its bytes in `value`
    };
    std::vector<Child> children;
    Words::Preserved kept;
    std::string run;
    for (const xmlNode* c = e->children; c; c = c->next) {
      std::string piece;
      switch (c->type) {
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
          out_->mixed[me] = 1;
          continue;
        case XML_ELEMENT_NODE:
          out_->mixed[me] = 1;
          if (preserve) {
            // A child element ends the current run, even an empty one, so n child elements give n
            // + 1 texts. Comments and processing instructions do not split a run.
            kept.texts.push_back(run);
            run.clear();
          }
          // The size of `names` is the index the child takes as soon as Element is called. The end
          // is filled in afterwards: for <p>ab<b>cd</b>e</p> the value is "abcde" and the child
          // spans 2 to 4.
          children.push_back({out_->names.size(), value.size(), 0});
          Element(c, me, preserve, &value);
          children.back().end = value.size();
          continue;
        case XML_TEXT_NODE:
          piece = Str(c->content);
          if (!out_->spelledReference && SpellsReference(piece)) out_->spelledReference = true;
          for (size_t at = 0; (at = piece.find('&', at)) != std::string::npos; at += 5)
            piece.replace(at, 1, "&amp;");
          break;
        case XML_CDATA_SECTION_NODE:
          piece = Str(c->content);
          break;
        case XML_ENTITY_REF_NODE:
          piece = "&" + Str(c->name) + ";";
          // Added once for each occurrence, so repeated references are counted.
          out_->references.push_back(Str(c->name));
          break;
        default:
          continue;
      }
      value += piece;
      if (preserve) run += piece;
    }
    if (preserve) {
      kept.texts.push_back(run);
      kept.element = me;
      // Added after the children's own entries, so this list is not in document order; `element`
      // tells which element an entry belongs to.
      out_->preserved.push_back(std::move(kept));
    }
    std::vector<size_t> at;
    out_->values[me] = CondenseMapped(value, &at);
    // The children's offsets were taken in the raw value and are moved to the condensed one, so a
    // span refers to the parent's entry in `values`.
    for (const Child& c : children) out_->spans[c.index] = {at[c.start], at[c.end]};
    // The raw value is passed up, because white space where child and parent text meet can only be
    // condensed within the parent's whole value.
    up->append(value);
  }

  Words* out_;
};

// The first line of the message with its quoted names and its numbers replaced, so
// that one kind of fault counts once however many names it was met with.
std::string MessageKind(const std::string& message) {
  // For example "Entity 'nbsp' not defined" becomes "Entity 'X' not defined".
  std::string line = message.substr(0, message.find('\n'));
  std::string kind;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    size_t close = c == '\'' ? line.find('\'', i + 1) : std::string::npos;
    // The quotes must enclose at least one character and no space, so an apostrophe or a quoted
    // phrase is left as it is.
    if (close != std::string::npos && close > i + 1 && line.find(' ', i) > close) {
      kind += "'X'";
      i = close;
    } else if (c >= '0' && c <= '9') {
      if (kind.empty() || kind.back() != 'N') kind += 'N';
    } else {
      kind += c;
    }
  }
  while (!kind.empty() && (kind.back() == ' ' || kind.back() == ',')) kind.pop_back();
  return kind;
}

// Keeps the first error (not warning) libxml2 reports, and prints nothing.
void FirstError(void* keep, xmlErrorPtr e) {
  xmlError* first = static_cast<xmlError*>(keep);
  // A code of 0 marks the slot as free, so later errors do not replace the first.
  if (first->code == 0 && e && e->level >= XML_ERR_ERROR) {
    first->code = e->code;
    first->line = e->line;
    // libxml2 owns the message it passes in and may free it after the call, so a copy is kept.
    first->message = e->message ? xmlMemStrdup(e->message) : nullptr;
  }
}

}  // namespace

Libxml2Result ReadWithLibxml2(const std::string& path) {
  Libxml2Result r;
  xmlError first;
  // Zeroing sets the code to 0, which FirstError needs to accept an error, and the message to
  // null, which is what the final xmlFree gets when there was none.
  memset(&first, 0, sizeof first);
  xmlSetStructuredErrorFunc(&first, FirstError);
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    r.error = r.kind = "libxml2 could not start";
    return r;
  }
  xmlDocPtr doc = xmlCtxtReadFile(ctxt, path.c_str(), nullptr, kLibxml2Options);
  if (doc && ctxt->wellFormed) {
    r.wellFormed = true;
    Builder(false, &r.normalised).Children(doc->children, &r.tree.nodes);
    CondenseText(&r.tree.nodes, &r.normalised);
    JoinCdata(&r.tree.nodes);
    // Takes the normalisations of the second pass and is dropped, so that `r.normalised` describes
    // only the comparable tree.
    Normalised same;
    Builder(true, &same).Children(doc->children, &r.exactTree.nodes);
    CondenseText(&r.exactTree.nodes, &same);
    JoinCdata(&r.exactTree.nodes);
    WordsBuilder(&r.words).Document(doc);
  } else {
    const xmlError* e = first.code ? &first : xmlCtxtGetLastError(ctxt);
    std::string message = e && e->message ? e->message : "not read";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    r.kind = MessageKind(message);
    r.error = message + " (line " + std::to_string(e ? e->line : 0) + ")";
  }
  // Freeing the parser context does not free the document, so it has its own call. The trees and
  // words hold copies of its strings and stay valid.
  if (doc) xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  // `r.error` and `r.kind` are copies, so the message made by xmlMemStrdup can go now.
  xmlFree(first.message);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return r;
}

}  // namespace compare
