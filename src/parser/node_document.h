// The document that receives a node's parse errors.
#ifndef KELP_PARSER_NODE_DOCUMENT_H_
#define KELP_PARSER_NODE_DOCUMENT_H_

#include "kelpdll.h"
#include "parser/location.h"

namespace kelp {

// During a document parse every node being read hangs below that document, so the
// tracker's document is the answer; walking the parent links for each node would cost
// time in proportion to the nesting depth.
inline KelpDocument* DocumentOf(KelpNode* node, KelpParsingData* data) {
  if (data && data->Document()) return data->Document();
  return node->GetDocument();
}

// Records an error on `doc` when there is one.
inline void Fail(KelpDocument* doc, int err, const char* pos, KelpParsingData* data,
                 KelpEncoding encoding) {
  if (doc) doc->SetError(err, pos, data, encoding);
}

}  // namespace kelp

#endif  // KELP_PARSER_NODE_DOCUMENT_H_
