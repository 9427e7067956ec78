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

// The form feed, the banner's lines and the empty line after them.
void show_banner(Call& call);
// The menu list and the new_line after it.
void show_menu(Call& call);
// Steps 1 to 7 of the prompt: the new line, the time warning, the minutes
// (to the caller as " 5", locally in the local number format, at row 17
// column 28 while the local display is off), the prompt, and the key wait;
// gives the key.
Key prompt_once(Call& call);

}  // namespace door
