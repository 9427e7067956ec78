#pragma once
// Menu ?: the help screen.

#include "door/call/call.h"

namespace door {

// ?: echoes "?" in the colour in force, then shows the help text's lines up
// to its end marker, each as ten blanks and the line in cyan, ending its
// line, 23 lines a page with the page prompt (and its rub-out) after each
// full page: "N" goes back to the menu, any other key shows the next page
// where the prompt stood. After the last line, the press-return prompt.
// Every showing starts at the first line.
void show_help(Call& call);

}  // namespace door
