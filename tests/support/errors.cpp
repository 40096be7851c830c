/*
 * Folds the code, row and column checks into one AssertionResult, so a failed EXPECT_TRUE prints
 * held and expected values at the caller's line.
 */
#include "support/errors.h"

namespace kelp_test {

::testing::AssertionResult HasError(const KelpDocument& doc, int id, int row, int col) {
  if (doc.ErrorId() == id && doc.ErrorRow() == row && doc.ErrorCol() == col)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "error " << doc.ErrorId() << " \"" << doc.ErrorDesc() << "\" at " << doc.ErrorRow()
         << ":" << doc.ErrorCol() << ", expected error " << id << " at " << row << ":" << col;
}

}  // namespace kelp_test
