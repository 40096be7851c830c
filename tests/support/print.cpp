/*
 * Renders nodes as strings: Printed goes through a temporary file, while the other two build their
 * text in memory.
 */
#include "support/print.h"

#include <stdio.h>

#include <gtest/gtest.h>

#include "support/file_io.h"

namespace kelp_test {

std::string Printed(const KelpBase& node, int depth) {
  FILE* file = tmpfile();
  EXPECT_NE(file, nullptr) << "tmpfile failed";
  if (!file) return "<no tmpfile>";
  node.Print(file, depth);
  // ReadStream rewinds first, so the bytes just printed are read back.
  std::string bytes = ReadStream(file);
  fclose(file);
  return bytes;
}

std::string Compact(const KelpNode& node) {
  std::string out;
  out << node;
  return out;
}

std::string Indented(const KelpNode& node) {
  KelpPrinter printer;
  node.Accept(&printer);
  return printer.Str();
}

}  // namespace kelp_test
