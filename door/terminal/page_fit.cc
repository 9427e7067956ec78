/*
 * Works out how text and paged screens fit the caller's window, by arithmetic alone.
 */
#include "door/terminal/page_fit.h"

#include <algorithm>

namespace door {

int caller_columns(comm::WindowSize window) {
  return window.cols > 0 ? window.cols : kDefaultColumns;
}

int rows_taken(std::size_t length, int columns) {
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  if (length <= width) return 1;
  // Rounds up: 81 characters on 80 columns give 160 / 80 = 2 rows.
  const std::size_t rows = (length + width - 1) / width;
  return rows > 1 << 30 ? 1 << 30 : static_cast<int>(rows);
}

PageFit fit_page(int lines, int window_rows) {
  if (window_rows <= 0 || lines + 2 <= window_rows) return {lines, true};
  if (lines + 1 <= window_rows) return {lines, false};
  // With 20 rows, 19 hold the page and one the prompt.
  return {std::max(window_rows - 1, 1), false};
}

}  // namespace door
