#pragma once
// From the colour step to the command prompt: the colour step, the banner
// and menu, and the prompt loop with its command dispatch (menu_table.h).

#include "door/call/call.h"
#include "door/menu/menu_table.h"
#include "door/terminal/terminal.h"

namespace door {

// The menu from the colour step on; never returns (each way out of the
// call throws the call end). Each command runs under its own step of the
// error trap, the one its row gives. `commands` are the rows the prompt
// answers (the menu list itself always shows the menu's own rows).
[[noreturn]] void run_menu(Call& call, std::span<const MenuCommand> commands = menu_commands());

// The front's blank lines: after the banner, after the menu, and the new
// line that starts the prompt. All are there unless the caller's terminal
// told a size the front would overflow (24 rows: the banner, 9 menu lines
// and the blank lines end 24 lines before the prompt); then they go, the
// one after the menu first, so that the banner's top row stays on screen.
struct FrontBlanks {
  bool after_banner = true;
  bool after_menu = true;
  bool before_prompt = true;
};
// `text_lines` are the banner's and the menu's, `warning` a time warning
// over the prompt; `window_rows` 0 is a caller who told no size.
FrontBlanks front_blanks(int window_rows, int text_lines, bool warning);
// The blanks of `call`'s front: its caller's window, menu and time warning.
FrontBlanks front_blanks(Call& call);

// The form feed, the banner's lines and the empty line after them.
void show_banner(Call& call, const FrontBlanks& blanks = {});
// The menu list and the new_line after it.
void show_menu(Call& call, const FrontBlanks& blanks = {});
// Steps 1 to 7 of the prompt: the new line (left out when `blank_line` is
// false: the first prompt of a front that had to lose it), the time
// warning, the minutes (to the caller as " 5", locally in the local number
// format, at row 17 column 28 while the local display is off), the prompt,
// and the key wait; gives the key.
Key prompt_once(Call& call, bool blank_line = true);

}  // namespace door
