// The one way the library records an error: parser, files and model alike.
#ifndef KELP_MODEL_ERROR_H_
#define KELP_MODEL_ERROR_H_

#include <string>

#include "kelpdll.h"
#include "model/location.h"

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

// Records KELP_ERROR_ENCODING on `doc` at the end of `decoded`, the text read before a
// fault of its character encoding, counted as the parser counts rows and columns. Clears
// an earlier error first, as the parse that the fault stopped would have.
inline void RecordEncodingFault(KelpDocument* doc, const std::string& decoded) {
  doc->ClearError();
  KelpParsingData data(decoded.c_str(), doc->TabSize(), 0, 0);
  doc->SetError(KELP_ERROR_ENCODING, decoded.c_str() + decoded.size(), &data, KELP_ENCODING_UTF8);
}

}  // namespace kelp

#endif  // KELP_MODEL_ERROR_H_
