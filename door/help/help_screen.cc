#include "door/help/help_screen.h"

#include <string>

#include "door/help/help_text.h"
#include "door/terminal/page_fit.h"
#include "door/terminal/terminal.h"

namespace door {

namespace {
constexpr int kPageLines = 23;
constexpr std::string_view kIndent = "          ";  // ten blanks before every line
}  // namespace

void show_help(Call& call) {
  Terminal& t = call.term;
  t.show_text("?");
  // 23 lines, a blank line and the prompt take 25 rows: a caller whose
  // terminal told a smaller screen loses the blank line, then lines.
  const PageFit fit = fit_page(kPageLines, t.caller_window().rows);
  int shown = 0;
  for (std::string_view line : help_text()) {
    if (line == kHelpEnd) break;
    t.print(Colour::cyan, std::string(kIndent) + std::string(line), LineEnd::yes);
    if (++shown < fit.lines) continue;
    const Key answer = fit.blank_before_prompt ? t.more_prompt() : t.more_prompt_no_new_line();
    t.erase_field();
    if (answer == "N") return;
    shown = 0;
  }
  t.press_return();
}

}  // namespace door
