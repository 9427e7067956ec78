#pragma once
// Framed text windows on the screen model, the way a DOS window kit drew
// them: a stack of windows, each saving what it covers (shadow included) so
// that removing the top window shows the screen beneath again. Windows are
// opened with an exploding effect (a few growing frames) and a bell.
//
// Memory is a budget, as it was under DOS: making a window and displaying
// it each take their share of the budget and report failure when it is
// spent, so that a program's "insufficient memory" path is real and tested.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.h"

namespace console {

// A window by its outer corners (frame included), counted from 1.
struct WindowSpec {
  int left = 1;
  int top = 1;
  int right = Screen::kCols;
  int bottom = Screen::kRows;
  bool frame = true;  // a double-line frame on the outer edge
  bool clear = true;  // the inside is blanked when shown
  Attr inside_attr = pc_attr(0x07);
  Attr frame_attr = pc_attr(0x07);
  Attr header_attr = pc_attr(0x07);
  std::string header;  // centred in the top frame line; "" for none
};

// Switches that hold for every window the kit shows.
struct WindowOptions {
  bool shadow = true;   // two columns right and one row below, darkened
  bool explode = true;  // grow from the centre in a few frames
  bool sound = true;    // the screen's bell when a window opens
};

// Called between the frames of the exploding effect: the real one shows the
// screen and waits a moment, a test's one does nothing (or counts).
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void step() = 0;
};

class WindowKit {
 public:
  // Enough for a dozen full-screen windows; a program may pass less.
  static constexpr std::size_t kDefaultBudget = 64 * 1024;
  // Frames drawn before the final one when a window explodes.
  static constexpr int kExplodeSteps = 4;
  // Attribute of shadow cells (dark grey on black); their characters stay.
  static constexpr Attr kShadowAttr = pc_attr(0x08);

  // `pacer` may be null (no pause between frames). `budget` is the memory, in
  // bytes, that windows may take.
  WindowKit(Screen& screen, WindowOptions options, Pacer* pacer,
            std::size_t budget = kDefaultBudget);

  // Reserves a window from its spec. False when the corners do not make a
  // window on the screen (at least 3 x 3 with a frame, 1 x 1 without) or when
  // the budget cannot hold its record. At most one window waits to be shown.
  bool make(const WindowSpec& spec);
  // Shows the window made last: saves what it covers, explodes it with the
  // bell, draws frame and header, and makes its inside the current window.
  // False (nothing drawn, the made window dropped) when no window is waiting
  // or the budget cannot hold the saved area.
  bool display();
  // Removes the top shown window, puts back what it covered and releases its
  // memory; the window beneath (or the whole screen) becomes current. False
  // when no window is shown.
  bool remove_top();
  int depth() const { return static_cast<int>(shown_.size()); }
  std::size_t memory_used() const { return used_; }

  // The current window: the inside of the top window (its outer area when it
  // has no frame), or the whole screen.
  int current_left() const { return cur_left_; }
  int current_top() const { return cur_top_; }
  int current_right() const { return cur_right_; }
  int current_bottom() const { return cur_bottom_; }
  Attr current_attr() const { return cur_attr_; }
  // Makes the whole screen the current window (the attribute stays).
  void set_whole_screen();
  // Blanks the current window in the current attribute.
  void clear_current();

  // `text` centred on row `row` (1 = the current window's first row) of the
  // current window, its own blanks included, cut to the window's width.
  // Centring puts the extra column, if any, on the right.
  void write_centred(int row, std::string_view text, Attr attr);
  // `text` at a screen position, cut at the screen's edge.
  void write_at(int row, int col, std::string_view text, Attr attr);

  void hide_cursor();
  void restore_cursor();
  void move_cursor(int row, int col);  // screen position

 private:
  struct Shown {
    WindowSpec spec;
    // The saved rectangle (window and shadow), row by row.
    int save_left, save_top, save_right, save_bottom;
    std::vector<Cell> saved;
    std::size_t cost;
  };

  static std::size_t record_cost(const WindowSpec& spec);
  void draw_box(int left, int top, int right, int bottom, const WindowSpec& spec);
  void draw_shadow(const WindowSpec& spec);
  void explode(const WindowSpec& spec);
  void make_current(const WindowSpec& spec);
  void restore(const Shown& shown);

  Screen& screen_;
  WindowOptions options_;
  Pacer* pacer_;
  std::size_t budget_;
  std::size_t used_ = 0;
  bool pending_ = false;
  WindowSpec made_;
  std::vector<Shown> shown_;
  int cur_left_ = 1, cur_top_ = 1, cur_right_ = Screen::kCols, cur_bottom_ = Screen::kRows;
  Attr cur_attr_ = pc_attr(0x07);
};

}  // namespace console
