// The allocator is replaced by thin wrappers over glibc's own entry points. Outside a
// window the wrappers cost one predictable branch, so timed loops stay honest; inside
// one they add the usable size of each block, which is what the heap really spends.
#include "alloc_count.h"

#include <errno.h>
#include <malloc.h>
#include <stddef.h>

#if defined(KELP_BENCH_NO_HEAP_COUNT)

namespace bench {

bool HeapCountWorks() { return false; }
void StartHeapCount() {}
HeapCount StopHeapCount() { return HeapCount(); }

}  // namespace bench

#else

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

bool counting = false;
bench::HeapCount count;

inline void Added(void* p) {
  if (counting && p) {
    ++count.allocations;
    count.live += static_cast<long long>(malloc_usable_size(p));
    if (count.live > count.peak) count.peak = count.live;
  }
}

inline void Removing(void* p) {
  if (counting && p) count.live -= static_cast<long long>(malloc_usable_size(p));
}

}  // namespace

namespace bench {

bool HeapCountWorks() { return true; }

void StartHeapCount() {
  count = HeapCount();
  counting = true;
}

HeapCount StopHeapCount() {
  counting = false;
  return count;
}

}  // namespace bench

extern "C" {

void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  Added(p);
  return p;
}

void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  Added(p);
  return p;
}

void* realloc(void* old, size_t size) {
  Removing(old);
  void* p = __libc_realloc(old, size);
  if (p) {
    Added(p);
  } else if (old && size != 0 && counting) {
    // The old block stays when growing fails.
    count.live += static_cast<long long>(malloc_usable_size(old));
  }
  return p;
}

void free(void* p) {
  Removing(p);
  __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  Added(p);
  return p;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"

#endif  // KELP_BENCH_NO_HEAP_COUNT
