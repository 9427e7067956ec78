/*
 * Manages a stack of text windows drawn onto a shared Screen. make() checks a spec and charges its
 * record to the budget; display() then charges for the covered cells, saves them, draws the window
 * and pushes it on the stack. remove_top() undoes this in reverse, so windows come off last in,
 * first out. Drawing goes straight to the screen, and the cur_ fields only steer clear_current()
 * and write_centred().
 */
#include "platform/console/window.h"

#include <algorithm>
#include <new>

namespace console {
namespace {

// Double-line frame pieces, CP437.
constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205, kVertical = 186;

bool fits(const WindowSpec& s) {
  // Corners are inclusive, hence the + 1: left 1 and right 3 make a width of 3, the least that
  // leaves one column inside a frame.
  int min = s.frame ? 3 : 1;
  return s.left >= 1 && s.top >= 1 && s.right <= Screen::kCols && s.bottom <= Screen::kRows &&
         s.right - s.left + 1 >= min && s.bottom - s.top + 1 >= min;
}

void put_cell(Screen& screen, int row, int col, Cell cell) {
  // The view has an explicit length of 1, so a cell holding code 0 is written like the others.
  char ch = static_cast<char>(cell.ch);
  screen.put(row, col, std::string_view(&ch, 1), cell.attr);
}

}  // namespace

WindowKit::WindowKit(Screen& screen, WindowOptions options, Pacer* pacer, std::size_t budget)
    : screen_(screen), options_(options), pacer_(pacer), budget_(budget) {}

// Charged in make() and given back from the stored spec, so it must give the same figure for the
// same spec.
std::size_t WindowKit::record_cost(const WindowSpec& spec) {
  return sizeof(Shown) + spec.header.size();
}

bool WindowKit::make(const WindowSpec& spec) {
  if (!fits(spec)) return false;
  // An earlier window still waiting is dropped and its charge returned, so two calls in a row pay
  // for one. It is lost even when the new one exceeds the budget, but a spec refused by fits()
  // leaves it waiting.
  if (pending_) {
    used_ -= record_cost(made_);
    pending_ = false;
  }
  std::size_t cost = record_cost(spec);
  if (used_ + cost > budget_) return false;
  made_ = spec;
  pending_ = true;
  used_ += cost;
  return true;
}

bool WindowKit::display() {
  if (!pending_) return false;
  pending_ = false;
  const WindowSpec& s = made_;
  Shown shown{s, s.left, s.top, s.right, s.bottom, {}, record_cost(s)};
  if (options_.shadow) {
    // The saved area takes in the shadow but stops at the screen's edge: a window ending at column
    // 79 saves up to 80, not 81.
    shown.save_right = std::min(s.right + 2, Screen::kCols);
    shown.save_bottom = std::min(s.bottom + 1, Screen::kRows);
  }
  std::size_t cells = static_cast<std::size_t>(shown.save_right - shown.save_left + 1) *
                      static_cast<std::size_t>(shown.save_bottom - shown.save_top + 1);
  std::size_t save_cost = cells * sizeof(Cell);
  // Refusing also returns the record's charge, and pending_ is already false, so the caller has to
  // call make() again before another display().
  if (used_ + save_cost > budget_) {
    used_ -= shown.cost;
    return false;
  }
  try {
    // Both vectors get their room before anything is drawn, so running out of memory here leaves
    // the screen untouched.
    shown.saved.reserve(cells);
    shown_.reserve(shown_.size() + 1);
  } catch (const std::bad_alloc&) {
    used_ -= shown.cost;
    return false;
  }
  for (int r = shown.save_top; r <= shown.save_bottom; ++r)
    for (int c = shown.save_left; c <= shown.save_right; ++c)
      shown.saved.push_back(screen_.cell(r, c));
  shown.cost += save_cost;
  used_ += save_cost;

  if (options_.sound) screen_.bell();
  // When the inside is cleared no restore is needed, since the final box covers the smaller ones.
  if (options_.explode) {
    explode(s);
    // A window that keeps what lies beneath it must not keep the growing frames.
    if (!s.clear) restore(shown);
  }
  draw_box(s.left, s.top, s.right, s.bottom, s);
  if (s.frame && !s.header.empty()) {
    // Counts only the columns between the two corners. For corners 1 and 80 that is 78, and a
    // header of 4 starts at column 1 + 1 + 37 = 39.
    int width = s.right - s.left - 1;
    std::string_view header = s.header;
    if (static_cast<int>(header.size()) > width) header = header.substr(0, width);
    int col = s.left + 1 + (width - static_cast<int>(header.size())) / 2;
    screen_.put(s.top, col, header, s.header_attr);
  }
  if (options_.shadow) draw_shadow(s);
  shown_.push_back(std::move(shown));
  // s refers to made_, not to the record just moved from, so it is still valid here.
  make_current(s);
  return true;
}

bool WindowKit::remove_top() {
  if (shown_.empty()) return false;
  Shown& top = shown_.back();
  restore(top);
  used_ -= top.cost;
  shown_.pop_back();
  if (shown_.empty()) {
    set_whole_screen();
  } else {
    make_current(shown_.back().spec);
  }
  return true;
}

void WindowKit::restore(const Shown& shown) {
  std::size_t i = 0;
  // Must walk the cells in the same row by row order as the saving loop in display(), because only
  // the index i ties a saved cell to its place.
  for (int r = shown.save_top; r <= shown.save_bottom; ++r)
    for (int c = shown.save_left; c <= shown.save_right; ++c)
      put_cell(screen_, r, c, shown.saved[i++]);
}

void WindowKit::make_current(const WindowSpec& s) {
  int inset = s.frame ? 1 : 0;
  cur_left_ = s.left + inset;
  cur_top_ = s.top + inset;
  cur_right_ = s.right - inset;
  cur_bottom_ = s.bottom - inset;
  cur_attr_ = s.inside_attr;
}

void WindowKit::set_whole_screen() {
  cur_left_ = 1;
  cur_top_ = 1;
  cur_right_ = Screen::kCols;
  cur_bottom_ = Screen::kRows;
}

void WindowKit::clear_current() {
  screen_.fill(cur_top_, cur_left_, cur_bottom_, cur_right_, ' ', cur_attr_);
}

void WindowKit::draw_box(int left, int top, int right, int bottom, const WindowSpec& s) {
  if (s.clear) {
    int inset = s.frame ? 1 : 0;
    if (right - left + 1 > 2 * inset && bottom - top + 1 > 2 * inset)
      screen_.fill(top + inset, left + inset, bottom - inset, right - inset, ' ', s.inside_attr);
  }
  if (!s.frame) return;
  std::string line(static_cast<std::size_t>(right - left + 1), static_cast<char>(kHorizontal));
  line.front() = static_cast<char>(kTopLeft);
  line.back() = static_cast<char>(kTopRight);
  screen_.put(top, left, line, s.frame_attr);
  line.front() = static_cast<char>(kBottomLeft);
  line.back() = static_cast<char>(kBottomRight);
  screen_.put(bottom, left, line, s.frame_attr);
  for (int r = top + 1; r < bottom; ++r) {
    put_cell(screen_, r, left, Cell{kVertical, s.frame_attr});
    put_cell(screen_, r, right, Cell{kVertical, s.frame_attr});
  }
}

void WindowKit::draw_shadow(const WindowSpec& s) {
  auto darken = [&](int r, int c) {
    // cell() clamps its arguments, so without this check a position off the screen would read an
    // edge cell instead.
    if (r > Screen::kRows || c > Screen::kCols) return;
    put_cell(screen_, r, c, Cell{screen_.cell(r, c).ch, kShadowAttr});
  };
  // The right strip starts one row down and includes the corner below the window; the bottom strip
  // then starts two columns in and ends at the window's right edge. Together they stay within the
  // area display() saved.
  for (int r = s.top + 1; r <= s.bottom + 1; ++r) {
    darken(r, s.right + 1);
    darken(r, s.right + 2);
  }
  for (int c = s.left + 2; c <= s.right; ++c) darken(s.bottom + 1, c);
}

void WindowKit::explode(const WindowSpec& s) {
  // Growing boxes about the centre; each is at least as large as a frame
  // needs and never larger than the window.
  int min = s.frame ? 3 : 1;
  int width = s.right - s.left + 1;
  int height = s.bottom - s.top + 1;
  for (int k = 1; k <= kExplodeSteps; ++k) {
    // Multiplies before dividing to keep the fraction. A framed window 40 wide and 10 high grows
    // through widths 8, 16, 24, 32 and heights 3, 4, 6, 8, where the first height is raised from 2
    // to the minimum.
    int w = std::max(min, width * k / (kExplodeSteps + 1));
    int h = std::max(min, height * k / (kExplodeSteps + 1));
    int left = s.left + (width - w) / 2;
    int top = s.top + (height - h) / 2;
    draw_box(left, top, left + w - 1, top + h - 1, s);
    if (pacer_) pacer_->step();
  }
}

void WindowKit::write_centred(int row, std::string_view text, Attr attr) {
  int width = cur_right_ - cur_left_ + 1;
  // Row 1 maps to cur_top_, and a row outside the current window is ignored rather than moved to
  // its edge.
  int screen_row = cur_top_ + row - 1;
  if (row < 1 || screen_row > cur_bottom_) return;
  if (static_cast<int>(text.size()) > width) text = text.substr(0, width);
  // Halving rounds down: 5 characters in a width of 78 leave 73 blanks, 36 on the left and 37 on
  // the right.
  int col = cur_left_ + (width - static_cast<int>(text.size())) / 2;
  screen_.put(screen_row, col, text, attr);
}

void WindowKit::write_at(int row, int col, std::string_view text, Attr attr) {
  screen_.put(row, col, text, attr);
}

void WindowKit::hide_cursor() { screen_.show_cursor(false); }
void WindowKit::restore_cursor() { screen_.show_cursor(true); }
void WindowKit::move_cursor(int row, int col) { screen_.move_to(row, col); }

}  // namespace console
