/*
 * Toggles by swapping a record field with its partner, so a second press restores the first value;
 * quitting leaves by exception instead of returning.
 */
#include "door/menu/menu_commands.h"

#include "door/terminal/terminal.h"

namespace door {

void toggle_colour(Call& call) {
  call.term.show_text("G");
  std::swap(call.record.colour_mode, call.record.colour_mode_other);
}

void toggle_expert(Call& call) {
  call.term.show_text("E");
  std::swap(call.record.expert_mode, call.record.expert_mode_other);
}

void quit(Call& call) {
  call.term.show_text("Q", LineEnd::yes);
  call.term.new_line();
  end_call(ExitReason::quit, call.record);
}

}  // namespace door
