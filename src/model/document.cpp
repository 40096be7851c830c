// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

KelpDocument::KelpDocument() : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {}
KelpDocument::KelpDocument(const char*) : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {}
KelpDocument::KelpDocument(const KELP_STRING&) : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {}
KelpDocument::KelpDocument(const KelpDocument&) : KelpNode(KelpNode::DOCUMENT), error(false), errorId(0), tabsize(4), useBom(false) {}
void KelpDocument::operator=(const KelpDocument&) {}
KelpDocument::~KelpDocument() {}
void KelpDocument::CopyTo(KelpDocument*) const {}
KelpNode* KelpDocument::Clone() const { return 0; }
void KelpDocument::SetError(int, const char*, KelpParsingData*, KelpEncoding) {}
