// Whether a checker of every byte the program reads and of every heap block watches the
// process (valgrind's memcheck). The scans then read byte by byte instead of in 16-byte
// blocks that may reach past the text (inside its page, so harmless, but reported), and
// nodes and attributes come from the global heap, where the checker sees a document the
// host leaks and a node it uses after freeing it. Settled once, when the library is
// loaded; false under valgrind's other tools, and wherever valgrind's headers were
// missing at build time.
#ifndef KELP_MODEL_MEMORY_CHECKER_H_
#define KELP_MODEL_MEMORY_CHECKER_H_

namespace kelp {

extern bool underMemoryChecker;

}  // namespace kelp

#endif  // KELP_MODEL_MEMORY_CHECKER_H_
