// Counts what the C heap hands out while a measurement window is open. The whole
// process allocates through malloc and friends, so replacing them here sees every
// library alike: Kelp's operator new, pugixml's and libxml2's malloc, zlib's buffers.
#ifndef KELP_BENCH_ALLOC_COUNT_H_
#define KELP_BENCH_ALLOC_COUNT_H_

#include <stddef.h>

namespace bench {

struct HeapCount {
  size_t allocations = 0;  // calls that returned a block (realloc counts as one)
  long long live = 0;      // usable bytes allocated minus usable bytes freed
  long long peak = 0;      // the highest `live` reached
};

// False when this build cannot replace the allocator (under a sanitizer, which
// replaces it itself); the counts are then always zero.
bool HeapCountWorks();
// Starts counting from zero. Windows do not nest.
void StartHeapCount();
// Stops counting and returns what the window saw.
HeapCount StopHeapCount();

}  // namespace bench

#endif  // KELP_BENCH_ALLOC_COUNT_H_
