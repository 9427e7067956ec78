/*
 * Checks the screen model by writing control codes and text, then reading back rows, attributes
 * and the cursor.
 */
#include "platform/console/screen.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(Screen, FormFeedClearsTheWindowAndLeavesTheStatusRow) {
  Screen s;
  s.put(25, 1, "STATUS", colour(0, 7));
  s.write("hello\nworld");
  s.write("\x0c");
  EXPECT_EQ(s.row_text(1), std::string(80, ' '));
  EXPECT_EQ(s.row_text(2), std::string(80, ' '));
  EXPECT_EQ(s.row_text(25).substr(0, 6), "STATUS");
  EXPECT_EQ(s.cell(25, 1).attr, colour(0, 7));
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
}

TEST(Screen, ScrollingNeverTouchesTheStatusRow) {
  Screen s;
  s.put(25, 1, "STATUS", colour(0, 7));
  for (int i = 0; i < 60; ++i) s.write("line " + std::to_string(i) + "\n");
  // A long line that wraps at the bottom of the window scrolls too.
  s.write(std::string(200, 'x'));
  EXPECT_EQ(s.row_text(25).substr(0, 6), "STATUS");
  EXPECT_LE(s.row(), 24);
  EXPECT_EQ(s.row_text(24).substr(0, 40), std::string(40, 'x'));
  EXPECT_EQ(s.row_text(21).substr(0, 7), "line 59");
}

TEST(Screen, LocalEraseBackMovesLeftAndBlanks) {
  Screen s;
  s.write("AB");
  // From column 3 the cursor steps back onto B, the blank overwrites it and moves on, and the
  // second step returns to column 2.
  s.write("\x1d \x1d");
  EXPECT_EQ(s.row_text(1).substr(0, 3), "A  ");
  EXPECT_EQ(s.col(), 2);
}

}  // namespace
}  // namespace console
