/*
 * Keeps an in-memory grid of character cells with a cursor, a current attribute and a scrolling
 * window. write() works through the cursor and scrolls by way of line_feed(), while put() and
 * fill() set cells directly and leave the cursor alone. Callers count rows and columns from 1, so
 * the array index is one less. Public calls that change cells, cursor or window raise version_.
 */
#include "platform/console/screen.h"

#include <algorithm>

namespace console {

Screen::Screen() { clear_all(); }

const Cell& Screen::cell(int row, int col) const {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  return cells_[row - 1][col - 1];
}

std::string Screen::row_text(int row) const {
  std::string text;
  for (int c = 1; c <= kCols; ++c) text.push_back(static_cast<char>(cell(row, c).ch));
  return text;
}

void Screen::move_to(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  ++version_;
}

void Screen::set_window(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  // Clamped against the already clamped top, so top_ never exceeds bottom_: (10, 5) gives a
  // one-row window at row 10. The cursor stays put, even if that is outside the new window.
  bottom = std::clamp(bottom, top, kRows);
  top_ = top;
  bottom_ = bottom;
  ++version_;
}

void Screen::scroll_window() {
  // Goes from the top down so that each row is copied up before it is overwritten.
  for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
  for (auto& c : cells_[bottom_ - 1]) c = Cell{' ', attr_};
}

void Screen::line_feed() {
  col_ = 1;
  // Only the window's bottom row scrolls. A cursor below the window steps down to the last row and
  // from then on just returns to column 1.
  if (row_ == bottom_) {
    scroll_window();
  } else if (row_ < kRows) {
    ++row_;
  }
}

void Screen::write(std::string_view bytes) {
  for (unsigned char ch : bytes) {
    switch (ch) {
      case 10:
        line_feed();
        break;
      case 13:
        col_ = 1;
        break;
      case 29:
        if (col_ > 1) {
          --col_;
        } else if (row_ > top_) {
          --row_;
          col_ = kCols;
        }
        break;
      case 28:
        if (col_ < kCols) ++col_;
        break;
      case 12:
        clear_window();
        break;
      case 7:
        ++bells_;
        break;
      default:
        // A character at the cursor; one written in the last column wraps
        // the cursor onto the next line.
        cells_[row_ - 1][col_ - 1] = Cell{ch, attr_};
        if (col_ == kCols) {
          line_feed();
        } else {
          ++col_;
        }
        break;
    }
  }
  ++version_;
}

void Screen::put(int row, int col, std::string_view text, Attr attr) {
  if (row < 1 || row > kRows) return;
  for (unsigned char ch : text) {
    // Characters left of the screen are dropped one by one: "ABCD" at column -1 loses A and B, and
    // C lands in column 1.
    if (col < 1) {
      ++col;
      continue;
    }
    if (col > kCols) break;
    cells_[row - 1][col - 1] = Cell{ch, attr};
    ++col;
  }
  ++version_;
}

void Screen::fill(int top, int left, int bottom, int right, std::uint8_t ch, Attr attr) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kCols);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = Cell{ch, attr};
  ++version_;
}

void Screen::clear_window() {
  for (int r = top_; r <= bottom_; ++r)
    for (auto& c : cells_[r - 1]) c = Cell{' ', attr_};
  row_ = top_;
  col_ = 1;
  ++version_;
}

void Screen::clear_all() {
  for (auto& row : cells_)
    for (auto& c : row) c = Cell{' ', attr_};
  row_ = 1;
  col_ = 1;
  ++version_;
}

}  // namespace console
