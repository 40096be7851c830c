// SetError with a position and the parse's tracker records where the error is.
#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/location.h"
#include "support/errors.h"

namespace {

using kelp_test::HasError;

TEST(ErrorPositionTest, RecordsTheTrackersRowAndColumnAtThePosition) {
  const char text[] = "<a>\n  <b x>";
  KelpDocument doc;
  // The tracker starts at the beginning of the text, at row 0 and column 0. Offset 6 is past the
  // four characters "<a>\n" and two spaces, so it lies in row 1, column 2.
  KelpParsingData data(text, doc.TabSize(), 0, 0);
  doc.SetError(KELP_ERROR_READING_ATTRIBUTES, text + 6, &data, KELP_ENCODING_UNKNOWN);
  EXPECT_TRUE(HasError(doc, KELP_ERROR_READING_ATTRIBUTES, 2, 3));  // 1 and 2 counted from 0
}

TEST(ErrorPositionTest, ATrackerWithoutAPositionIsNoPosition) {
  const char text[] = "<a>";
  KelpDocument doc;
  KelpParsingData data(text, doc.TabSize(), 0, 0);
  doc.SetError(KELP_ERROR_PARSING_ELEMENT, 0, &data, KELP_ENCODING_UNKNOWN);
  EXPECT_EQ(doc.ErrorRow(), 0);
  EXPECT_EQ(doc.ErrorCol(), 0);
}

// Offset 1 is row 0, column 1, reported as 1 and 2. The second error at offset 7 would be row 3,
// column 2, but it is refused together with its place.
TEST(ErrorPositionTest, ALaterErrorDoesNotMoveTheFirstOnesPlace) {
  const char text[] = "ab\ncd\nef";
  KelpDocument doc;
  KelpParsingData data(text, doc.TabSize(), 0, 0);
  doc.SetError(KELP_ERROR_EMPTY_TAG, text + 1, &data, KELP_ENCODING_UNKNOWN);
  doc.SetError(KELP_ERROR_PARSING_ELEMENT, text + 7, &data, KELP_ENCODING_UNKNOWN);
  EXPECT_TRUE(HasError(doc, KELP_ERROR_EMPTY_TAG, 1, 2));
}

}  // namespace
