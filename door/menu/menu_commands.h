#pragma once
// The commands the main menu handles itself: G, E and Q.

#include "door/call/call.h"

namespace door {

// G: echoes "G" and swaps colour_mode with its partner (the menu then
// applies the colour strings and shows the front again).
void toggle_colour(Call& call);
// E: echoes "E" and swaps expert_mode with its partner.
void toggle_expert(Call& call);
// Q: echoes "Q" with a line end and an empty line, then ends the call
// (ExitReason::quit).
[[noreturn]] void quit(Call& call);

}  // namespace door
