/*
 * Echoes the command's key, then swaps a setting in the call's record or ends the call; run_menu
 * redraws.
 */
#include "door/menu/menu_commands.h"

#include "door/terminal/terminal.h"

namespace door {

void toggle_colour(Call& call) {
  call.term.show_text("G");
  call.record.colour_mode.swap();
}

void toggle_expert(Call& call) {
  call.term.show_text("E");
  call.record.expert_mode.swap();
}

void quit(Call& call) {
  call.term.show_text("Q", LineEnd::yes);
  call.term.new_line();
  // Throws the call end, so the echo has to come first.
  end_call(ExitReason::quit, call.record);
}

}  // namespace door
