// The one indented layout of written XML, shared by Print, PrintGZ and the savers.
#ifndef KELP_OUTPUT_LAYOUT_H_
#define KELP_OUTPUT_LAYOUT_H_

#include "kelpdll.h"
#include "output/sink.h"

namespace kelp {

// Writes `node` and its subtree at nesting level `depth`. Walks the tree by its links,
// so the depth of the tree never reaches the C stack.
void PrintTree(const KelpNode& node, int depth, Sink& out);

}  // namespace kelp

#endif  // KELP_OUTPUT_LAYOUT_H_
