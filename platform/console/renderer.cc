/*
 * Turns the difference between the screen model and a remembered copy of the last frame into
 * terminal bytes. Cells are copied as they are drawn, so the copy holds only if the caller
 * delivers the returned bytes in order; if some are lost, invalidate() must come before the next
 * frame. Bells, cursor position and cursor visibility follow the cells.
 */
#include "platform/console/renderer.h"

#include "platform/console/cp437.h"

namespace console {

namespace {

// PC colour number (0-7) to the ANSI colour number.
constexpr std::array<int, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

void move(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

std::string sgr_for(Attr attr) {
  // For 0x1E, foreground 14 gives 90 + 3 = 93 and background 1 gives 40 + 4 = 44. The leading 0
  // ends an earlier blink.
  int fg = attr & 15;
  int bg = (attr >> 4) & 15;
  std::string s = "\x1b[0";
  if (attr & kBlink) s += ";5";
  s += ";" + std::to_string((fg >= 8 ? 90 : 30) + kPcToAnsi[fg & 7]);
  s += ";" + std::to_string((bg >= 8 ? 100 : 40) + kPcToAnsi[bg & 7]);
  s += "m";
  return s;
}

std::string Renderer::frame(const Screen& screen) {
  std::string out;
  bool full = !drawn_;
  if (full) out += "\x1b[0m\x1b[2J";
  // The attribute the terminal is in; -1 when unknown.
  int current = -1;
  for (int r = 1; r <= Screen::kRows; ++r) {
    int c = 1;
    while (c <= Screen::kCols) {
      if (!full && screen.cell(r, c) == shown_[r - 1][c - 1]) {
        ++c;
        continue;
      }
      move(out, r, c);
      while (c <= Screen::kCols && (full || !(screen.cell(r, c) == shown_[r - 1][c - 1]))) {
        const Cell& cell = screen.cell(r, c);
        if (cell.attr != current) {
          out += sgr_for(cell.attr);
          current = cell.attr;
        }
        append_utf8(out, cp437_to_unicode(cell.ch));
        shown_[r - 1][c - 1] = cell;
        ++c;
      }
    }
  }
  if (current != -1) out += "\x1b[0m";
  for (int i = bells_; i < screen.bells(); ++i) out += '\a';
  bells_ = screen.bells();
  // Drawing moves the terminal's cursor, so any output means placing it again, even when the
  // model's cursor has not moved.
  if (full || !out.empty() || screen.row() != cursor_row_ || screen.col() != cursor_col_) {
    move(out, screen.row(), screen.col());
    cursor_row_ = screen.row();
    cursor_col_ = screen.col();
  }
  if (full || screen.cursor_visible() != cursor_visible_) {
    out += screen.cursor_visible() ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = screen.cursor_visible();
  }
  drawn_ = true;
  return out;
}

}  // namespace console
