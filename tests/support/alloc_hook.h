// A switchable failure of the allocator, for the tests of what happens when memory runs
// out. A binary that links alloc_hook.cpp (the kelp_test_alloc_hook target) replaces
// the global operator new (every form) and, through the linker's --wrap, the realloc
// and free calls of the code linked statically into it. While failure is armed,
// allocations are counted and the chosen ones fail: operator new throws std::bad_alloc
// (or returns null in its nothrow form), realloc returns null.
//
// Live() counts the blocks these hooks handed out and have not yet seen freed, so a
// test can compare it before and after an operation to find leaks without a leak
// checker (LeakSanitizer finds them too when the binary is instrumented).
#ifndef KELP_TESTS_SUPPORT_ALLOC_HOOK_H_
#define KELP_TESTS_SUPPORT_ALLOC_HOOK_H_

namespace alloc_hook {

enum Mode {
  kFailOnce,     // only the nth allocation fails; later ones succeed again
  kFailFromNth,  // the nth allocation and every one after it fail
};

enum Which {
  kEveryAllocation,  // every form of operator new, and realloc
  kNothrowNew,       // only the non-throwing operator new, with which nodes are made
};

// Counts allocations of the kind `which` from 1 and fails the nth as `mode` says.
void Arm(long nth, Mode mode, Which which = kEveryAllocation);
// Stops failing and counting; returns true when an allocation was made to fail.
bool Disarm();
// Allocations counted since Arm.
long Counted();
// Blocks handed out by the hooks and not yet released.
long Live();
// The largest single block asked of the hooks (operator new, realloc) since the last
// ResetLargest(), armed or not: what one buffer of an operation took at most.
unsigned long Largest();
void ResetLargest();

}  // namespace alloc_hook

#endif  // KELP_TESTS_SUPPORT_ALLOC_HOOK_H_
