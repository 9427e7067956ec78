#include "door/menu/front.h"

#include "door/menu/banner.h"

namespace door {
namespace {

void apply_colours(Call& call) {
  if (call.record.colour_mode.value) {
    call.term.set_colours_on();
  } else {
    call.term.set_colours_off();
  }
}

}  // namespace

FrontBlanks front_blanks(int window_rows, int text_lines, bool warning) {
  FrontBlanks blanks;
  if (window_rows <= 0) return blanks;
  // The banner and the menu, the three blank lines, the warning and the
  // prompt's own row.
  int overflow = text_lines + 3 + (warning ? 1 : 0) + 1 - window_rows;
  for (bool* blank : {&blanks.after_menu, &blanks.after_banner, &blanks.before_prompt}) {
    if (overflow-- <= 0) break;
    *blank = false;
  }
  return blanks;
}

FrontBlanks front_blanks(Call& call) {
  const int rows = call.term.caller_window().rows;
  if (rows <= 0) return {};
  const std::size_t lines = pieces_lines(banner_pieces(call.record)).size() +
                            pieces_lines(menu_pieces(call.record)).size();
  const bool warning = !time_warning(call.term.minutes_left()).empty();
  return front_blanks(rows, static_cast<int>(lines), warning);
}

void show_banner(Call& call, const FrontBlanks& blanks) {
  Terminal& t = call.term;
  t.show_text(kFormFeed);
  t.print_pieces(banner_pieces(call.record));
  if (blanks.after_banner) t.new_line();
}

void show_menu(Call& call, const FrontBlanks& blanks) {
  call.term.print_pieces(menu_pieces(call.record));
  if (blanks.after_menu) call.term.new_line();
}

Key prompt_once(Call& call, bool blank_line) {
  Terminal& t = call.term;
  if (blank_line) t.new_line();
  const int minutes = t.minutes_left();
  // Time that ran out while the front was drawn ends the call here, as the
  // key wait would a moment later: the prompt never shows a negative count.
  if (minutes < 0) t.check_time();
  const std::string_view warning = time_warning(minutes);
  if (!warning.empty()) t.print(Colour::red, warning, LineEnd::yes);
  t.print(Colour::cyan, "");
  t.show_minutes(minutes);
  t.print(Colour::yellow, prompt_text(call.record));
  return t.wait_key();
}

void run_menu(Call& call, std::span<const MenuCommand> commands) {
  Next next = Next::apply_colours;
  for (;;) {
    if (next == Next::apply_colours)
      call.guard.run(Step::apply_colours, [&] { apply_colours(call); });
    // The front fits the caller's screen when the terminal told its size.
    FrontBlanks blanks;
    if (!call.record.expert_mode.value) {
      blanks = front_blanks(call);
      call.guard.run(Step::show_banner, [&] { show_banner(call, blanks); });
      call.guard.run(Step::show_menu, [&] { show_menu(call, blanks); });
    }
    // The prompt again until a key names a command that runs through; a
    // command the trap skipped leaves the menu at the prompt.
    for (bool first = true;; first = false) {
      Key key;
      const bool blank_line = !first || blanks.before_prompt;
      call.guard.run(Step::prompt, [&] { key = prompt_once(call, blank_line); });
      const MenuCommand* command =
          key.ch() != '\0' ? find_command(key.ch(), call.record, commands) : nullptr;
      if (command && call.guard.run(command_step(command->step), [&] { command->run(call); })) {
        next = command->next;
        break;
      }
    }
  }
}

}  // namespace door
