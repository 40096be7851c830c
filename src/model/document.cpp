// The document: its name, its error state (first error wins until the next parse
// clears it) and copying. The messages are fixed texts that callers match on.
#include <algorithm>
#include <cassert>
#include <new>
#include <string>

#include "kelpdll.h"
#include "model/error.h"
#include "model/location.h"
#include "model/tree.h"

namespace {

constexpr const char* kErrorString[KELP_ERROR_STRING_COUNT] = {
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
    "Error in compressed data.",
    "Error in character encoding.",
    "Error document exceeds the load limit.",
};

constexpr size_t LongestMessage() {
  size_t longest = 0;
  for (const char* message : kErrorString)
    longest = std::max(longest, std::char_traits<char>::length(message));
  return longest;
}

// Room for the longest message, taken when the document is made, so that recording an
// error never allocates: "Memory allocation failed." must be recordable when memory
// has run out. Without the room a message that cannot be stored is left empty.
void ReserveMessageRoom(KELP_STRING* desc) {
  try {
    desc->reserve(LongestMessage());
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

KelpDocument::KelpDocument() : KelpNode(KelpNode::DOCUMENT) {
  ReserveMessageRoom(&errorDesc);
  ClearError();
}

KelpDocument::KelpDocument(const char* documentName) : KelpDocument() {
  value = OrEmpty(documentName);
}

KelpDocument::KelpDocument(const KELP_STRING& documentName) : KelpDocument() {
  value = documentName;
}

// The copy keeps errorId 0 and no error location: only the flag and message travel.
KelpDocument::KelpDocument(const KelpDocument& copy) : KelpNode(KelpNode::DOCUMENT) {
  ReserveMessageRoom(&errorDesc);
  copy.CopyTo(this);
}

void KelpDocument::operator=(const KelpDocument& copy) {
  kelp::Assign(
      this, copy, [this] { Clear(); }, [this](const KelpDocument& from) { from.CopyTo(this); });
}

KelpDocument::~KelpDocument() {}

// A copy that runs out of memory keeps what it could copy and records
// KELP_ERROR_OUT_OF_MEMORY, since a copy constructor or assignment has no result to
// report with.
void KelpDocument::CopyTo(KelpDocument* target) const {
  bool complete = false;
  try {
    KelpNode::CopyTo(target);
    target->keepWhiteSpace = keepWhiteSpace;
    target->legacyEncoding = legacyEncoding;
    target->loadLimit = loadLimit;
    target->fileCodePage = fileCodePage;
    target->fileEncoding = fileEncoding;
    target->fileEncodingMark = fileEncodingMark;
    target->error = error;
    target->errorDesc = errorDesc.c_str();
    complete = kelp::CopyChildren(*this, target);
  } catch (const std::bad_alloc&) {
  }
  if (!complete) {
    target->error = false;
    kelp::RecordError(target, KELP_ERROR_OUT_OF_MEMORY);
  }
}

bool KelpDocument::SetFileEncoding(KelpFileEncoding encoding, bool mark, const char* codePage) {
  try {
    fileCodePage = OrEmpty(codePage);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fileEncoding = encoding;
  fileEncodingMark = mark;
  return true;
}

KelpNode* KelpDocument::Clone() const {
  KelpDocument* clone = new (std::nothrow) KelpDocument();
  if (!clone) return 0;
  CopyTo(clone);
  // A copy carries no error code of its own, so this one is the copy's failure.
  if (clone->errorId == KELP_ERROR_OUT_OF_MEMORY) {
    delete clone;
    return 0;
  }
  return clone;
}

void KelpDocument::SetError(int err, const char* pos, KelpParsingData* data,
                            KelpEncoding encoding) {
  if (error) return;  // the first error stays until the next parse clears it
  assert(err > 0 && err < KELP_ERROR_STRING_COUNT);
  error = true;
  errorId = err;
  // A code outside the table is a caller's error; it must not read past the table.
  try {
    errorDesc = kErrorString[(err > 0 && err < KELP_ERROR_STRING_COUNT) ? err : KELP_ERROR];
  } catch (const std::bad_alloc&) {
    errorDesc.clear();
  }
  errorLocation.Clear();
  if (pos && data) {
    data->Stamp(pos, encoding);
    errorLocation = data->Cursor();
  }
}
