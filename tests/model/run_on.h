// Misuse that only a caller can commit is caught by assert() in debug builds; a release
// build runs on along a fixed path, which the tests then check. KELP_MISUSE runs the
// statement: with assertions on it expects the assertion with that condition text to
// fire and skips the rest of the test; with assertions off it runs the statement here.
#ifndef KELP_TESTS_MODEL_RUN_ON_H_
#define KELP_TESTS_MODEL_RUN_ON_H_

#include <string>

#include <gtest/gtest.h>

namespace kelp_test {

// The condition text as a regular expression that matches it literally.
inline std::string Literal(const char* text) {
  std::string re;
  for (const char* p = text; *p; ++p) {
    if (std::string(".[]()*+?{}|^$\\").find(*p) != std::string::npos) re += '\\';
    re += *p;
  }
  return re;
}

}  // namespace kelp_test

#ifdef NDEBUG
#define KELP_MISUSE(statement, condition) statement
#else
#define KELP_MISUSE(statement, condition)                                      \
  do {                                                                         \
    EXPECT_DEATH(statement, kelp_test::Literal(condition));                    \
    GTEST_SKIP() << "the run-on path is checked in builds without assertions"; \
  } while (0)
#endif

#endif  // KELP_TESTS_MODEL_RUN_ON_H_
