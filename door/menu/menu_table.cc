/*
 * Drives the main menu from one constant table: the same rows give the screen its lines and the
 * prompt its key lookup. Both put a row through one shared test for the personal archive, so a
 * command hidden by it is not answered either. The functions run no command and change no record;
 * they only hand back pieces, views or a pointer to a row.
 */
#include "door/menu/menu_table.h"

#include "door/archive/verbose_listing.h"
#include "door/filebase/choose_archive.h"
#include "door/help/help_screen.h"
#include "door/members/read_member.h"
#include "door/menu/menu_commands.h"
#include "door/personal/personal_archive.h"
#include "door/test/test_command.h"

namespace door {
namespace {

// D, R, C, T, V and ? get their functions as their commands are built; each
// numbers its inner steps after its own (docs/call.md).
constexpr MenuCommand kCommands[] = {
    {'D', "] ...... Display files in ", Tail::archive, false, 70, display_files, Next::show_front},
    {'R', "] ...... Read ascii file in ", Tail::archive, false, 80, read_member, Next::show_front},
    {'C', "] ...... Create / transfer to - ", Tail::personal, true, 90, make_personal_archive,
     Next::show_front},
    {'T', "] ...... Test ", Tail::archive_integrity, false, 100, test_archive, Next::show_front},
    {'V', "] ...... View another archive", Tail::none, false, 110, choose_archive,
     Next::show_front},
    {'G', "] ...... Toggle graphic color mode", Tail::none, false, 35, toggle_colour,
     Next::apply_colours},
    {'E', "] ...... Toggle expert mode", Tail::none, false, 36, toggle_expert, Next::show_front},
    {'?', "] ...... Help screen for ARKSCOPE", Tail::none, false, 120, show_help, Next::show_front},
    {'Q', "] ...... Return to ", Tail::bbs, false, 37, quit, Next::show_front},
};

struct Warning {
  int minutes;
  const char* text;
};
constexpr Warning kWarnings[] = {
    {2, " TWO MINUTES BEFORE ARKSCOPE EXPIRE !"},
    {1, " ONE MINUTE BEFORE ARKSCOPE EXPIRE !"},
    {0, " ARKSCOPE WILL EXPIRE IN LESS THAN A MINUTE !!!"},
};

bool listed(const MenuCommand& c, const CallRecord& record) {
  return !c.personal_only || record.personal_on;
}

}  // namespace

std::span<const MenuCommand> menu_commands() { return kCommands; }

// Keys match exactly, so 'c' finds no row in the default table, and 'C' with personal_on false
// gives nullptr just as an unknown key does. The result points into `commands`, so a table passed
// in must outlive it.
const MenuCommand* find_command(char key, const CallRecord& record,
                                std::span<const MenuCommand> commands) {
  for (const MenuCommand& c : commands)
    if (c.key == key && c.run != nullptr && listed(c, record)) return &c;
  return nullptr;
}

Pieces menu_pieces(const CallRecord& call) {
  Pieces out;
  for (const MenuCommand& row : kCommands) {
    if (!listed(row, call)) continue;
    out.push_back({Colour::yellow, "                [ "});
    out.push_back({Colour::magenta, std::string(1, row.key) + " "});
    // A row without a tail has to end its own line; otherwise the line stays open until the last
    // piece pushed in the switch ends it.
    const LineEnd alone = row.tail == Tail::none ? LineEnd::yes : LineEnd::no;
    out.push_back({Colour::yellow, row.text, alone});
    switch (row.tail) {
      case Tail::none:
        break;
      case Tail::archive:
        out.push_back({Colour::cyan, call.archive_name, LineEnd::yes});
        break;
      case Tail::personal:
        out.push_back({Colour::white, myfile_name(call), LineEnd::yes});
        break;
      case Tail::archive_integrity:
        out.push_back({Colour::cyan, call.archive_name});
        out.push_back({Colour::yellow, " integrity", LineEnd::yes});
        break;
      case Tail::bbs:
        out.push_back({Colour::green, call.bbs_name, LineEnd::yes});
        break;
    }
  }
  return out;
}

// The key lists are written out here, not built from kCommands, so adding or removing a row there
// means editing these strings too.
std::string_view prompt_text(const CallRecord& call) {
  return call.personal_on ? " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): "
                          : " minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q): ";
}

std::string_view time_warning(int minutes_left) {
  // Equality, not a threshold: 3 gives nothing, and a count that drops from 3 straight to 1 never
  // gets the two-minute text.
  for (const Warning& w : kWarnings)
    if (w.minutes == minutes_left) return w.text;
  return {};
}

}  // namespace door
