// STUB: placeholder definitions so the library links; replaced by the real code.
#include "parser/location.h"

KelpParsingData::KelpParsingData(const char* start, int _tabsize, int row, int col)
    : stamp(start), tabsize(_tabsize) { cursor.row = row; cursor.col = col; }
void KelpParsingData::Stamp(const char*, KelpEncoding) {}
