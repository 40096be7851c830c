// Reads documents one after another from a stream of arbitrary bytes, as a host reading
// several documents from one connection would, and prints each one it gets.
#include <stddef.h>
#include <stdint.h>

#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "kelpdll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  // A 0 byte ends a document and stays in the stream, so a read can make no progress;
  // the loop stops there rather than read the same nothing forever.
  while (in.good()) {
    std::streampos before = in.tellg();
    KelpDocument doc;
    in >> doc;
    kelp_fuzz::PrintEveryWay(doc);
    if (in.tellg() == before) break;
  }
  // A single node read directly, not through a document.
  std::istringstream again(std::string(reinterpret_cast<const char*>(data), size));
  KelpElement element("");
  again >> element;
  kelp_fuzz::PrintEveryWay(element);
  return 0;
}
