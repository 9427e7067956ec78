/*
 * Tests how windows are drawn on a Screen and how what they covered comes back. A window goes up
 * in two calls: make takes a WindowSpec and may refuse it, then display draws the waiting window
 * and makes it current. remove_top takes the newest one down and makes the one below current
 * again. Tests of restoration take a snapshot beforehand and compare whole screens cell by cell,
 * attributes included. Rows and columns count from 1, and a window's edges belong to it.
 */
#include "platform/console/window.h"

#include <gtest/gtest.h>

#include <random>

namespace console {
namespace {

// Returns from step at once and only counts the calls, so a test can check the pacing of an
// opening window without waiting for it.
class CountingPacer : public Pacer {
 public:
  void step() override { ++steps; }
  int steps = 0;
};

// Fills the screen with a pattern that no window draws, so that anything
// left over after a removal shows.
void paint_pattern(Screen& screen) {
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      // The letter changes from column to column and between neighbouring rows, so cells put back
      // in the wrong place show too. Row 1, column 1 gives (7 + 1) % 26 = 8, an 'i', with
      // attribute value 2.
      char ch = static_cast<char>('a' + (r * 7 + c) % 26);
      screen.put(r, c, std::string_view(&ch, 1), pc_attr(static_cast<std::uint8_t>(r + c)));
    }
}

// Copies the cells row by row, so cell (r, c) ends up at index (r - 1) * kCols + c - 1. Tests that
// look up single cells in a snapshot rely on this order.
std::vector<Cell> snapshot(const Screen& screen) {
  std::vector<Cell> cells;
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) cells.push_back(screen.cell(r, c));
  return cells;
}

// The frame runs along rows 8 and 16 and columns 8 and 72, which leaves an inside of 7 rows (9 to
// 15) and 63 columns (9 to 71). The expected positions in the tests follow from these numbers.
WindowSpec main_window() {
  WindowSpec s;
  s.left = 8, s.top = 8, s.right = 72, s.bottom = 16;
  s.inside_attr = s.frame_attr = s.header_attr = pc_attr(0x1F);
  return s;
}

// Lies wholly within the main window. With the shadow offset the main window shows, its shadow
// reaches row 15 and column 72, so it also darkens part of the main window's right frame.
WindowSpec prompt_window() {
  WindowSpec s;
  s.left = 10, s.top = 10, s.right = 70, s.bottom = 14;
  s.inside_attr = s.frame_attr = s.header_attr = pc_attr(0x31);
  return s;
}

TEST(WindowKit, DrawsFrameInsideAndShadow) {
  Screen screen;
  paint_pattern(screen);
  // Read before the window is drawn, because the shadow replaces the attribute here and only the
  // character can be compared afterwards.
  Cell beside = screen.cell(12, 73);
  WindowKit kit(screen, {}, nullptr);
  ASSERT_TRUE(kit.make(main_window()));
  ASSERT_TRUE(kit.display());

  EXPECT_EQ(screen.cell(8, 8), (Cell{201, pc_attr(0x1F)}));
  EXPECT_EQ(screen.cell(8, 72), (Cell{187, pc_attr(0x1F)}));
  EXPECT_EQ(screen.cell(16, 8), (Cell{200, pc_attr(0x1F)}));
  EXPECT_EQ(screen.cell(16, 72), (Cell{188, pc_attr(0x1F)}));
  EXPECT_EQ(screen.cell(8, 40), (Cell{205, pc_attr(0x1F)}));
  EXPECT_EQ(screen.cell(12, 8), (Cell{186, pc_attr(0x1F)}));
  EXPECT_EQ(screen.cell(12, 40), (Cell{' ', pc_attr(0x1F)}));
  // The shadow darkens what lies there and keeps its characters.
  EXPECT_EQ(screen.cell(12, 73), (Cell{beside.ch, WindowKit::kShadowAttr}));
  // The shadow is shifted one row down and two columns right: it ends at row 17, column 74, and
  // its bottom row starts at column 10. The three cells after these lie just outside it.
  EXPECT_EQ(screen.cell(17, 74).attr, WindowKit::kShadowAttr);
  EXPECT_EQ(screen.cell(17, 10).attr, WindowKit::kShadowAttr);
  EXPECT_NE(screen.cell(17, 9).attr, WindowKit::kShadowAttr);
  EXPECT_NE(screen.cell(8, 73).attr, WindowKit::kShadowAttr);
  EXPECT_NE(screen.cell(18, 74).attr, WindowKit::kShadowAttr);

  // The current window is the inside without the frame, so its bounds are one cell in from the
  // edges given in the spec.
  EXPECT_EQ(kit.current_left(), 9);
  EXPECT_EQ(kit.current_top(), 9);
  EXPECT_EQ(kit.current_right(), 71);
  EXPECT_EQ(kit.current_bottom(), 15);
  EXPECT_EQ(kit.current_attr(), pc_attr(0x1F));
}

TEST(WindowKit, RemovingWindowsShowsWhatTheyCovered) {
  Screen screen;
  paint_pattern(screen);
  auto before = snapshot(screen);
  CountingPacer pacer;
  WindowKit kit(screen, {}, &pacer);
  ASSERT_TRUE(kit.make(main_window()));
  ASSERT_TRUE(kit.display());
  kit.write_centred(1, "TITLE", pc_attr(0x1B));
  // Taken after the title is written, so removing the prompt has to bring back the main window
  // with its later text, not just as it was first drawn.
  auto with_main = snapshot(screen);
  ASSERT_TRUE(kit.make(prompt_window()));
  ASSERT_TRUE(kit.display());
  EXPECT_EQ(kit.depth(), 2);
  EXPECT_EQ(kit.current_left(), 11);
  EXPECT_EQ(kit.current_attr(), pc_attr(0x31));

  ASSERT_TRUE(kit.remove_top());
  EXPECT_EQ(snapshot(screen), with_main);
  EXPECT_EQ(kit.current_left(), 9);
  EXPECT_EQ(kit.current_attr(), pc_attr(0x1F));
  ASSERT_TRUE(kit.remove_top());
  EXPECT_EQ(snapshot(screen), before);
  // With no window left the whole screen is current again, the memory count is back at zero, and a
  // further remove_top reports false.
  EXPECT_EQ(kit.current_left(), 1);
  EXPECT_EQ(kit.current_bottom(), Screen::kRows);
  EXPECT_EQ(kit.memory_used(), 0u);
  EXPECT_FALSE(kit.remove_top());
}

TEST(WindowKit, OpensWithExplodingFramesAndABell) {
  struct Case {
    WindowOptions options;
    int steps;
    int bells;
  } cases[] = {
      {{true, true, true}, WindowKit::kExplodeSteps, 1},
      {{true, false, true}, 0, 1},
      {{false, true, false}, WindowKit::kExplodeSteps, 0},
  };
  // Frame steps, bells and shadow are checked in the same run. The second flag differs from the
  // other two in the last two cases, which ties the steps to that flag alone.
  for (const Case& c : cases) {
    Screen screen;
    CountingPacer pacer;
    WindowKit kit(screen, c.options, &pacer);
    ASSERT_TRUE(kit.make(main_window()));
    ASSERT_TRUE(kit.display());
    EXPECT_EQ(pacer.steps, c.steps);
    EXPECT_EQ(screen.bells(), c.bells);
    EXPECT_EQ(screen.cell(17, 74).attr == WindowKit::kShadowAttr, c.options.shadow);
  }
}

TEST(WindowKit, WindowThatDoesNotClearKeepsWhatIsBeneathWithoutFrameRemnants) {
  Screen screen;
  paint_pattern(screen);
  auto before = snapshot(screen);
  // The frames of an exploding window pass over the inside while it grows. As this window does not
  // clear, they have to be undone or they would stay visible there.
  WindowKit kit(screen, {false, true, false}, nullptr);
  WindowSpec spec = main_window();
  spec.clear = false;
  ASSERT_TRUE(kit.make(spec));
  ASSERT_TRUE(kit.display());
  // Covers the inside only, since the frame around it is meant to replace the pattern.
  for (int r = 9; r <= 15; ++r)
    for (int c = 9; c <= 71; ++c)
      ASSERT_EQ(screen.cell(r, c), before[(r - 1) * Screen::kCols + c - 1]) << r << "," << c;
}

TEST(WindowKit, HeaderIsCentredInTheTopFrame) {
  Screen screen;
  WindowKit kit(screen, {}, nullptr);
  WindowSpec spec = main_window();
  spec.header = " HEAD ";
  spec.header_attr = pc_attr(0x4E);
  ASSERT_TRUE(kit.make(spec));
  ASSERT_TRUE(kit.display());
  // Inside width 63, header 6: starts 28 columns in.
  EXPECT_EQ(screen.row_text(8).substr(8 + 28, 6), " HEAD ");
  // Column 37 counted from 1 is index 36 in the row's text, so this is the header's first cell.
  EXPECT_EQ(screen.cell(8, 9 + 28).attr, pc_attr(0x4E));
}

TEST(WindowKit, RunningOutOfMemoryFailsCleanly) {
  // Enough for the main window's record and saved area, not for a second one.
  std::size_t main_cost;
  {
    // A separate kit measures the cost of a displayed window, so the limit below does not depend
    // on the sizes of the records or cells.
    Screen screen;
    WindowKit probe(screen, {}, nullptr);
    ASSERT_TRUE(probe.make(main_window()));
    ASSERT_TRUE(probe.display());
    main_cost = probe.memory_used();
  }
  Screen screen;
  paint_pattern(screen);
  WindowKit kit(screen, {}, nullptr, main_cost + 1000);
  ASSERT_TRUE(kit.make(main_window()));
  ASSERT_TRUE(kit.display());
  auto with_main = snapshot(screen);
  EXPECT_TRUE(kit.make(prompt_window()));  // the record fits
  EXPECT_FALSE(kit.display());             // its saved area does not
  EXPECT_EQ(snapshot(screen), with_main);
  // The prompt's record had already been accepted by make, so the failed display must give that
  // back as well as draw nothing.
  EXPECT_EQ(kit.memory_used(), main_cost);
  EXPECT_EQ(kit.depth(), 1);
  EXPECT_FALSE(kit.display());  // nothing is waiting any more

  // A limit of 10 does not even hold the record, so make itself fails and leaves nothing for
  // display to show.
  WindowKit tiny(screen, {}, nullptr, 10);
  EXPECT_FALSE(tiny.make(main_window()));
  EXPECT_FALSE(tiny.display());
}

TEST(WindowKit, RefusesWindowsOffTheScreenOrTooSmall) {
  Screen screen;
  WindowKit kit(screen, {}, nullptr);
  WindowSpec bad[4] = {main_window(), main_window(), main_window(), main_window()};
  // Each entry breaks one rule: a column before the first, a column past the last, two rows where
  // a frame needs three, and a right edge left of the left edge.
  bad[0].left = 0;
  bad[1].right = 81;
  bad[2].bottom = bad[2].top + 1;  // a frame needs three rows
  bad[3].right = bad[3].left - 1;
  for (const WindowSpec& s : bad) EXPECT_FALSE(kit.make(s));
  WindowSpec one = main_window();
  // Without a frame the smallest window is a single cell, here row 8, column 8.
  one.frame = false;
  one.right = one.left;
  one.bottom = one.top;
  EXPECT_TRUE(kit.make(one));
}

TEST(WindowKit, WritesCentredInTheCurrentWindow) {
  struct Case {
    int row;
    std::string text;
    int screen_row;  // 0: nothing written
    int col;
    std::string shown;
  } cases[] = {
      {1, "ArksInst - The Arkscope To Wildcat 2.xx Installation Program", 9, 10,
       "ArksInst - The Arkscope To Wildcat 2.xx Installation Program"},
      {4, "ab", 12, 9 + 30, "ab"},
      {7, std::string(70, 'x'), 15, 9, std::string(63, 'x')},
      {8, "late", 0, 0, ""},
      {0, "early", 0, 0, ""},
  };
  // The starting column is 9 plus half the spare width, rounded down. The 60-character title
  // leaves 3 spare columns and starts at 10, while "ab" leaves 61 and starts at 39. Text of 70
  // characters is cut to the inside width of 63. Rows count from the top of the inside, so row 7
  // is screen row 15 and rows 0 and 8 write nothing.
  for (const Case& c : cases) {
    Screen screen;
    WindowKit kit(screen, {}, nullptr);
    ASSERT_TRUE(kit.make(main_window()));
    ASSERT_TRUE(kit.display());
    Screen before = screen;
    kit.write_centred(c.row, c.text, pc_attr(0x1B));
    if (c.screen_row == 0) {
      for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(screen.row_text(r), before.row_text(r));
      continue;
    }
    EXPECT_EQ(screen.row_text(c.screen_row).substr(c.col - 1, c.shown.size()), c.shown) << c.text;
    EXPECT_EQ(screen.cell(c.screen_row, c.col).attr, pc_attr(0x1B));
    // Column 72 is the first one past the inside, where the 64th character of the long text would
    // land if it were not cut.
    EXPECT_EQ(screen.cell(c.screen_row, 72).ch, 186);  // the frame stays
  }
}

TEST(WindowKit, CurrentWindowClearsAndCanBeTheWholeScreen) {
  Screen screen;
  WindowKit kit(screen, {}, nullptr);
  ASSERT_TRUE(kit.make(prompt_window()));
  ASSERT_TRUE(kit.display());
  kit.write_at(12, 12, "TYPED", pc_attr(0x4B));
  kit.clear_current();
  // Clearing fills the inside with blanks in the window's own attribute, not that of the text
  // written there, and leaves the frame corner alone.
  EXPECT_EQ(screen.cell(12, 12), (Cell{' ', pc_attr(0x31)}));
  EXPECT_EQ(screen.cell(10, 10).ch, 201);
  kit.set_whole_screen();
  EXPECT_EQ(kit.current_left(), 1);
  EXPECT_EQ(kit.current_right(), Screen::kCols);
  kit.hide_cursor();
  EXPECT_FALSE(screen.cursor_visible());
  kit.restore_cursor();
  kit.move_cursor(18, 1);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.row(), 18);
  EXPECT_EQ(screen.col(), 1);
}

TEST(WindowKit, RandomStacksPutEveryScreenBack) {
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(99);
  for (int run = 0; run < 100; ++run) {
    Screen screen;
    paint_pattern(screen);
    // The limit is finite, so a deep stack may also run out of memory and take the failure branch
    // below.
    WindowKit kit(screen, {}, nullptr, 20000);
    std::vector<std::vector<Cell>> beneath;  // the screen before each shown window
    for (int op = 0; op < 30; ++op) {
      if (random() % 3 == 0 && kit.depth() > 0) {
        ASSERT_TRUE(kit.remove_top());
        EXPECT_EQ(snapshot(screen), beneath.back());
        beneath.pop_back();
        continue;
      }
      WindowSpec spec;
      // Edges may fall off the screen on purpose: left can be 80 and right 109, top 25 and bottom
      // 36. Frames may also get too little room, so refusals mix with windows that open.
      spec.left = 1 + static_cast<int>(random() % 80);
      spec.top = 1 + static_cast<int>(random() % 25);
      spec.right = spec.left + static_cast<int>(random() % 30);
      spec.bottom = spec.top + static_cast<int>(random() % 12);
      spec.frame = random() % 2;
      spec.clear = random() % 2;
      spec.inside_attr = pc_attr(static_cast<std::uint8_t>(random()));
      auto before = snapshot(screen);
      // display runs only when make succeeded. Only a shown window adds a snapshot, which keeps
      // beneath as long as the kit's stack is deep.
      if (kit.make(spec) && kit.display()) {
        beneath.push_back(before);
      } else {
        EXPECT_EQ(snapshot(screen), before);  // a failed window draws nothing
      }
    }
    // Takes down what is still open, newest first, so the memory check below sees an empty stack.
    while (kit.depth() > 0) {
      ASSERT_TRUE(kit.remove_top());
      EXPECT_EQ(snapshot(screen), beneath.back());
      beneath.pop_back();
    }
    EXPECT_EQ(kit.memory_used(), 0u);
  }
}

}  // namespace
}  // namespace console
