// The table fixture for texts that parse without an error: the tree they give and
// where the parse stops. Shared by the suites that add rows of their own.
#ifndef KELP_TESTS_PARSER_ACCEPTS_H_
#define KELP_TESTS_PARSER_ACCEPTS_H_

#include <gtest/gtest.h>

namespace kelp_test {

struct GoodInput {
  const char* name;
  const char* xml;
  const char* tree;  // DumpNode of the document
  const char* rest;  // the text at the returned position
};

class Accepts : public ::testing::TestWithParam<GoodInput> {};

}  // namespace kelp_test

#endif  // KELP_TESTS_PARSER_ACCEPTS_H_
