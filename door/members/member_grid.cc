/*
 * Builds the texts of the member grid as lists of coloured pieces and prints nothing itself. The
 * two introductions share one frame builder and differ only in their text lines. Heading, cells
 * and menu cell must keep the same column widths, because the caller prints them one after another
 * to form the grid.
 */
#include "door/members/member_grid.h"

#include "door/terminal/number_text.h"

namespace door {
namespace {

// n must not be negative, since the cast would turn it into a huge length.
std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The arrow every prompt ends with: three characters 205, 16 and a blank.
const std::string kArrow = repeat('\xcd', 3) + "\x10 ";

// Colour::keep on the form feed and the closing empty line leaves the colour in force unchanged.
Pieces intro(std::initializer_list<std::string> lines) {
  Pieces out{{Colour::keep, "\x0c"}, {Colour::magenta, "   " + repeat('\xdf', 71), LineEnd::yes}};
  for (const std::string& line : lines) out.push_back({Colour::cyan, line, LineEnd::yes});
  out.push_back({Colour::magenta, "   " + repeat('\xdc', 71), LineEnd::yes});
  out.push_back({Colour::keep, "", LineEnd::yes});
  return out;
}

}  // namespace

Pieces read_intro_pieces(const CallRecord& call) {
  return intro({
      "     This option allows you to read text file in " + call.archive_name + ".  You",
      "     will be prompt for a file number and then it will display one page",
      "     at a time.  It is useful to read documentation or any text file.",
  });
}

Pieces transfer_intro_pieces(const CallRecord& call) {
  return intro({
      "     This option allows you to create a new file called " + myfile_name(call) + " which",
      "     may contain any file(s) listed below.  It is useful if you wish",
      "     to download only certain file(s) in " + call.archive_name + ". The process time",
      "     for this option depends on the size of the file to be transfer.",
  });
}

Pieces grid_heading_pieces() {
  std::string rule = " ";
  // Each pass adds 2 + 2 + 8 + 8 = 20 characters, the width of a cell with its two separating
  // blanks. The last column is added apart, without the trailing blanks.
  for (int i = 0; i < 3; ++i) rule += repeat('\xc4', 2) + "  " + repeat('\xc4', 8) + repeat(' ', 8);
  rule += repeat('\xc4', 2) + "  " + repeat('\xc4', 8);
  return {
      {Colour::blue, " NO  FILENAME        NO  FILENAME        NO  FILENAME        NO  FILENAME",
       LineEnd::yes},
      {Colour::yellow, rule, LineEnd::yes},
  };
}

Pieces cell_pieces(int index, std::string_view entry) {
  std::string number = number_text(static_cast<long long>(index));
  // Cuts as well as pads, so every cell keeps its width; a number of five digits loses its last
  // one.
  number.resize(5, ' ');
  return {{Colour::red, number}, {Colour::yellow, std::string(entry) + " "}};
}

Pieces menu_cell_pieces() {
  return {{Colour::green, " 999 "}, {Colour::yellow, "MAIN NENU", LineEnd::yes}};
}

Pieces number_prompt_pieces(int members) {
  // The blank in " 1" matches the one number_text puts before the member count.
  Pieces out{{Colour::yellow, "ENTER # ["}, {Colour::cyan, " 1"}};
  if (members != 1) {
    out.push_back({Colour::yellow, " TO"});
    out.push_back({Colour::cyan, number_text(static_cast<long long>(members))});
  }
  out.push_back({Colour::yellow, " ], "});
  out.push_back({Colour::cyan, "L"});
  out.push_back({Colour::yellow, "ist file(s), "});
  out.push_back({Colour::cyan, "999 "});
  out.push_back({Colour::yellow, "main menu " + kArrow});
  return out;
}

std::string no_member_text(const CallRecord& call) {
  return "       " + call.archive_name + " HAS NO FILE TO CHOOSE";
}

}  // namespace door
