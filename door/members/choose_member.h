#pragma once
// choose_member: the members of the member table as a numbered grid of four
// columns, and the member number the caller types. Menu R and menu C pick
// their member with it.

#include <string>

#include "door/call/call.h"

namespace door {

// The number that means "back to the main menu".
inline constexpr int kBackToMenu = 999;

// How the grid is entered: after menu R's introduction, after menu C's, or
// (the caller's "L", and menus R and C after each member) on a cleared
// screen. The entry sets how many rows the first page has left.
enum class GridEntry { read, transfer, list };

struct MemberChoice {
  // 1 to members() of the table, or kBackToMenu.
  int chosen_number = kBackToMenu;
  // For a member: its table entry upper-cased and cut before its first
  // blank; empty for kBackToMenu.
  std::string chosen_member;

  bool back_to_menu() const { return chosen_number == kBackToMenu; }
};

// Shows the entry's introduction (or clears the screen), the grid of
// call.members with its page prompts, and the number prompt, then reads
// digits until Enter gives 999 or the number of a member whose entry does
// not begin with a blank. "L" shows the grid again. A table that offers no
// member shows a line saying so and the press-return prompt, and returns
// kBackToMenu without a grid.
MemberChoice choose_member(Call& call, GridEntry entry);

}  // namespace door
