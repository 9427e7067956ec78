/*
 * Prints the help lines up to the end marker, counting them so that a full page stops for the
 * caller's answer.
 */
#include "door/help/help_screen.h"

#include <string>

#include "door/help/help_text.h"
#include "door/terminal/terminal.h"

namespace door {

namespace {
constexpr int kPageLines = 23;
constexpr std::string_view kIndent = "          ";  // ten blanks before every line
}  // namespace

void show_help(Call& call) {
  Terminal& t = call.term;
  t.show_text("?");
  int shown = 0;
  for (std::string_view line : help_text()) {
    if (line == kHelpEnd) break;
    t.print(Colour::cyan, std::string(kIndent) + std::string(line), LineEnd::yes);
    if (++shown < kPageLines) continue;
    const Key answer = t.more_prompt();
    // Erased before the answer is tested, so the prompt is gone after N too.
    t.erase_field();
    if (answer == "N") return;
    shown = 0;
  }
  t.press_return();
}

}  // namespace door
