#include "door/terminal/page_fit.h"

#include <gtest/gtest.h>

namespace door {
namespace {

TEST(PageFit, RowsALineTakes) {
  struct Case {
    std::size_t length;
    int columns, rows;
  } cases[] = {
      {0, 80, 1},   {1, 80, 1},    {80, 80, 1}, {81, 80, 2}, {160, 80, 2},
      {200, 80, 3}, {200, 132, 2}, {40, 40, 1}, {41, 40, 2}, {5, 0, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rows_taken(c.length, c.columns), c.rows) << c.length << " " << c.columns;
  EXPECT_EQ(caller_columns({}), 80);
  EXPECT_EQ(caller_columns({0, 24}), 80);
  EXPECT_EQ(caller_columns({132, 0}), 132);
}

TEST(PageFit, ABlankLineGoesBeforeAnyLineOfThePage) {
  struct Case {
    int lines, window_rows;
    PageFit fit;
  } cases[] = {
      {23, 0, {23, true}},  // told nothing: the page as it always was
      {23, 25, {23, true}},  {23, 40, {23, true}},
      {23, 24, {23, false}},  // the help page on 24 rows loses its blank line
      {22, 24, {22, true}},   // menu R: heading, 21 rows, blank, prompt
      {22, 23, {22, false}}, {22, 20, {19, false}},
      {22, 1, {1, false}},
  };
  for (const Case& c : cases) {
    const PageFit fit = fit_page(c.lines, c.window_rows);
    EXPECT_EQ(fit.lines, c.fit.lines) << c.lines << " on " << c.window_rows;
    EXPECT_EQ(fit.blank_before_prompt, c.fit.blank_before_prompt)
        << c.lines << " on " << c.window_rows;
  }
}

}  // namespace
}  // namespace door
