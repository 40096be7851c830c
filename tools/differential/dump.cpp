/*
 * Writes a parsed document as text: a line for the error state, then the node tree, then the
 * output of each way to print it. DumpDocument runs these steps in that order whether or not the
 * read failed, and all of them append to the same string. Values and printed forms pass through
 * Quote, so a line end inside them cannot break the line layout.
 */
#include "dump.h"

#include <assert.h>
#include <stdio.h>
#include <stdlib.h>

#include <sstream>

namespace differential {
namespace {

void Number(long value, std::string* out) { *out += std::to_string(value); }

void Position(const KelpBase& base, std::string* out) {
  Number(base.Row(), out);
  *out += ':';
  Number(base.Column(), out);
}

// Every kind, no default: a new kind does not build until the dump names it.
const char* KindName(KelpNode::NodeType type) {
  switch (type) {
    case KelpNode::DOCUMENT:
      return "document";
    case KelpNode::ELEMENT:
      return "element";
    case KelpNode::COMMENT:
      return "comment";
    case KelpNode::UNKNOWN:
      return "unknown";
    case KelpNode::TEXT:
      return "text";
    case KelpNode::DECLARATION:
      return "declaration";
  }
  // Reached when the cast integer matches no enumerator; with NDEBUG set the assert vanishes and
  // the placeholder is returned.
  assert(!"a node of no known kind");
  return "type?";
}

void Node(const KelpNode& node, int depth, std::string* out) {
  out->append(static_cast<size_t>(depth) * 2, ' ');
  *out += KindName(static_cast<KelpNode::NodeType>(node.Type()));
  *out += ' ';
  Position(node, out);
  *out += ' ';
  Quote(node.ValueStr(), out);
  if (const KelpText* text = node.ToText()) {
    if (text->CDATA()) *out += " cdata";
  }
  if (const KelpDeclaration* decl = node.ToDeclaration()) {
    *out += " version=";
    Quote(decl->Version(), out);
    *out += " encoding=";
    Quote(decl->Encoding(), out);
    *out += " standalone=";
    Quote(decl->Standalone(), out);
  }
  *out += '\n';
  if (const KelpElement* element = node.ToElement()) {
    for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      out->append(static_cast<size_t>(depth) * 2 + 2, ' ');
      *out += "@ ";
      Position(*a, out);
      *out += ' ';
      Quote(a->NameString(), out);
      *out += '=';
      Quote(a->ValueStr(), out);
      *out += '\n';
    }
  }
}

// Depth-first without recursion: trees may be as deep as the parser allows.
void Tree(const KelpDocument& doc, std::string* out) {
  int depth = 0;
  const KelpNode* node = &doc;
  while (node) {
    Node(*node, depth, out);
    if (node->FirstChild()) {
      node = node->FirstChild();
      ++depth;
      continue;
    }
    while (node && node != &doc && !node->NextSibling()) {
      node = node->Parent();
      --depth;
    }
    node = node && node != &doc ? node->NextSibling() : nullptr;
  }
}

void Printed(const char* label, const std::string& text, std::string* out) {
  *out += label;
  *out += ' ';
  Quote(text, out);
  *out += '\n';
}

void Prints(const KelpDocument& doc, std::string* out) {
  char* data = nullptr;
  size_t size = 0;
  if (FILE* mem = open_memstream(&data, &size)) {
    doc.Print(mem, 0);
    // The buffer and its size are valid only once the stream is flushed or closed, so the close
    // precedes their use; the buffer is then ours to free.
    fclose(mem);
    Printed("print", std::string(data, size), out);
    free(data);
  }
  std::string s;
  s << doc;
  Printed("string", s, out);
  std::ostringstream os;
  os << doc;
  Printed(os.good() ? "ostream" : "ostream(bad)", os.str(), out);
  KelpPrinter indented;
  bool ok = doc.Accept(&indented);
  Printed(ok ? "printer" : "printer(failed)", indented.Str(), out);
  KelpPrinter compact;
  // The mode has to be set before Accept, which does the printing.
  compact.SetStreamPrinting();
  ok = doc.Accept(&compact);
  Printed(ok ? "compact" : "compact(failed)", compact.Str(), out);
  // Printed with the same operator as the "string" line, so a difference between the two lines
  // points to the copy.
  KelpDocument copy(doc);
  std::string copied;
  copied << copy;
  Printed("copy", copied, out);
}

}  // namespace

void Quote(const std::string& bytes, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  *out += '"';
  // Unsigned, so that bytes from 0x80 up give a valid index in c >> 4. The quote and the backslash
  // are escaped too, which keeps the form unambiguous: a line feed becomes \x0a, while a literal
  // backslash becomes \x5c.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      *out += static_cast<char>(c);
    } else {
      *out += "\\x";
      *out += kHex[c >> 4];
      *out += kHex[c & 15];
    }
  }
  *out += '"';
}

void DumpDocument(const KelpDocument& doc, std::string* out) {
  *out += "error ";
  Number(doc.Error(), out);
  *out += " id ";
  Number(doc.ErrorId(), out);
  *out += " at ";
  Number(doc.ErrorRow(), out);
  *out += ':';
  Number(doc.ErrorCol(), out);
  *out += ' ';
  Quote(doc.ErrorDesc(), out);
  *out += " bom ";
  Number(doc.UseBom(), out);
  *out += '\n';
  Tree(doc, out);
  Prints(doc, out);
}

}  // namespace differential
