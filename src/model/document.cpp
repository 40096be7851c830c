// The document: its name, its error state (first error wins until the next parse
// clears it) and copying. The messages are fixed texts that callers match on.
#include <cassert>

#include "kelpdll.h"
#include "model/tree.h"
#include "parser/location.h"

namespace {

const char* const kErrorString[KELP_ERROR_STRING_COUNT] = {
    "No error",
    "Error",
    "Failed to open file",
    "Memory allocation failed.",
    "Error parsing Element.",
    "Failed to read Element name",
    "Error reading Element value.",
    "Error reading Attributes.",
    "Error: empty tag.",
    "Error reading end tag.",
    "Error parsing Unknown.",
    "Error parsing Comment.",
    "Error parsing Declaration.",
    "Error document empty.",
    "Error null (0) or unexpected EOF found in input stream.",
    "Error parsing CDATA.",
    "Error when KelpDocument added to document, because KelpDocument can only be at the root.",
};

}  // namespace

KelpDocument::KelpDocument()
    : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {
  ClearError();
}

KelpDocument::KelpDocument(const char* documentName)
    : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {
  value = documentName;
  ClearError();
}

KelpDocument::KelpDocument(const KELP_STRING& documentName)
    : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {
  value = documentName;
  ClearError();
}

// The copy keeps errorId 0 and no error location: only the flag and message travel.
KelpDocument::KelpDocument(const KelpDocument& copy)
    : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {
  copy.CopyTo(this);
}

void KelpDocument::operator=(const KelpDocument& copy) {
  if (&copy == this) return;  // clearing first would destroy what is to be copied
  Clear();
  copy.CopyTo(this);
}

KelpDocument::~KelpDocument() {}

void KelpDocument::CopyTo(KelpDocument* target) const {
  KelpNode::CopyTo(target);
  target->error = error;
  target->errorDesc = errorDesc.c_str();
  kelp::CopyChildren(*this, target);
}

KelpNode* KelpDocument::Clone() const {
  KelpDocument* clone = new (std::nothrow) KelpDocument();
  if (!clone) return 0;
  CopyTo(clone);
  return clone;
}

void KelpDocument::SetError(int err, const char* pos, KelpParsingData* data,
                            KelpEncoding encoding) {
  if (error) return;  // the first error stays until the next parse clears it
  assert(err > 0 && err < KELP_ERROR_STRING_COUNT);
  error = true;
  errorId = err;
  // A code outside the table is a caller's error; it must not read past the table.
  errorDesc = kErrorString[(err > 0 && err < KELP_ERROR_STRING_COUNT) ? err : KELP_ERROR];
  errorLocation.Clear();
  if (pos && data) {
    data->Stamp(pos, encoding);
    errorLocation = data->Cursor();
  }
}
