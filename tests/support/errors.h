// The error a document records, checked as one: its code, row and column.
#ifndef KELP_TESTS_SUPPORT_ERRORS_H_
#define KELP_TESTS_SUPPORT_ERRORS_H_

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace kelp_test {

// EXPECT_TRUE(HasError(doc, KELP_ERROR_EMPTY_TAG, 1, 5)); a row and column of 0 mean no
// position. On a mismatch the message gives what the document holds, its text too.
::testing::AssertionResult HasError(const KelpDocument& doc, int id, int row, int col);

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_ERRORS_H_
