// Turning a tree that Kelp loaded into the common tree.
#ifndef KELP_TOOLS_COMPARE_FROM_KELP_H_
#define KELP_TOOLS_COMPARE_FROM_KELP_H_

#include "kelpdll.h"
#include "tree.h"

namespace compare {

// The tree as Kelp stores it: every node, declarations and unknown markup included,
// attributes in their order, values as stored. Only adjacent CDATA sections are
// joined. Two loads of the same document give equal trees.
Tree StoredTree(const KelpDocument& doc);

// The tree as comparable with libxml2's: the leading XML declaration left out; in a
// document that declares an encoding other than UTF-8 (and has no byte-order mark),
// every string converted from that encoding to UTF-8 and every stored «&#x...;» in
// text and attribute values read as its character; processing instructions split into
// target and data, a doctype reduced to its root name; attributes sorted by name; text
// condensed, blank text dropped and adjacent CDATA joined.
Tree ComparableTree(const KelpDocument& doc, bool hasBom, Normalised* normalised);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_FROM_KELP_H_
