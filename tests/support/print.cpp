/*
 * Collects the output of the library's printing paths, a C stream, the output operator, a printer
 * visitor and a writer callback, as strings a test can compare.
 */
#include "support/print.h"

#include <stdio.h>

#include <new>

#include <gtest/gtest.h>

#include "support/file_io.h"

namespace kelp_test {

std::string Printed(const KelpBase& node, int depth) {
  FILE* file = tmpfile();
  EXPECT_NE(file, nullptr) << "tmpfile failed";
  if (!file) return "<no tmpfile>";
  node.Print(file, depth);
  std::string bytes = ReadStream(file);
  fclose(file);
  return bytes;
}

bool StringWriter::Put(const char* bytes, size_t length) {
  ++pieces;
  if (length == 0) emptyPiece = true;
  // A failed append leaves text unchanged, so after false it still holds the earlier pieces, while
  // pieces already counts this one.
  try {
    text.append(bytes, length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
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
