#include "door/menu/front.h"

#include "door/archive/listing.h"
#include "door/menu/banner.h"
#include "door/menu/exit_reasons.h"
#include "door/menu/menu_table.h"
#include "door/terminal/number_text.h"
#include "door/terminal/terminal.h"

namespace door {
namespace {

Next toggle_colour(Call& call) {
  call.term.out_text = "G";
  call.term.show_text();
  std::swap(call.record.colour_mode, call.record.colour_mode_other);
  return Next::apply_colours;
}

Next toggle_expert(Call& call) {
  call.term.out_text = "E";
  call.term.show_text();
  std::swap(call.record.expert_mode, call.record.expert_mode_other);
  return Next::show_front;
}

Next quit(Call& call) {
  Terminal& t = call.term;
  t.out_text = "Q";
  t.line_end = 1;
  t.show_text();
  t.new_line();
  t.out_text = exit_text(ExitReason::quit, call.record.archive_name, call.record.bbs_name);
  end_call(ExitEntry::sending, t.out_text);
}

// D, R, C, T, V and ? join this table as their commands are built.
constexpr MenuCommand kCommands[] = {
    {'G', toggle_colour, false},
    {'E', toggle_expert, false},
    {'Q', quit, false},
};

// The colour printer of each ink; `keep` is show_text.
struct InkRow {
  Ink ink;
  Colour colour;
};
constexpr InkRow kInks[] = {
    {Ink::blue, Colour::blue},   {Ink::green, Colour::green},     {Ink::cyan, Colour::cyan},
    {Ink::red, Colour::red},     {Ink::magenta, Colour::magenta}, {Ink::yellow, Colour::yellow},
    {Ink::white, Colour::white}, {Ink::blink, Colour::blink},     {Ink::alert, Colour::alert},
};

void print_in(Terminal& t, Ink ink) {
  for (const InkRow& row : kInks) {
    if (row.ink == ink) return t.print(row.colour);
  }
  t.show_text();
}

void apply_colours(Call& call) {
  if (call.record.colour_mode == 1) {
    call.term.set_colours_on();
  } else {
    call.term.set_colours_off();
  }
}

}  // namespace

const MenuCommand* find_command(char key, const CallRecord& record) {
  for (const MenuCommand& c : kCommands)
    if (c.key == key && (!c.personal_only || record.personal_on())) return &c;
  return nullptr;
}

void print_pieces(Terminal& term, const Pieces& pieces) {
  for (const Piece& p : pieces) {
    term.out_text = p.text;
    term.line_end = p.end_line ? 1 : 0;
    print_in(term, p.ink);
  }
}

void check_archive(Call& call) {
  Terminal& t = call.term;
  CallRecord& r = call.record;
  t.line_end = 0;
  ListingResult result = ListingResult::kNotAvailable;
  call.guard.run(Step::list_archive,
                 [&] { result = parse_listing(r, call.members, call.dos, call.runner); });
  t.new_line();
  if (result == ListingResult::kNotAvailable || result == ListingResult::kNotArchive) {
    const ExitReason reason = result == ListingResult::kNotAvailable ? ExitReason::not_available
                                                                     : ExitReason::not_archive;
    t.out_text = exit_text(reason, r.archive_name, r.bbs_name);
    end_call(ExitEntry::sending, t.out_text);
  }
  call.guard.run(Step::status_line, [&] {
    t.draw_status_line();
    if (r.local_display == 0) t.local_status_screen();
  });
  call.guard.run(Step::myfile_state, [&] {
    if (!r.personal_on()) {
      r.myfile_state = 2;
    } else if (call.members.member_count - 1 == 1) {
      if (r.myfile_state != 2) r.myfile_state = 1;
    } else {
      call.transferred_flags.assign(static_cast<std::size_t>(call.members.member_count) + 1, "");
    }
  });
  // Only the start-up listing gives the personal archive its type.
  r.myfile_typed = true;
}

void show_banner(Call& call) {
  Terminal& t = call.term;
  t.out_text = std::string(kFormFeed);
  t.show_text();
  print_pieces(t, banner_pieces(call.record));
  t.new_line();
}

void show_menu(Call& call) {
  print_pieces(call.term, menu_pieces(call.record));
  call.term.new_line();
}

void prompt_once(Call& call) {
  Terminal& t = call.term;
  t.new_line();
  const int minutes = t.minutes_left();
  const std::string_view warning = time_warning(minutes);
  if (!warning.empty()) {
    t.out_text = std::string(warning);
    t.line_end = 1;
    t.print_red();
  }
  t.out_text.clear();
  t.print_cyan();
  t.port().port_send(number_text(static_cast<long long>(minutes)));
  console::Screen& s = t.screen();
  if (call.record.local_display == 0) s.move_to(17, 28);
  s.write(local_number(minutes));
  t.present();
  t.out_text = std::string(prompt_text(call.record));
  t.print_yellow();
  t.wait_key();
}

void run_menu(Call& call) {
  Next next = Next::apply_colours;
  for (;;) {
    switch (next) {
      case Next::apply_colours:
        call.guard.run(Step::apply_colours, [&] { apply_colours(call); });
        [[fallthrough]];
      case Next::show_front:
        if (call.record.expert_mode != 1) {
          call.guard.run(Step::show_banner, [&] { show_banner(call); });
          call.guard.run(Step::show_menu, [&] { show_menu(call); });
        }
        [[fallthrough]];
      case Next::prompt:
        next = Next::prompt;
        call.guard.run(Step::prompt, [&] {
          prompt_once(call);
          const std::string& key = call.term.key;
          if (key.size() != 1) return;
          if (const MenuCommand* command = find_command(key[0], call.record))
            next = command->run(call);
        });
        break;
    }
  }
}

}  // namespace door
