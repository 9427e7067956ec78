#pragma once
// The main menu as data: one row per command (its key, its menu line,
// whether it needs the personal archive, its error-trap step and its
// function), the command prompt and the time warnings.

#include <span>
#include <string>
#include <string_view>

#include "door/call/call.h"
#include "door/terminal/piece.h"

namespace door {

// What follows a command's menu text on its line: the archive name in cyan,
// the personal archive's name in white, the archive name in cyan and
// " integrity" in yellow, or the BBS name in green.
enum class Tail { none, archive, personal, archive_integrity, bbs };

// Where the menu goes on after a command.
enum class Next {
  apply_colours,  // switch the colour strings, then the front
  show_front,     // the banner and menu, or only the prompt in expert mode
};

// A command of the main menu: the prompt's key runs `run` under the error
// trap's step `step`, then the menu goes on at `next`. A command that ends
// the call throws the call end. A row without a function is listed in the
// menu but its key is not answered yet.
struct MenuCommand {
  char key;
  const char* text;  // the menu text after "[ " and the key, before the tail
  Tail tail;
  bool personal_only;  // listed and answered only while the personal archive is on
  int step;            // the error-trap step number (docs/call.md)
  void (*run)(Call& call);
  Next next;
};

// The rows in menu order.
std::span<const MenuCommand> menu_commands();

// The command of `commands` the prompt answers for `key`, or nothing.
const MenuCommand* find_command(char key, const CallRecord& record,
                                std::span<const MenuCommand> commands = menu_commands());

// The menu list: one line per command in menu order, each
// "                [ " in yellow, the letter and a blank in magenta, the
// menu text in yellow and the command's tail, the last piece of each line
// ending it. The line of C only while the personal archive is on. The
// new_line after the list belongs to the caller.
Pieces menu_pieces(const CallRecord& call);

// The prompt after the minutes: with C while the personal archive is on,
// in capitals without C while it is off.
std::string_view prompt_text(const CallRecord& call);

// The red warning shown above the prompt for 2, 1 and 0 minutes left; ""
// for every other value, negative ones included.
std::string_view time_warning(int minutes_left);

}  // namespace door
