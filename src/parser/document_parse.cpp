// The document parse and node identification.
//
// A document reads top-level nodes until the text ends or something that is not markup
// follows; such trailing text is left alone and its position returned. The encoding is
// settled at most once per parse: by a UTF-8 byte-order mark at the very start, or by
// the first declaration read while it is still unknown. Until then the text is read
// byte by byte.
//
// A node that fails stays linked with what it read. When its failure left no error on
// the document (a malformed or unclosed declaration, a comment with a bad character
// reference), the document records one itself, so that a parse which dropped the rest
// of its input never looks like a success.
#include <cstring>
#include <memory>
#include <new>

#include "kelpdll.h"
#include "model/error.h"
#include "model/location.h"
#include "parser/char_decode.h"
#include "parser/parse_context.h"
#include "parser/scan.h"

namespace {

// The encoding after `node` was read: the first declaration read while the encoding is
// still unknown settles it, for the rest of the parse.
KelpEncoding SettledBy(const KelpNode* node, KelpEncoding encoding) {
  if (encoding != KELP_ENCODING_UNKNOWN) return encoding;
  const KelpDeclaration* declaration = node->ToDeclaration();
  if (!declaration) return encoding;
  assert(declaration->Encoding());
  return kelp::EncodingNamed(declaration->Encoding());
}

}  // namespace

const char* KelpDocument::Parse(const char* p, KelpParsingData* previous, KelpEncoding encoding) {
  return kelp::ReportingOutOfMemory(this, [&]() -> const char* {
    ClearError();
    if (!p || !*p) {
      kelp::RecordError(this, KELP_ERROR_DOCUMENT_EMPTY);
      return 0;
    }

    location.row = previous ? previous->Cursor().row : 0;
    location.col = previous ? previous->Cursor().col : 0;
    KelpParsingData data(p, TabSize(), location.row, location.col);
    data.SetDocument(this);

    if (encoding == KELP_ENCODING_UNKNOWN && kelp::IsByteOrderMark(p)) {
      encoding = KELP_ENCODING_UTF8;
      useBom = true;
    }
    legacyEncoding = kelp::IsLegacy(encoding);

    const bool hadChildren = firstChild != 0;
    bool markupRead = false;
    p = kelp::SkipWhiteSpace(p, encoding);
    while (p && *p) {
      if (*p != '<') {
        const char* start = p;
        p = ReadTopLevelText(p, &data, encoding);
        // A malformed character reference fails the text, as in an element; in input
        // with no markup at all the document is empty, whatever its text holds.
        if (!p && (markupRead || hadChildren || strchr(start, '<')))
          kelp::RecordError(this, KELP_ERROR_READING_ELEMENT_VALUE);
        if (!p || !*p) break;
        continue;  // at the '<' of the next node
      }
      KelpNode* node = Identify(p, encoding);
      if (!node) break;
      markupRead = true;
      p = node->Parse(p, &data, encoding);
      LinkEndChild(node);

      if (!p && !Error() && kelp::SilentFailure(node)) {
        // Reported where the node starts. Its attributes were stamped after that, and
        // stamps only move forward, so the node's own location is copied in.
        kelp::RecordError(this, kelp::SilentFailure(node));
        errorLocation = node->location;
      }
      encoding = SettledBy(node, encoding);
      legacyEncoding = kelp::IsLegacy(encoding);

      if (!p) break;
      // Input that ends right after a node is a complete parse: return the terminator,
      // which the skip below would turn into "absent".
      if (!*p) return p;
      p = kelp::SkipWhiteSpace(p, encoding);
    }

    // Text alone makes no document: the texts read are dropped again.
    if (!hadChildren && !markupRead && !Error()) {
      Clear();
      kelp::RecordError(this, KELP_ERROR_DOCUMENT_EMPTY);
      return 0;
    }
    return Error() ? 0 : p;
  });
}

const char* KelpDocument::ReadTopLevelText(const char* p, KelpParsingData* data,
                                           KelpEncoding encoding) {
  KelpText* text = new (std::nothrow) KelpText("");
  if (!text) {
    kelp::RecordError(this, KELP_ERROR_OUT_OF_MEMORY);
    return 0;
  }
  std::unique_ptr<KelpText> owned(text);
  const char* end = kelp::ReadTopLevelText(p, data, encoding, kelp::CondensesText(this),
                                           &text->location, &text->value);
  if (!end) return 0;
  if (!kelp::IsBlank(text->value)) LinkEndChild(owned.release());
  return end;
}

KelpNode* KelpNode::Identify(const char* p, KelpEncoding encoding) {
  p = kelp::SkipWhiteSpace(p, encoding);
  if (!p || *p != '<') return 0;

  KelpNode* node = 0;
  switch (kelp::KindOfMarkup(p, encoding)) {
    case kelp::kMarkupDeclaration:
      node = new (std::nothrow) KelpDeclaration();
      break;
    case kelp::kMarkupComment:
      node = new (std::nothrow) KelpComment();
      break;
    case kelp::kMarkupCdata: {
      KelpText* text = new (std::nothrow) KelpText("");
      if (text) text->SetCDATA(true);
      node = text;
      break;
    }
    case kelp::kMarkupElement:
      node = new (std::nothrow) KelpElement("");
      break;
    case kelp::kMarkupUnknown:
      node = new (std::nothrow) KelpUnknown();
      break;
  }

  if (!node) {
    kelp::RecordError(GetDocument(), KELP_ERROR_OUT_OF_MEMORY);
    return 0;
  }
  node->parent = this;
  return node;
}
