/*
 * Turns a node and its subtree into text in one sink, with the settings choosing the indented or
 * the printer's layout. A byte-order mark must come first, and which references stay as they are
 * is worked out from the owning document before the layout starts. The flush comes last and its
 * result is the answer, so a caller's KelpWriter, wrapped in a sink, takes the same path.
 */
#include "output/write.h"

#include "output/indented_layout.h"
#include "output/printer_layout.h"

// KelpWriter's settings, as the library's writer takes them.
class KelpWriterSettings {
 public:
  static kelp::WriteSettings Of(const KelpWriter& writer) {
    kelp::WriteSettings settings;
    settings.printerLayout = writer.printerLayout;
    settings.depth = writer.depth;
    settings.indent = &writer.indent;
    settings.lineBreak = &writer.lineBreak;
    settings.byteOrderMark = writer.byteOrderMark;
    return settings;
  }
};

namespace kelp {

namespace {

const char kByteOrderMark[3] = {'\xEF', '\xBB', '\xBF'};

// Whether the document holds a document type declaration, which may declare entities:
// the parse keeps it as unknown markup at the top level.
bool HasDocumentType(const KelpDocument& document) {
  for (const KelpNode* node = document.FirstChild(); node; node = node->NextSibling()) {
    // Only the first eight bytes count and case matters: "!DOCTYPE a" matches, "!doctype a" does
    // not, and a shorter value simply differs.
    if (node->Type() == KelpNode::UNKNOWN && node->ValueStr().compare(0, 8, "!DOCTYPE") == 0)
      return true;
  }
  return false;
}

}  // namespace

References KeptReferences(const KelpDocument* document) {
  References keep;
  if (document) {
    // Under a legacy encoding the parse may leave a reference as text, such as "&#x20AC;" for code
    // point 0x20AC.
    keep.character = document->LegacyEncoding();
    keep.entity = HasDocumentType(*document);
  }
  return keep;
}

WriteSettings WriteSettings::Indented(int depth) {
  WriteSettings settings;
  settings.depth = depth;
  return settings;
}

WriteSettings WriteSettings::Saved() {
  WriteSettings settings;
  settings.byteOrderMark = true;
  return settings;
}

WriteSettings WriteSettings::Compact() {
  // Static because the settings hold only pointers, which must stay valid after this returns.
  static const KELP_STRING kNone;
  WriteSettings settings;
  settings.printerLayout = true;
  settings.indent = &kNone;
  settings.lineBreak = &kNone;
  return settings;
}

bool Write(const KelpNode& node, const WriteSettings& settings, Sink& out) {
  if (settings.byteOrderMark && node.Type() == KelpNode::DOCUMENT) {
    const KelpDocument* document = node.ToDocument();
    if (document && document->UseBom()) out.Put(kByteOrderMark, sizeof kByteOrderMark);
  }
  const References keep = KeptReferences(node.GetDocument());
  if (settings.printerLayout) {
    // Each write starts its own layout state at depth 0, so settings.depth has no effect here.
    // Both string pointers must be set, as they are dereferenced unchecked.
    int depth = 0;
    bool inlineText = false;
    PrinterLayout layout(depth, inlineText, *settings.indent, *settings.lineBreak, keep, out);
    WritePrinterLayout(node, layout);
  } else {
    WriteIndented(node, settings.depth, keep, out);
  }
  return out.Flush();
}

}  // namespace kelp

bool KelpNode::Write(KelpWriter& writer) const {
  kelp::WriterSink out(writer);
  return kelp::Write(*this, KelpWriterSettings::Of(writer), out);
}
