// A node's output as a string, through each of the library's ways to print.
#ifndef KELP_TESTS_SUPPORT_PRINT_H_
#define KELP_TESTS_SUPPORT_PRINT_H_

#include <string>

#include "kelpdll.h"

namespace kelp_test {

// What node.Print writes to a C stream at `depth`.
std::string Printed(const KelpBase& node, int depth = 0);
// The compact layout of the output operators.
std::string Compact(const KelpNode& node);
// The indented layout of a KelpPrinter with its default settings.
std::string Indented(const KelpNode& node);

// Keeps what KelpNode::Write hands it. A piece it cannot keep (memory ran out) stops
// the write.
class StringWriter : public KelpWriter {
 public:
  bool Put(const char* bytes, size_t length) override;
  std::string text;
  int pieces = 0;
  bool emptyPiece = false;  // set when a piece of no bytes arrived
};

// What node.Write gives through a StringWriter set up by `setUp`.
template <typename SetUp>
std::string Written(const KelpNode& node, SetUp setUp) {
  StringWriter writer;
  setUp(writer);
  node.Write(writer);
  return writer.text;
}

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_PRINT_H_
