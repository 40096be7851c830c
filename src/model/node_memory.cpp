// See node_memory.h.
//
// Ownership rules that keep the lock-free paths sound:
// - A slab's `free` list, `used` count and list links belong to the thread whose heap
//   owns it; other threads only push onto `remote`, and set their class's
//   `remotePending` flag so that the owner looks for those blocks before it takes a new
//   slab.
// - Heaps are never freed: a thread that ends marks its heap orphaned and the next new
//   thread adopts it, so a late free on another thread may still read its heap. While a
//   heap is orphaned, its slabs are changed only under the global lock.
// - `used` counts blocks handed out and not yet back on `free`; blocks on `remote` still
//   count, so a slab is never given back while one of its blocks waits there.
#include "model/node_memory.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "kelpdll.h"
#include "model/memory_checker.h"

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define KELP_NODE_MEMORY_ALWAYS_GLOBAL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELP_NODE_MEMORY_ALWAYS_GLOBAL 1
#endif
#endif

namespace kelp {
namespace node_memory {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxSmall = 512;
constexpr int kClasses = static_cast<int>(kMaxSmall / kGranule);
constexpr std::size_t kRegionSize = 64 * kSlabSize;  // slabs are cut from regions this large
// Once the threads hold this much, new regions ask for huge pages: a tree that large
// walks far more pages than the TLB covers, and giving its memory back or faulting it
// in costs a fraction as much per huge page. A small tree would take a whole huge page
// for a few of its blocks, so it gets none: past the bound, what the huge pages of the
// region in use may hold unused (4 MiB at most) is under 2 % of what the trees hold.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePagesFrom = std::size_t{256} << 20;
constexpr std::size_t kLine = 64;                          // a cache line
constexpr std::size_t kExtendBytes = 4096;                 // what a fresh slab links first
constexpr std::size_t kMaxExtendBytes = 4 * kExtendBytes;  // and at most later
// Empty slabs are kept for the next tree as they are, up to the larger bound: a tree that
// fits needs no system call at all to reuse them. A thread that ends trims this cache to
// the smaller bound.
constexpr std::size_t kMaxCachedSlabs = 1024;  // 64 MiB
constexpr std::size_t kMinCachedSlabs = 64;    // 4 MiB
// Past the cache, empty slabs are given back with MADV_FREE, a batch at a time in runs of
// neighbours, and kept mapped: the system takes their pages when it needs memory, and
// until then the next large tree writes into them again without faulting a page in.
// A large batch makes long runs: each call to the system stops every thread of the
// process to drop what its TLB holds of them and splits the huge pages its run covers
// only in part, and the slabs waiting in it serve the next tree as they are.
constexpr std::size_t kBatchSlabs = 1024;  // 64 MiB
// Of the cached slabs, each thread keeps up to this many for itself: the next tree it
// builds writes into memory its own core has in cache, without taking the global lock
// for every slab. The bound above holds for all the stashes and the shared cache
// together.
constexpr std::size_t kStashSlabs = 512;  // 32 MiB

// `owner` is &largeBlocks for a block above the largest size class.
struct Slab : SlabFront {
  std::atomic<Block*> remote;  // blocks freed by other threads
  std::size_t blockSize;
  Slab* prev;
  Slab* next;
  int sizeClass;
  // Blocks from `fresh` to `end` were never handed out and are not linked yet: a slab
  // links them as it runs out, a page first and then as many as it linked before (up to
  // four pages), so that a small tree does not make every size class it uses take a
  // whole slab from the system, and a large one takes the slow path a few times a slab.
  char* fresh;
  char* end;
  // Taken from its thread's stash while that thread's trees fit it: memory its core
  // has most likely still in cache.
  bool warm;
};
constexpr std::size_t kHeader = (sizeof(Slab) + 63) & ~std::size_t{63};

struct SlabList {
  Slab* head = nullptr;

  void Push(Slab* s) {
    s->prev = nullptr;
    s->next = head;
    if (head) head->prev = s;
    head = s;
  }
  void Remove(Slab* s) {
    if (s->prev)
      s->prev->next = s->next;
    else
      head = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
  }
};

// Sixteen bytes, the size-class granule, so that the inline allocation finds its class
// by masking the size.
struct SizeClass {
  SlabList available;  // head is where allocations come from
  SlabList full;
};
static_assert(sizeof(SizeClass) == kGranule, "a size class is as large as its granule");

}  // namespace

// On cache lines of its own: every allocation reads its thread's heap, and a neighbour's
// writes to a line it shared would take that line away from the owner's core.
struct alignas(kLine) Heap {
  SizeClass classes[kClasses];
  std::atomic<bool> remotePending[kClasses] = {};  // per class, see the top of this file
  std::atomic<bool> orphaned{false};
  Heap* nextOrphan = nullptr;
  Heap* nextHeap = nullptr;  // every heap made, under the global lock
  // Empty slabs kept for this heap's thread, linked through `next`. The owner takes
  // and adds them under `stashLock`, which is only ever taken alone or inside the global
  // lock: KelpReleaseMemory and a thread that ends empty a stash into the shared cache.
  pthread_mutex_t stashLock = PTHREAD_MUTEX_INITIALIZER;
  Slab* stash = nullptr;
  std::size_t stashCount = 0;
  // Whether the stash ran full since it was last empty: the thread's trees are larger
  // than the stash, and what it holds was freed long before the next tree takes it.
  bool stashOverflowed = false;
  // The slabs this heap owns: a count of its own, so that threads taking and giving
  // back slabs do not all write one shared counter.
  std::atomic<std::size_t> slabBytes{0};
};

// The heap of every thread that has none yet (or any more): it never holds a slab, so
// the inline allocation finds nothing there and needs no test for it.
Heap noHeap;

__attribute__((tls_model("initial-exec"))) __thread Heap* threadHeap = &noHeap;

namespace {

enum Mode { kUndecided, kPool, kGlobal };

// Constant-initialised and never destroyed, so frees during the host's static
// destruction still find it whole. What threads write as they take and give back slabs
// (the lock, the counts) and what every slow allocation reads (the mode) sit on lines
// apart, so that one thread's writes do not make the others fetch the line again.
alignas(kLine) pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
Slab* cache = nullptr;  // empty slabs, linked through `next`
// Changed under the lock; read without it to bound the stashes.
alignas(kLine) std::atomic<std::size_t> cachedSlabs{0};
std::atomic<std::size_t> stashedSlabs{0};  // in all stashes together
alignas(kLine) Heap* heaps = nullptr;      // every heap made, through nextHeap
char* regionNext = nullptr;
char* regionEnd = nullptr;
Heap* orphans = nullptr;
alignas(kLine) std::atomic<std::size_t> largeBytes{0};
alignas(kLine) std::atomic<int> mode{kUndecided};
pthread_once_t keyOnce = PTHREAD_ONCE_INIT;
pthread_key_t heapKey;
// The owner of every block above the largest size class: no thread's heap, so a free
// tells such a block from a small one of its own thread in the same comparison.
Heap largeBlocks;

class Locked {
 public:
  Locked() { pthread_mutex_lock(&lock); }
  ~Locked() { pthread_mutex_unlock(&lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

int CurrentMode() {
#if defined(KELP_NODE_MEMORY_ALWAYS_GLOBAL)
  return kGlobal;
#else
  int m = mode.load(std::memory_order_relaxed);
  if (m != kUndecided) return m;
  // Under a memory checker the global heap, whose blocks the checker follows.
  int expected = kUndecided;
  mode.compare_exchange_strong(expected, underMemoryChecker ? kGlobal : kPool);
  return mode.load(std::memory_order_relaxed);
#endif
}

const char* LineOf(const char* at) {
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) & ~(kLine - 1));
}

// The size class of 1 <= size <= kMaxSmall.
inline std::size_t ClassOf(std::size_t size) { return (size - 1) / kGranule; }

Slab* SlabAt(void* block) { return static_cast<Slab*>(SlabOf(block)); }

// Takes back the blocks other threads freed. The owner, or the lock for an orphan.
void Drain(Slab* s) {
  Block* list = s->remote.exchange(nullptr, std::memory_order_acquire);
  while (list) {
    Block* next = list->next;
    list->next = s->free;
    s->free = list;
    --s->used;
    list = next;
  }
}

// Slabs past the cache wait here, still resident, until a batch is full; they serve new
// slabs first. A large tree frees its slabs mostly in the order it took them, so a
// sorted batch is a few long runs, each one system call.
// Allocated when first needed: a process whose trees stay small never uses it.
Slab** batch = nullptr;
std::size_t batchCount = 0;

// Runs of neighbouring slabs given back to the system and still mapped, in no order;
// new slabs come from the last one. Grown with realloc, never shrunk.
struct Run {
  char* start;
  std::size_t slabs;
};
Run* runs = nullptr;
std::size_t runCount = 0;
std::size_t runCapacity = 0;
std::size_t releasedSlabs = 0;

// MADV_FREE, where the kernel has it; else the pages are dropped at once.
void GiveBack(char* start, std::size_t bytes, bool now) {
#if defined(MADV_FREE)
  if (!now && madvise(start, bytes, MADV_FREE) == 0) return;
#endif
  madvise(start, bytes, MADV_DONTNEED);
}

// Under the lock: records a run given back. Without room to record it, it is unmapped.
void AddRunLocked(char* start, std::size_t slabs) {
  if (runCount == runCapacity) {
    std::size_t capacity = runCapacity ? 2 * runCapacity : 256;
    Run* grown = static_cast<Run*>(std::realloc(runs, capacity * sizeof(Run)));
    if (!grown) {
      munmap(start, slabs * kSlabSize);
      return;
    }
    runs = grown;
    runCapacity = capacity;
  }
  runs[runCount++] = Run{start, slabs};
  releasedSlabs += slabs;
}

// Under the lock: gives back the batch, in runs of neighbours; `now` drops the pages at
// once instead of leaving them to the system.
void FlushBatchLocked(bool now) {
  std::sort(batch, batch + batchCount);
  for (std::size_t i = 0; i < batchCount;) {
    std::size_t j = i + 1;
    while (j < batchCount &&
           reinterpret_cast<char*>(batch[j]) == reinterpret_cast<char*>(batch[j - 1]) + kSlabSize)
      ++j;
    char* start = reinterpret_cast<char*>(batch[i]);
    GiveBack(start, (j - i) * kSlabSize, now);
    AddRunLocked(start, j - i);
    i = j;
  }
  batchCount = 0;
}

// Under the lock.
void ToBatchLocked(Slab* s, bool now) {
  if (!batch) batch = static_cast<Slab**>(std::malloc(kBatchSlabs * sizeof(Slab*)));
  if (!batch) {
    // No room to gather neighbours: this one goes back alone.
    GiveBack(reinterpret_cast<char*>(s), kSlabSize, now);
    AddRunLocked(reinterpret_cast<char*>(s), 1);
    return;
  }
  batch[batchCount++] = s;
  if (batchCount == kBatchSlabs) FlushBatchLocked(now);
}

std::size_t IdleSlabs() {
  return cachedSlabs.load(std::memory_order_relaxed) + stashedSlabs.load(std::memory_order_relaxed);
}

// Under the lock: an empty slab no thread owns any more.
void CacheLocked(Slab* s) {
  if (IdleSlabs() < kMaxCachedSlabs) {
    s->next = cache;
    cache = s;
    cachedSlabs.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  ToBatchLocked(s, false);
}

// Under the lock.
void ReleaseLocked(Slab* s) {
  s->owner->slabBytes.fetch_sub(kSlabSize, std::memory_order_relaxed);
  CacheLocked(s);
}

// Under the lock: the stash of `heap` into the shared cache.
void UnstashAllLocked(Heap* heap) {
  pthread_mutex_lock(&heap->stashLock);
  Slab* s = heap->stash;
  std::size_t count = heap->stashCount;
  heap->stash = nullptr;
  heap->stashCount = 0;
  pthread_mutex_unlock(&heap->stashLock);
  stashedSlabs.fetch_sub(count, std::memory_order_relaxed);
  while (s) {
    Slab* next = s->next;
    CacheLocked(s);
    s = next;
  }
}

// The owner, without the global lock: keeps an empty slab in its thread's stash; false
// when the stash or all cached slabs together are at their bound.
bool Stash(Heap* heap, Slab* s) {
  const bool bounded = IdleSlabs() >= kMaxCachedSlabs;
  pthread_mutex_lock(&heap->stashLock);
  if (heap->stashCount == 0) heap->stashOverflowed = false;
  const bool room = !bounded && heap->stashCount < kStashSlabs;
  if (!room) heap->stashOverflowed = true;
  if (room) {
    s->next = heap->stash;
    heap->stash = s;
    ++heap->stashCount;
  }
  pthread_mutex_unlock(&heap->stashLock);
  if (!room) return false;
  stashedSlabs.fetch_add(1, std::memory_order_relaxed);
  heap->slabBytes.fetch_sub(kSlabSize, std::memory_order_relaxed);
  return true;
}

// The owner: a slab from its thread's stash, or null.
Slab* Unstash(Heap* heap) {
  pthread_mutex_lock(&heap->stashLock);
  Slab* s = heap->stash;
  if (s) {
    heap->stash = s->next;
    --heap->stashCount;
  }
  pthread_mutex_unlock(&heap->stashLock);
  if (s) stashedSlabs.fetch_sub(1, std::memory_order_relaxed);
  return s;
}

// Under the lock: empties the cache down to `keep` slabs into batches given back.
void TrimCacheLocked(std::size_t keep, bool now) {
  while (cachedSlabs.load(std::memory_order_relaxed) > keep) {
    Slab* s = cache;
    cache = s->next;
    cachedSlabs.fetch_sub(1, std::memory_order_relaxed);
    ToBatchLocked(s, now);
  }
  FlushBatchLocked(now);
}

// Under the lock: every empty slab the process holds goes back now, the runs given back
// before included, and neighbouring runs are merged.
void ReleaseAllLocked() {
  TrimCacheLocked(0, true);
  std::sort(runs, runs + runCount, [](const Run& a, const Run& b) { return a.start < b.start; });
  std::size_t merged = 0;
  for (std::size_t i = 0; i < runCount; ++i) {
    // Those given back lazily are dropped now; doing it again to those just dropped costs
    // a walk over pages that are no longer there.
    GiveBack(runs[i].start, runs[i].slabs * kSlabSize, true);
    if (merged && runs[merged - 1].start + runs[merged - 1].slabs * kSlabSize == runs[i].start)
      runs[merged - 1].slabs += runs[i].slabs;
    else
      runs[merged++] = runs[i];
  }
  runCount = merged;
}

// Under the lock: what all the heaps own.
std::size_t SlabBytesLocked() {
  std::size_t bytes = 0;
  for (Heap* h = heaps; h; h = h->nextHeap) bytes += h->slabBytes.load(std::memory_order_relaxed);
  return bytes;
}

// Under the lock. A fresh region is mapped with room to spare and cut down to a
// slab-aligned run, so every slab can be found by masking a block's address.
Slab* TakeSlabLocked() {
  if (batchCount) return batch[--batchCount];
  if (cache) {
    Slab* s = cache;
    cache = s->next;
    cachedSlabs.fetch_sub(1, std::memory_order_relaxed);
    return s;
  }
  if (runCount) {
    Run& run = runs[runCount - 1];
    --releasedSlabs;
    if (--run.slabs == 0) --runCount;
    return reinterpret_cast<Slab*>(run.start + run.slabs * kSlabSize);
  }
  if (regionNext == regionEnd) {
    // A region that asks for huge pages is aligned to one, so that the system can back
    // it with them.
    const bool huge = SlabBytesLocked() >= kHugePagesFrom;
    const std::size_t align = huge ? kHugePage : kSlabSize;
    void* map = mmap(nullptr, kRegionSize + align, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    char* raw = static_cast<char*>(map);
    char* start =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(raw) + align - 1) & ~(align - 1));
    if (start != raw) munmap(raw, static_cast<std::size_t>(start - raw));
    char* tail = start + kRegionSize;
    std::size_t tailSize = static_cast<std::size_t>(raw + kRegionSize + align - tail);
    if (tailSize) munmap(tail, tailSize);
#if defined(MADV_HUGEPAGE)
    if (huge) madvise(start, kRegionSize, MADV_HUGEPAGE);
#endif
    regionNext = start;
    regionEnd = tail;
  }
  Slab* s = reinterpret_cast<Slab*>(regionNext);
  regionNext += kSlabSize;
  return s;
}

Slab* NewSlab(Heap* heap, int sizeClass) {
  Slab* s = Unstash(heap);
  const bool warm = s != nullptr && !heap->stashOverflowed;
  if (!s) {
    Locked hold;
    s = TakeSlabLocked();
  }
  if (!s) return nullptr;
  heap->slabBytes.fetch_add(kSlabSize, std::memory_order_relaxed);
  std::size_t blockSize = (static_cast<std::size_t>(sizeClass) + 1) * kGranule;
  char* first = reinterpret_cast<char*>(s) + kHeader;
  char* end = first + (kSlabSize - kHeader) / blockSize * blockSize;
  new (s) Slab{{heap, nullptr, 0, false},
               {nullptr},
               blockSize,
               nullptr,
               nullptr,
               sizeClass,
               first,
               end,
               warm};
  return s;
}

// Links the next never used blocks (at least one) as the free list of `s`, whose free
// list is empty; false when there are none. The owner only.
bool Extend(Slab* s) {
  if (s->fresh == s->end) return false;
  char* at = s->fresh;
  std::size_t linked = static_cast<std::size_t>(at - (reinterpret_cast<char*>(s) + kHeader));
  std::size_t bytes = std::min(std::max(linked, kExtendBytes), kMaxExtendBytes);
  std::size_t count = bytes / s->blockSize;
  char* last = at + (count ? count - 1 : 0) * s->blockSize;
  if (last >= s->end) last = s->end - s->blockSize;
  // A slab from the shared cache, a batch or the system, or from a stash that large trees
  // overflowed, was last written long ago or by another core: each of these lines comes
  // from memory, and asking for all of them before the first store overlaps the waits
  // that the links below, and later the nodes' constructors, would otherwise take one
  // line after another. In a warm slab the requests would only cost time.
  if (!s->warm) {
    const char* end = last + s->blockSize;
    for (const char* line = LineOf(at); line < end; line += kLine) __builtin_prefetch(line, 1);
  }
  // In address order, so that a slab is handed out front to back.
  s->free = reinterpret_cast<Block*>(at);
  for (; at != last; at += s->blockSize)
    reinterpret_cast<Block*>(at)->next = reinterpret_cast<Block*>(at + s->blockSize);
  reinterpret_cast<Block*>(last)->next = nullptr;
  s->fresh = last + s->blockSize;
  return true;
}

// A slab of `heap` whose last block came back: its owner keeps it while it is the only
// one that can serve its class, so that alternating allocations and frees do not take
// and give back slabs; an orphan keeps nothing. The owner, or the lock for an orphan
// (then `locked`).
void Emptied(Heap* heap, Slab* s, bool locked) {
  SizeClass& c = heap->classes[s->sizeClass];
  SlabList& list = s->full ? c.full : c.available;
  if (!locked && !s->full && c.available.head == s && !s->next) return;
  list.Remove(s);
  if (locked) {
    ReleaseLocked(s);
  } else if (!Stash(heap, s)) {
    Locked hold;
    ReleaseLocked(s);
  }
}

// The owner, or the lock for an orphan: a slab on the full list that has free blocks
// again moves to the available list.
void MakeAvailable(Heap* heap, Slab* s) {
  SizeClass& c = heap->classes[s->sizeClass];
  c.full.Remove(s);
  s->full = false;
  c.available.Push(s);
}

// Looks through the full slabs of a class for blocks other threads freed.
void CollectRemote(Heap* heap, SizeClass& c) {
  for (Slab* s = c.full.head; s;) {
    Slab* next = s->next;
    if (s->remote.load(std::memory_order_relaxed)) {
      Drain(s);
      MakeAvailable(heap, s);
      if (s->used == 0) Emptied(heap, s, false);
    }
    s = next;
  }
}

// Under the lock: takes in the frees other threads left on each slab of `heap`, and
// gives back every slab that is then empty. Returns whether a live block keeps any of
// its slabs.
bool ReleaseEmptySlabsLocked(Heap* heap) {
  bool holds = false;
  for (SizeClass& c : heap->classes) {
    for (SlabList* list : {&c.available, &c.full}) {
      for (Slab* s = list->head; s;) {
        Slab* next = s->next;
        Drain(s);
        if (s->used == 0) {
          list->Remove(s);
          ReleaseLocked(s);
        } else {
          holds = true;
        }
        s = next;
      }
    }
  }
  return holds;
}

void OrphanHeap(void* arg) {
  Heap* heap = static_cast<Heap*>(arg);
  threadHeap = &noHeap;
  Locked hold;
  // Marked first: frees from now on take the lock instead of the remote lists.
  heap->orphaned.store(true, std::memory_order_release);
  ReleaseEmptySlabsLocked(heap);
  UnstashAllLocked(heap);
  heap->nextOrphan = orphans;
  orphans = heap;
  TrimCacheLocked(kMinCachedSlabs, false);
}

// A child of fork must not inherit the lock held by a thread it does not have.
void BeforeFork() { pthread_mutex_lock(&lock); }
void AfterFork() { pthread_mutex_unlock(&lock); }

// Whether heapKey exists; set once, under keyOnce.
bool keyMade = false;

void MakeKey() {
  keyMade = pthread_key_create(&heapKey, OrphanHeap) == 0;
  pthread_atfork(BeforeFork, AfterFork, AfterFork);
}

Heap* AttachHeap() {
  pthread_once(&keyOnce, MakeKey);
  Heap* heap = nullptr;
  {
    Locked hold;
    if (orphans) {
      heap = orphans;
      orphans = heap->nextOrphan;
      heap->nextOrphan = nullptr;
      heap->orphaned.store(false, std::memory_order_release);
    }
  }
  if (heap) {
    // Its slabs may have collected remote frees while no thread owned them.
    for (std::atomic<bool>& pending : heap->remotePending)
      pending.store(true, std::memory_order_relaxed);
  } else {
    void* raw = nullptr;
    if (posix_memalign(&raw, alignof(Heap), sizeof(Heap)) != 0) return nullptr;
    heap = new (raw) Heap();
    Locked hold;
    heap->nextHeap = heaps;
    heaps = heap;
  }
  threadHeap = heap;
  pthread_setspecific(heapKey, heap);
  return heap;
}

void* AllocateLarge(std::size_t size) {
  void* raw = nullptr;
  if (size > SIZE_MAX - kHeader || posix_memalign(&raw, kSlabSize, kHeader + size) != 0)
    return nullptr;
  Slab* s = new (raw) Slab{{&largeBlocks, nullptr, 1, false},
                           {nullptr},
                           size,
                           nullptr,
                           nullptr,
                           -1,
                           nullptr,
                           nullptr,
                           false};
  largeBytes.fetch_add(size, std::memory_order_relaxed);
  return reinterpret_cast<char*>(s) + kHeader;
}

// Every allocation the inline path below does not serve: the first of a thread, the
// global-heap mode, blocks above the largest class, and a current slab that ran dry.
__attribute__((noinline)) void* AllocateSlow(std::size_t size) noexcept {
  if (CurrentMode() != kPool) return ::operator new(size, std::nothrow);
  if (size > kMaxSmall) return AllocateLarge(size);
  int sizeClass = static_cast<int>(ClassOf(size ? size : 1));
  Heap* heap = threadHeap != &noHeap ? threadHeap : AttachHeap();
  if (!heap) return nullptr;
  SizeClass& c = heap->classes[sizeClass];
  for (;;) {
    if (Slab* s = c.available.head) {
      if (!s->free) Drain(s);
      if (!s->free) Extend(s);
      if (Block* b = s->free) {
        s->free = b->next;
        ++s->used;
        return b;
      }
      c.available.Remove(s);
      s->full = true;
      c.full.Push(s);
      continue;
    }
    if (heap->remotePending[sizeClass].exchange(false, std::memory_order_acquire)) {
      CollectRemote(heap, c);
      if (c.available.head) continue;
    }
    Slab* s = NewSlab(heap, sizeClass);
    if (!s) return nullptr;
    c.available.Push(s);
  }
}

void FreeRemote(Heap* heap, Slab* s, Block* b) {
  if (heap->orphaned.load(std::memory_order_acquire)) {
    Locked hold;
    if (heap->orphaned.load(std::memory_order_relaxed)) {
      Drain(s);
      b->next = s->free;
      s->free = b;
      --s->used;
      if (s->full) MakeAvailable(heap, s);
      if (s->used == 0) Emptied(heap, s, true);
      return;
    }
  }
  Block* head = s->remote.load(std::memory_order_relaxed);
  do {
    b->next = head;
  } while (!s->remote.compare_exchange_weak(head, b, std::memory_order_release,
                                            std::memory_order_relaxed));
  std::atomic<bool>& pending = heap->remotePending[s->sizeClass];
  if (!pending.load(std::memory_order_relaxed)) pending.store(true, std::memory_order_release);
}

// Every free the inline path does not take: null, the global-heap mode, blocks above
// the largest class, and blocks of other threads' slabs (or of any slab, from a thread
// that has no heap yet).
__attribute__((noinline)) void FreeSlow(void* block) noexcept {
  if (!block) return;
  if (CurrentMode() != kPool) {
    ::operator delete(block);
    return;
  }
  Slab* s = SlabAt(block);
  Heap* heap = s->owner;
  if (heap == &largeBlocks) {
    largeBytes.fetch_sub(s->blockSize, std::memory_order_relaxed);
    std::free(s);
    return;
  }
  // Not this thread's own: the inline path takes all of those.
  FreeRemote(heap, s, static_cast<Block*>(block));
}

}  // namespace

// The two paths every node and attribute takes: only the pool mode gives a thread a
// heap of its own, and a block's slab owner equal to it settles that the block is small
// and the thread's own.
void* Allocate(std::size_t size) noexcept {
  if (__builtin_expect(size - 1 < kMaxSmall, 1)) {
    if (Slab* s = threadHeap->classes[ClassOf(size)].available.head) {
      if (Block* b = s->free) {
        s->free = b->next;
        ++s->used;
        return b;
      }
    }
  }
  return AllocateSlow(size);
}

void Free(void* block) noexcept {
  Heap* heap = threadHeap;
  if (__builtin_expect(heap != &noHeap && block != nullptr, 1) && FreeOwn(heap, block)) return;
  FreeSlow(block);
}

// Taken once per slab that fills up and once per slab that empties.
__attribute__((noinline)) void FreedToOwnSlab(SlabFront* front) noexcept {
  Slab* s = static_cast<Slab*>(front);
  if (s->full) MakeAvailable(s->owner, s);
  if (s->used == 0) Emptied(s->owner, s, false);
}

namespace {

// Unloading. A host may load the library (as a plugin's dependency, say), use it on
// threads that live on, and unload it: nothing of it may stay behind. The thread-exit
// hook would run unmapped code in every thread that ends later, its key would leak, and
// so would every slab and heap. At exit the process takes all that with it, and other
// threads may still be running in the library, so then only the key goes.
//
// Telling the two apart: a handler the library registers with atexit runs when the
// process exits, before any library's destructors; when the library alone is unloaded
// its handlers run only after its own destructors, among them AtUnload.
std::atomic<bool> exiting{false};

void MarkExiting() { exiting.store(true, std::memory_order_relaxed); }

__attribute__((constructor)) void AtLoad() { std::atexit(MarkExiting); }

// Under the lock: every slab and heap the library holds, unless a live block keeps it
// (a tree the host never destroyed), back to the system for good.
void UnmapAllLocked() {
  for (Heap** link = &heaps; *link;) {
    Heap* heap = *link;
    UnstashAllLocked(heap);
    if (ReleaseEmptySlabsLocked(heap)) {
      link = &heap->nextHeap;
    } else {
      *link = heap->nextHeap;
      pthread_mutex_destroy(&heap->stashLock);
      std::free(heap);
    }
  }
  orphans = nullptr;
  ReleaseAllLocked();
  for (std::size_t i = 0; i < runCount; ++i) munmap(runs[i].start, runs[i].slabs * kSlabSize);
  std::free(runs);
  runs = nullptr;
  std::free(batch);
  batch = nullptr;
  runCount = runCapacity = releasedSlabs = 0;
  if (regionNext != regionEnd) munmap(regionNext, static_cast<std::size_t>(regionEnd - regionNext));
  regionNext = regionEnd = nullptr;
}

__attribute__((destructor)) void AtUnload() {
  if (keyMade) pthread_key_delete(heapKey);
  if (exiting.load(std::memory_order_relaxed)) return;
  Locked hold;
  UnmapAllLocked();
}

}  // namespace

bool UseGlobalHeap() noexcept {
  int expected = kUndecided;
  mode.compare_exchange_strong(expected, kGlobal);
  return CurrentMode() == kGlobal;
}

bool PoolInUse() noexcept { return CurrentMode() == kPool; }

Usage CurrentUsage() noexcept {
  Usage usage;
  usage.largeBytes = largeBytes.load(std::memory_order_relaxed);
  Locked hold;
  usage.slabBytes = SlabBytesLocked();
  usage.cachedBytes = (IdleSlabs() + batchCount) * kSlabSize;
  usage.releasedBytes = releasedSlabs * kSlabSize;
  return usage;
}

void ReleaseCached() noexcept {
  if (CurrentMode() != kPool) return;
  Heap* heap = threadHeap;
  // The calling thread's own empty slabs first: each class keeps one to serve the next
  // allocation, and nothing else can give it back.
  if (heap != &noHeap) {
    for (int k = 0; k < kClasses; ++k) {
      SizeClass& c = heap->classes[k];
      if (heap->remotePending[k].exchange(false, std::memory_order_acquire)) CollectRemote(heap, c);
      for (Slab* s = c.available.head; s;) {
        Slab* next = s->next;
        Drain(s);
        if (s->used == 0) {
          c.available.Remove(s);
          Locked hold;
          ReleaseLocked(s);
        }
        s = next;
      }
    }
  }
  Locked hold;
  for (Heap* h = heaps; h; h = h->nextHeap) UnstashAllLocked(h);
  ReleaseAllLocked();
}

}  // namespace node_memory
}  // namespace kelp

bool kelp_use_global_node_heap(void) noexcept { return kelp::node_memory::UseGlobalHeap(); }

void KelpReleaseMemory() { kelp::node_memory::ReleaseCached(); }

void* KelpBase::operator new(std::size_t size) {
  if (void* block = kelp::node_memory::Allocate(size)) return block;
  throw std::bad_alloc();
}

void* KelpBase::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kelp::node_memory::Allocate(size);
}

void KelpBase::operator delete(void* block) noexcept { kelp::node_memory::Free(block); }

void KelpBase::operator delete(void* block, const std::nothrow_t&) noexcept {
  kelp::node_memory::Free(block);
}
