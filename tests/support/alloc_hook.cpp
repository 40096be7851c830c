// See alloc_hook.h. The replacement operators allocate with malloc, so an instrumented
// build still tracks every block; realloc and free are reached as __real_realloc and
// __real_free because the library's references to them are wrapped at link time.
#include "support/alloc_hook.h"

#include <stddef.h>
#include <stdlib.h>

#include <new>

extern "C" void* __real_realloc(void* p, size_t n);
extern "C" void __real_free(void* p);
// The library's seam that sends node and attribute memory to the global heap.
extern "C" bool kelp_use_global_node_heap(void) noexcept;

namespace alloc_hook {
namespace {

// Nodes and attributes reach the operators below only when they come from the global heap.
const bool routed = kelp_use_global_node_heap();

bool armed = false;
bool injected = false;
long target = 0;
long counted = 0;
Mode mode = kFailOnce;
Which which = kEveryAllocation;
long live = 0;
size_t largest = 0;

void NoteSize(size_t size) {
  if (size > largest) largest = size;
}

// The C buffers the library holds at once are few (one read buffer); a small table
// tells its blocks from those that other code frees through the same wrapper.
void* c_blocks[64];

bool ShouldFail(bool nothrow_new) {
  if (!armed || (which == kNothrowNew && !nothrow_new)) return false;
  ++counted;
  bool fail = mode == kFailOnce ? counted == target : counted >= target;
  if (fail) injected = true;
  return fail;
}

void* Allocate(size_t size, bool nothrow_new) {
  NoteSize(size);
  if (ShouldFail(nothrow_new)) return nullptr;
  void* p = malloc(size ? size : 1);
  if (p) ++live;
  return p;
}

void Release(void* p) {
  if (!p) return;
  --live;
  free(p);
}

}  // namespace

void Arm(long nth, Mode how, Which kinds) {
  target = nth;
  mode = how;
  which = kinds;
  counted = 0;
  injected = false;
  armed = true;
}

bool Disarm() {
  armed = false;
  return injected;
}

long Counted() { return counted; }
long Live() { return live; }
unsigned long Largest() { return largest; }
void ResetLargest() { largest = 0; }

}  // namespace alloc_hook

void* operator new(size_t size) {
  void* p = alloc_hook::Allocate(size, false);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) {
  void* p = alloc_hook::Allocate(size, false);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return alloc_hook::Allocate(size, true);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return alloc_hook::Allocate(size, true);
}
void operator delete(void* p) noexcept { alloc_hook::Release(p); }
void operator delete[](void* p) noexcept { alloc_hook::Release(p); }
void operator delete(void* p, size_t) noexcept { alloc_hook::Release(p); }
void operator delete[](void* p, size_t) noexcept { alloc_hook::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { alloc_hook::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { alloc_hook::Release(p); }

extern "C" void* __wrap_realloc(void* p, size_t n) {
  using alloc_hook::c_blocks;
  alloc_hook::NoteSize(n);
  if (alloc_hook::ShouldFail(false)) return nullptr;
  void* q = __real_realloc(p, n);
  if (!q) return nullptr;
  for (void*& slot : c_blocks) {
    if (p ? slot == p : slot == nullptr) {
      if (!p) ++alloc_hook::live;
      slot = q;
      return q;
    }
  }
  return q;  // a block the table cannot hold goes untracked
}

extern "C" void __wrap_free(void* p) {
  if (p) {
    for (void*& slot : alloc_hook::c_blocks) {
      if (slot == p) {
        slot = nullptr;
        --alloc_hook::live;
        break;
      }
    }
  }
  __real_free(p);
}
