#pragma once
// From the archive check to the command prompt: the listing of the start
// archive, the colour step, the banner and menu, and the prompt loop with
// its command dispatch.

#include <string_view>

#include "door/menu/call.h"
#include "door/menu/piece.h"

namespace door {

// Where the menu goes on after a command.
enum class Next {
  apply_colours,  // switch the colour strings, then the front
  show_front,     // the banner and menu, or only the prompt in expert mode
  prompt,         // the prompt again, on a new line
};

// A command of the main menu. Commands end by naming where the menu goes
// on; a command that ends the call throws the call end.
struct MenuCommand {
  char key;
  Next (*run)(Call& call);
  bool personal_only;  // only while the personal archive is on
};

// The commands the prompt dispatches, looked up by key.
const MenuCommand* find_command(char key, const CallRecord& record);

// Lists the start archive and ends the call when it is not available or
// not an archive (the sending entry, with the archive's name); otherwise
// repaints the status line (and shows the local status screen while the
// local display is off), sets the personal-archive state for this archive,
// and stops further listings from adding the type to myfile_path. A
// listing step that the trap skipped counts as not available.
void check_archive(Call& call);

// The menu from the colour step on; never returns (each way out of the
// call throws the call end).
[[noreturn]] void run_menu(Call& call);

// One colour printer per piece.
void print_pieces(Terminal& term, const Pieces& pieces);

// The form feed, the banner's lines and the empty line after them.
void show_banner(Call& call);
// The menu list and the new_line after it.
void show_menu(Call& call);
// Steps 1 to 7 of the prompt: the new line, the time warning, the minutes
// (to the caller as " 5", locally in the local number format, at row 17
// column 28 while the local display is off), the prompt, and the key wait.
void prompt_once(Call& call);

}  // namespace door
