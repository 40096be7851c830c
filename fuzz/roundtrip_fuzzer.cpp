// What parses and prints must parse again, and settle: a print of the re-parsed tree,
// parsed once more, prints the same. The first print may still change once, because
// the first parse can keep runs of white space that the printed text then condenses
// (an '&' that starts no reference vanishes and leaves the spaces around it). Checked
// for the indented C stream layout and the compact string layout alike.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "fuzz_support.h"
#include "kelpdll.h"
#include "parser/doctype.h"

namespace {

enum Layout { kIndented, kCompact };

std::string PrintIn(const KelpDocument& doc, Layout layout) {
  if (layout == kIndented) return kelp_fuzz::PrintToString(doc);
  std::string out;
  out << doc;
  return out;
}

// In UTF-8 mode a lead byte takes the bytes after it whole, whatever they are, so a
// lead byte before markup swallows the markup's first bytes differently each time the
// text is printed and read. Only text whose multi-byte sequences are complete in the
// parser's own terms is expected to settle.
bool SequencesComplete(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 1;
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Comment bodies and declaration values are written as stored, but they were read
// with references decoded, so a body or value that now holds an '&', or the text that
// ends it, reads back as something else or not at all. And the printer hands "&#x" in
// text and attribute values through unescaped up to the next ';', so that a host can
// write character references; what it decoded to such text need not be one. Trees
// with either are out of scope.
bool HoldsHexReference(const std::string& s) { return s.find("&#x") != std::string::npos; }

// A document type declaration that never closed (a quote or an internal subset left
// open) was cut at its first '>'; printed, it may find its close in text that reads
// differently once escaped. Only one that closes exactly at its own end reads back.
bool OpenDoctype(const std::string& v) {
  if (v.compare(0, 8, "!DOCTYPE") != 0) return false;
  kelp::DoctypeScanner scanner;
  for (char c : v)
    if (scanner.Feed(c)) return true;
  return !scanner.Feed('>');
}

bool RawPartsReadBack(const KelpNode* node) {
  switch (static_cast<KelpNode::NodeType>(node->Type())) {
    case KelpNode::DOCUMENT:
      break;
    case KelpNode::UNKNOWN:
      if (OpenDoctype(node->ValueStr())) return false;
      break;
    case KelpNode::TEXT:
      if (!node->ToText()->CDATA() && HoldsHexReference(node->ValueStr())) return false;
      break;
    case KelpNode::ELEMENT:
      for (const KelpAttribute* a = node->ToElement()->FirstAttribute(); a; a = a->Next())
        if (HoldsHexReference(a->NameString()) || HoldsHexReference(a->ValueStr())) return false;
      break;
    case KelpNode::COMMENT: {
      const std::string& body = node->ValueStr();
      if (body.find('&') != std::string::npos || body.find("-->") != std::string::npos)
        return false;
      break;
    }
    case KelpNode::DECLARATION: {
      const KelpDeclaration* decl = node->ToDeclaration();
      for (const char* field : {decl->Version(), decl->Encoding(), decl->Standalone()})
        if (strpbrk(field, "&\"")) return false;
      break;
    }
  }
  for (const KelpNode* child = node->FirstChild(); child; child = child->NextSibling())
    if (!RawPartsReadBack(child)) return false;
  return true;
}

// Parses `printed` and prints the result in the same layout.
std::string Reprint(const std::string& printed, KelpEncoding encoding, Layout layout) {
  KelpDocument again;
  const char* end = again.Parse(printed.c_str(), 0, encoding);
  if (!end || again.Error()) {
    fprintf(stderr, "the %s print does not parse again: %s at %d:%d\n%s\n",
            layout == kIndented ? "indented" : "compact", again.ErrorDesc(), again.ErrorRow(),
            again.ErrorCol(), printed.c_str());
    kelp_fuzz::Fail("printed text does not parse again");
  }
  return PrintIn(again, layout);
}

void CheckStable(const KelpDocument& doc, KelpEncoding encoding, Layout layout) {
  std::string printed = PrintIn(doc, layout);
  if (encoding != KELP_ENCODING_LEGACY && !SequencesComplete(printed)) return;
  std::string reprinted = Reprint(printed, encoding, layout);
  if (reprinted == printed) return;
  printed = reprinted;
  reprinted = Reprint(printed, encoding, layout);
  if (reprinted != printed) {
    const char* name = layout == kIndented ? "indented" : "compact";
    fprintf(stderr, "first %s print:\n%s\nsecond:\n%s\n", name, printed.c_str(), reprinted.c_str());
    kelp_fuzz::Fail("the print changes across a round trip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  static const KelpEncoding kEncodings[] = {KELP_ENCODING_UNKNOWN, KELP_ENCODING_UTF8,
                                            KELP_ENCODING_LEGACY};
  for (KelpEncoding encoding : kEncodings) {
    KelpDocument doc;
    // A parse that stopped early, with or without an error, leaves a partial tree.
    if (!doc.Parse(text.c_str(), 0, encoding) || doc.Error()) continue;
    if (!RawPartsReadBack(&doc)) continue;
    // Printing drops a byte-order mark, which is what settled UTF-8 the first time.
    KelpEncoding reparse = encoding;
    if (encoding == KELP_ENCODING_UNKNOWN && doc.UseBom()) reparse = KELP_ENCODING_UTF8;
    CheckStable(doc, reparse, kIndented);
    CheckStable(doc, reparse, kCompact);
  }
  return 0;
}
