// The one way the library records an error: parser, files and model alike.
#ifndef KELP_MODEL_ERROR_H_
#define KELP_MODEL_ERROR_H_

#include "kelpdll.h"

namespace kelp {

// Records `err` on `doc` unless it holds an error already (the first one stays until the
// next parse clears it); a node outside any document has nowhere to record, so a null
// `doc` records nothing. With a position and the parse's tracker (both or neither) the
// error gets the row and column of that position.
inline void RecordError(KelpDocument* doc, int err, const char* pos = nullptr,
                        KelpParsingData* data = nullptr,
                        KelpEncoding encoding = KELP_ENCODING_UNKNOWN) {
  if (doc) doc->SetError(err, pos, data, encoding);
}

}  // namespace kelp

#endif  // KELP_MODEL_ERROR_H_
