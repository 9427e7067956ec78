#pragma once
// The local PC text screen as a pure structure: 80 x 25 cells of a CP437
// code and an attribute, a cursor and a scrolling window. It is the single
// truth of the local screen; a renderer mirrors it onto a terminal.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// An attribute: foreground 0-15 in bits 0-3, background 0-15 in bits 4-7
// (backgrounds 8-15 are the bright ones), blink in bit 8.
using Attr = std::uint16_t;
inline constexpr Attr kBlink = 0x100;

// The colour of BASIC's COLOR fg, bg: a foreground of 16 to 31 blinks.
constexpr Attr colour(int fg, int bg) {
  return static_cast<Attr>((fg & 15) | ((bg & 15) << 4) | ((fg & 16) ? kBlink : 0));
}
// A PC text attribute byte (background * 16 + foreground).
constexpr Attr pc_attr(std::uint8_t byte) { return byte; }

struct Cell {
  std::uint8_t ch = ' ';
  Attr attr = colour(7, 0);
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  Screen();

  // Rows and columns count from 1.
  const Cell& cell(int row, int col) const;
  // The row's characters (CP437 bytes), trailing blanks kept.
  std::string row_text(int row) const;

  Attr attr() const { return attr_; }
  void set_attr(Attr a) { attr_ = a; }

  int row() const { return row_; }
  int col() const { return col_; }
  void move_to(int row, int col);  // clamped to the screen
  bool cursor_visible() const { return cursor_visible_; }
  void show_cursor(bool on) {
    cursor_visible_ = on;
    ++version_;
  }

  // The scrolling window (rows 1 to 24 by default; row 25 is the status line).
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }
  void set_window(int top, int bottom);

  // Writes bytes at the cursor in the current attribute, as the PC's BASIC
  // PRINT did: 10 (line feed) goes to the start of the next line, 13 to the
  // start of this line, 29 moves one place left, 28 one right, 12 clears the
  // window; 7 is the bell (counted in bells()). Other codes are characters.
  // Writing past column 80 wraps; passing the window's bottom scrolls it.
  void write(std::string_view bytes);
  // Puts text at a position in an attribute without moving the cursor and
  // without scrolling (cut at the row's end).
  void put(int row, int col, std::string_view text, Attr attr);
  void fill(int top, int left, int bottom, int right, std::uint8_t ch, Attr attr);

  // Clears the window with blanks in the current attribute and homes the cursor.
  void clear_window();
  // Clears the whole screen and homes the cursor.
  void clear_all();

  // Changes on every change of the model; the renderer compares it.
  std::uint64_t version() const { return version_; }
  int bells() const { return bells_; }
  void bell() {
    ++bells_;
    ++version_;
  }

 private:
  void line_feed();
  void scroll_window();

  std::array<std::array<Cell, kCols>, kRows> cells_;
  Attr attr_ = colour(7, 0);
  int row_ = 1;
  int col_ = 1;
  int top_ = 1;
  int bottom_ = 24;
  bool cursor_visible_ = true;
  std::uint64_t version_ = 0;
  int bells_ = 0;
};

}  // namespace console
