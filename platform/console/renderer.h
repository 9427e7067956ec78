#pragma once
// Mirrors the screen model onto an ANSI terminal: it turns the model's state
// into the bytes that make a terminal show it. Pure: it writes nothing
// itself, so its output can be compared byte for byte.

#include <array>
#include <cstdint>
#include <string>

#include "platform/console/screen.h"

namespace console {

// The SGR sequence (ESC [ ... m) that shows a PC attribute: foregrounds 8 to
// 15 as the bright colours 90-97, backgrounds 8 to 15 as the bright 100-107,
// blink as 5. Colour numbers follow the PC (1 blue, 4 red), not ANSI.
std::string sgr_for(Attr attr);

class Renderer {
 public:
  // The bytes that bring the terminal from the last frame this renderer
  // produced to `screen`: only the cells that changed are drawn (each run of
  // changed cells in a row costs one cursor move), then the cursor is put
  // where the model has it and shown or hidden; new bells ring. The first
  // frame, and the first after `invalidate`, clears and draws all 25 rows.
  // The terminal's own line wrap and scrolling never come into play: every
  // run is positioned absolutely, and row 25 is drawn like any other row.
  std::string frame(const Screen& screen);
  // Forget what the terminal shows (after a shell ran on it, say).
  void invalidate() { drawn_ = false; }

 private:
  bool drawn_ = false;
  std::array<std::array<Cell, Screen::kCols>, Screen::kRows> shown_{};
  int bells_ = 0;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = true;
};

}  // namespace console
