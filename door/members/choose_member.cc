#include "door/members/choose_member.h"

#include "door/members/member_grid.h"
#include "door/terminal/terminal.h"
#include "platform/dos/ascii.h"

namespace door {
namespace {

constexpr int kDigitsMax = 4;
constexpr int kPageEnd = 23;  // the row counter's value that asks for the next page

// The introduction or the cleared screen of an entry, and the rows the first
// page then counts as used.
int begin_screen(Call& call, GridEntry entry) {
  Terminal& t = call.term;
  switch (entry) {
    case GridEntry::read:
      t.print_pieces(read_intro_pieces(call.record));
      return 10;
    case GridEntry::transfer:
      t.print_pieces(transfer_intro_pieces(call.record));
      return 11;
    case GridEntry::list:
      break;
  }
  t.show_text(kFormFeed);
  t.new_line();
  return 5;
}

// The heading and the cells, page by page, ending with the 999 cell.
void show_grid(Call& call, int rows) {
  Terminal& t = call.term;
  const int members = call.members.members();
  t.print_pieces(grid_heading_pieces());
  int column = 0;
  for (int index = 1;; ++index) {
    ++column;
    t.print_pieces(cell_pieces(index, call.members.entries[static_cast<std::size_t>(index)]));
    if (column != 4) {
      t.show_text("  ");
    } else {
      column = 0;
      t.new_line();
      ++rows;
    }
    if (index == members) break;
    if (rows >= kPageEnd) {
      const Key answer = t.more_prompt_no_new_line();
      t.erase_field();
      if (answer == "N") break;
      rows = 1;
    }
  }
  t.print_pieces(menu_cell_pieces());
}

// The table entry of a chosen number, or "" when it cannot be chosen (it
// begins with a blank).
std::string member_name(const MemberTable& table, int number) {
  std::string name;
  for (char c : table.entries[static_cast<std::size_t>(number)]) {
    if (c == ' ') break;
    name.push_back(dos::ascii_upper(c));
  }
  return name;
}

}  // namespace

MemberChoice choose_member(Call& call, GridEntry entry) {
  Terminal& t = call.term;
  const int members = call.members.members();
  int rows = begin_screen(call, entry);
  if (members < 1) {
    t.print(Colour::red, no_member_text(call.record), LineEnd::yes);
    t.press_return_no_new_line();
    return {};
  }
  show_grid(call, rows);
  std::string digits;
  EntryKeys keys(t);
  auto prompt = [&] {
    digits.clear();
    keys.restart();
    t.new_line();
    t.print_pieces(number_prompt_pieces(members));
  };
  auto refuse = [&](std::string_view text) {
    t.new_line();
    t.print(Colour::red, text, LineEnd::yes);
    prompt();
  };
  prompt();
  for (;;) {
    const Key key = keys.next();
    if (key == " ") continue;
    if (key == "L") {
      show_grid(call, begin_screen(call, GridEntry::list));
      prompt();
      continue;
    }
    if (key == "\r") {
      const int number = digits.empty() ? 0 : std::stoi(digits);
      if (number == kBackToMenu) return {};
      if (number < 1 || number > members) {
        refuse(kOutOfRange);
        continue;
      }
      std::string name = member_name(call.members, number);
      if (name.empty()) {
        refuse(kInvalidName);
        continue;
      }
      return {number, std::move(name)};
    }
    if (key == "\b" || key == "\x7f") {
      if (digits.empty()) continue;
      digits.pop_back();
      t.erase_back();
      continue;
    }
    if (key.ch() == '\0') continue;  // an extended local key, or a NUL byte
    const std::string digit = Terminal::filter_chars(key.text, "0123456789", "");
    if (digit.empty()) continue;
    digits += digit;
    if (digits.size() > kDigitsMax) {
      refuse(kOutOfRange);
      continue;
    }
    t.show_text(digit);
  }
}

}  // namespace door
