// A node's output as a string, through each of the library's three ways to print.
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

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_PRINT_H_
