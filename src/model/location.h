// Rows and columns of one document parse, computed lazily: the tracker walks the input
// only up to the positions where a node, an attribute or an error needs a location.
#ifndef KELP_MODEL_LOCATION_H_
#define KELP_MODEL_LOCATION_H_

#include "kelpdll.h"

class KelpParsingData {
 public:
  // REQUIRES: start is not null.
  KelpParsingData(const char* start, int tabsize, int row, int col);

  // Advances the cursor to `now`; stamps only move forward.
  void Stamp(const char* now, KelpEncoding encoding);
  const KelpCursor& Cursor() const { return cursor; }

  // The document being parsed, so that node parsers need not walk up to it for every
  // node; null when the tracker was made without one.
  void SetDocument(KelpDocument* doc) { document = doc; }
  KelpDocument* Document() const { return document; }

 private:
  KelpParsingData(const KelpParsingData&);
  void operator=(const KelpParsingData&);

  KelpCursor cursor;
  const char* stamp;
  int tabsize;
  KelpDocument* document = nullptr;
};

#endif  // KELP_MODEL_LOCATION_H_
