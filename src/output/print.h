// Whole-tree printing for the savers: the layout of Print and PrintGZ, reporting
// whether every byte reached its destination.
#ifndef KELP_OUTPUT_PRINT_H_
#define KELP_OUTPUT_PRINT_H_

#include "kelpdll.h"

namespace kelp {

// Prints `node` at `depth` exactly as node.Print(file, depth) does; false when a write
// failed.
bool PrintTo(const KelpNode& node, int depth, FILE* file);
// The same bytes into a zlib gzFile (passed untyped) as node.PrintGZ does.
bool PrintToGz(const KelpNode& node, int depth, void* gzFile);

}  // namespace kelp

#endif  // KELP_OUTPUT_PRINT_H_
