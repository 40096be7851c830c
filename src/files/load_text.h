// The last step of every load, plain or compressed, once the file is in memory.
#ifndef KELP_FILES_LOAD_TEXT_H_
#define KELP_FILES_LOAD_TEXT_H_

#include <stddef.h>

#include "kelpdll.h"

namespace kelp {

// Folds the line ends of the `length` bytes in `buf` (which holds one byte more, for the
// terminator) and parses the result into `doc`. True when the document records no
// error afterwards; a parse that stopped short without recording anything records
// KELP_ERROR. The caller still owns and releases `buf`.
bool ParseLoadedText(KelpDocument* doc, char* buf, size_t length, KelpEncoding encoding);

}  // namespace kelp

#endif  // KELP_FILES_LOAD_TEXT_H_
