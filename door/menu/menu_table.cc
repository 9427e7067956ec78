#include "door/menu/menu_table.h"

namespace door {
namespace {

// What follows a command's menu text on its line.
enum class Tail { none, archive, personal, archive_integrity, bbs };

struct MenuRow {
  char key;
  const char* text;  // the menu text before the tail
  Tail tail;
  bool personal_only;
};

constexpr MenuRow kMenu[] = {
    {'D', "] ...... Display files in ", Tail::archive, false},
    {'R', "] ...... Read ascii file in ", Tail::archive, false},
    {'C', "] ...... Create / transfer to - ", Tail::personal, true},
    {'T', "] ...... Test ", Tail::archive_integrity, false},
    {'V', "] ...... View another archive", Tail::none, false},
    {'G', "] ...... Toggle graphic color mode", Tail::none, false},
    {'E', "] ...... Toggle expert mode", Tail::none, false},
    {'?', "] ...... Help screen for ARKSCOPE", Tail::none, false},
    {'Q', "] ...... Return to ", Tail::bbs, false},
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

}  // namespace

std::string myfile_name(const CallRecord& call) {
  const std::string& p = call.myfile_path;
  return p.size() > 12 ? p.substr(p.size() - 12) : p;
}

Pieces menu_pieces(const CallRecord& call) {
  Pieces out;
  for (const MenuRow& row : kMenu) {
    if (row.personal_only && !call.personal_on()) continue;
    out.push_back({Ink::yellow, "                [ "});
    out.push_back({Ink::magenta, std::string(1, row.key) + " "});
    const bool alone = row.tail == Tail::none;
    out.push_back({Ink::yellow, row.text, alone});
    switch (row.tail) {
      case Tail::none:
        break;
      case Tail::archive:
        out.push_back({Ink::cyan, call.archive_name, true});
        break;
      case Tail::personal:
        out.push_back({Ink::white, myfile_name(call), true});
        break;
      case Tail::archive_integrity:
        out.push_back({Ink::cyan, call.archive_name});
        out.push_back({Ink::yellow, " integrity", true});
        break;
      case Tail::bbs:
        out.push_back({Ink::green, call.bbs_name, true});
        break;
    }
  }
  return out;
}

std::string_view prompt_text(const CallRecord& call) {
  return call.personal_on() ? " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): "
                            : " minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q): ";
}

std::string_view time_warning(int minutes_left) {
  for (const Warning& w : kWarnings)
    if (w.minutes == minutes_left) return w.text;
  return {};
}

}  // namespace door
