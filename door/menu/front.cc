#include "door/menu/front.h"

#include "door/menu/banner.h"

namespace door {
namespace {

void apply_colours(Call& call) {
  if (call.record.colour_mode == 1) {
    call.term.set_colours_on();
  } else {
    call.term.set_colours_off();
  }
}

}  // namespace

void show_banner(Call& call) {
  Terminal& t = call.term;
  t.show_text(kFormFeed);
  t.print_pieces(banner_pieces(call.record));
  t.new_line();
}

void show_menu(Call& call) {
  call.term.print_pieces(menu_pieces(call.record));
  call.term.new_line();
}

Key prompt_once(Call& call) {
  Terminal& t = call.term;
  t.new_line();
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
    if (call.record.expert_mode != 1) {
      call.guard.run(Step::show_banner, [&] { show_banner(call); });
      call.guard.run(Step::show_menu, [&] { show_menu(call); });
    }
    // The prompt again until a key names a command that runs through; a
    // command the trap skipped leaves the menu at the prompt.
    for (;;) {
      Key key;
      call.guard.run(Step::prompt, [&] { key = prompt_once(call); });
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
