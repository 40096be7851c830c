// The text form of everything a read gives a host: the error state, every node's type,
// value and position, every attribute's name, value and position, and what each printer
// writes for the tree. Two builds of the library that behave alike dump alike, byte for
// byte, so a plain comparison of dumps finds every difference.
#ifndef KELP_DIFFERENTIAL_DUMP_H_
#define KELP_DIFFERENTIAL_DUMP_H_

#include <string>

#include "kelpdll.h"

namespace differential {

// Appends `bytes` quoted, every byte that is not printable ASCII written as \xNN.
void Quote(const std::string& bytes, std::string* out);

// Appends the dump of `doc` after a read: the error state, the tree, the printed forms.
void DumpDocument(const KelpDocument& doc, std::string* out);

}  // namespace differential

#endif  // KELP_DIFFERENTIAL_DUMP_H_
