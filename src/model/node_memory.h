// Memory for nodes and attributes.
//
// A parse makes one heap object per node and per attribute, and destroying the tree frees
// them all again; through the C allocator that is a third of a parse and most of a
// destroy. These objects come instead from 64 KiB slabs of equal blocks, one slab list per
// size class and thread: allocating pops a block off the current slab's free list, freeing
// pushes it back, both without a lock.
//
// - A block freed on a thread other than the one that allocated it goes onto its slab's
//   lock-free remote list; the owning thread takes those blocks back when it runs short,
//   so a tree built on one thread and destroyed on another does not make memory grow.
// - A slab whose blocks are all free goes back to a process-wide cache of 64 MiB. Past
//   the cache, slabs are given back with MADV_FREE in batches of 64 MiB, in runs of
//   neighbours, and stay mapped: the system reclaims their pages when it needs memory,
//   and the next large tree reuses them without faulting them in. A thread that ends
//   hands its slabs over (the next new thread adopts them) after giving its empty slabs
//   back and trimming the cache to 4 MiB. ReleaseCached (KelpReleaseMemory) drops every
//   cached page at once.
// - A fresh slab links its blocks as it hands them out, so a small tree touches a page
//   or so per size class rather than whole slabs.
// - Blocks larger than the largest size class are separate allocations with a slab header
//   of their own, so every block finds its slab by masking its address.
// - Under AddressSanitizer everything goes to the global operator new, so the sanitizer
//   sees every block; tests may ask for the same at start-up (UseGlobalHeap) so that a
//   replaced global operator new observes node and attribute allocations.
#ifndef KELP_MODEL_NODE_MEMORY_H_
#define KELP_MODEL_NODE_MEMORY_H_

#include <cstddef>
#include <cstdint>

namespace kelp {
namespace node_memory {

// A block of at least `size` bytes, aligned for any object; null when memory runs out.
void* Allocate(std::size_t size) noexcept;

// Frees a block from Allocate; null is ignored. Any thread may free any block.
void Free(void* block) noexcept;

// Routes every later allocation (and the frees of those blocks) to the global operator
// new and delete. Takes effect only before the first allocation of the process; returns
// whether the global heap is in use afterwards. The test seam through which a program
// that replaces the global operator new (the allocation-failure tests) sees node and
// attribute allocations.
bool UseGlobalHeap() noexcept;

// False when blocks come from the global heap (under AddressSanitizer, or after
// UseGlobalHeap); the figures of CurrentUsage then stay 0.
bool PoolInUse() noexcept;

// What the allocator holds from the system, for tests and measurements.
struct Usage {
  std::size_t slabBytes;      // slabs owned by threads (in use or partly free)
  std::size_t cachedBytes;    // empty slabs kept for reuse
  std::size_t largeBytes;     // blocks above the largest size class
  std::size_t releasedBytes;  // empty slabs given back to the system, still mapped
};
Usage CurrentUsage() noexcept;

// Gives every cached empty slab back to the system at once, and the calling thread's
// empty slabs with them (KelpReleaseMemory).
void ReleaseCached() noexcept;

// The inline path of a free, for code that frees many blocks in a row (the teardown of
// a tree): what the allocator's own Free does first, without the call.

constexpr std::size_t kSlabSize = 64 * 1024;  // slabs are aligned to their size

struct Block {
  Block* next;
};

struct Heap;  // a thread's slabs, one list per size class

// The start of every slab: all that a free on the slab owner's thread touches.
struct SlabFront {
  Heap* owner;       // the heap of the thread that allocates from it; never null
  Block* free;       // blocks ready to be handed out
  std::size_t used;  // blocks handed out and not yet back on `free`
  bool full;         // on the owner's list of full slabs
};

inline SlabFront* SlabOf(void* block) {
  return reinterpret_cast<SlabFront*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabSize - 1));
}

// The calling thread's heap: never null, and &noHeap, which holds no slab, until the
// thread takes memory in the pool mode. Only a real heap may be given to FreeOwn: no
// other is known to own the slab a block's address leads to, and in the global-heap
// mode there is no slab there.
extern Heap noHeap;
extern __thread Heap* threadHeap __attribute__((tls_model("initial-exec")));

// After a free onto `s`, its owner's slab, left full or empty: moves or gives it back.
void FreedToOwnSlab(SlabFront* s) noexcept;

// Frees `block` (not null) when it is a small block from `heap`, the calling thread's
// heap (not &noHeap), and returns true; otherwise does nothing and returns false.
inline bool FreeOwn(Heap* heap, void* block) noexcept {
  SlabFront* s = SlabOf(block);
  if (__builtin_expect(s->owner != heap, 0)) return false;
  Block* b = static_cast<Block*>(block);
  b->next = s->free;
  s->free = b;
  if (__builtin_expect(--s->used == 0 || s->full, 0)) FreedToOwnSlab(s);
  return true;
}

// Calls `run` with a function object that frees blocks as Free does, for code that
// frees many blocks in a row on one thread: the heap is looked up once, and the test
// that guards FreeOwn is made once instead of for every block.
template <typename Run>
void WithFreer(Run run) {
  Heap* heap = threadHeap;
  if (heap == &noHeap)
    run([](void* block) { Free(block); });
  else
    run([heap](void* block) {
      if (!FreeOwn(heap, block)) Free(block);
    });
}

}  // namespace node_memory
}  // namespace kelp

// UseGlobalHeap for test programs linked against the shared library, under a C name that
// is exported but kept out of the public header.
extern "C" __attribute__((visibility("default"))) bool kelp_use_global_node_heap(void) noexcept;

#endif  // KELP_MODEL_NODE_MEMORY_H_
