/*
 * Builds the door's framed title banner as a list of coloured text pieces; nothing here prints.
 * The sysop and BBS names come from the call record, and the logo is translated from its legend to
 * CP437 on each request. Pieces go out left to right, top to bottom, and the last piece of a row
 * carries the line end. Rows are laid out for 78 columns, and the border blocks swap colours from
 * row to row to form a checkered edge.
 */
#include "door/menu/banner.h"

#include <string_view>

namespace door {
namespace {

// The logo drawn in a legend that reads in a text editor:
// '#' full block (219), '^' upper half block (223), '_' lower half block
// (220), ':' medium shade (177) as the letters' shadow, ' ' blank.
constexpr std::array<std::string_view, kLogoRows> kLogoArt = {
    " ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^ ",
    "  _###_   ######_  ##   ##  _######  _######  _#####_  ######_  ####### ",
    " ##^ ^##: ##   ##: ## _#^ : ##_    : ##^    : ##^ ^##: ##   ##: ##     :",
    " #######: ######^: #####  : ^#####_: ##     : ##   ##: ######^: #####  :",
    " ##   ##: ##  ^#_: ## ^#_ :     ^##: ##_    : ##_ _##: ##     : ##     :",
    " ##   ##: ##   ##: ##   ##: ######^: ^######: ^#####^: ##     : #######:",
};

struct LegendEntry {
  char art;
  char cp437;
};
constexpr LegendEntry kLegend[] = {
    {'#', '\xDB'}, {'^', '\xDF'}, {'_', '\xDC'}, {':', '\xB1'}, {' ', ' '},
};

char from_legend(char art) {
  // A character outside the legend becomes a blank, so a row keeps its width.
  for (const LegendEntry& e : kLegend)
    if (e.art == art) return e.cp437;
  return ' ';
}

const std::string kBlock = "\xDB\xDB";
constexpr char kDoubleH = '\xCD';
constexpr char kDoubleV = '\xBA';

Piece block(Colour colour, LineEnd end = LineEnd::no) { return {colour, kBlock, end}; }

std::string run_of(int count, char ch) {
  // A negative count would turn into a huge size in the string constructor, so names too long for
  // their row get no rule at all.
  return count > 0 ? std::string(count, ch) : std::string();
}

void edge(Pieces& out, Colour first, Colour second) {
  // 19 pairs and a closing block make 39 blocks of two columns, 78 in all, with `first` at both
  // ends.
  for (int i = 0; i < 19; ++i) {
    out.push_back(block(first));
    out.push_back(block(second));
  }
  out.push_back(block(first, LineEnd::yes));
}

void empty_line(Pieces& out, Colour side) {
  out.push_back(block(side));
  out.push_back({Colour::red, std::string(1, kDoubleV) + std::string(72, ' ')});
  out.push_back({Colour::red, std::string(1, kDoubleV)});
  out.push_back(block(side, LineEnd::yes));
}

}  // namespace

std::string logo_row(int row) {
  std::string out;
  // Rows count from 1; any other number gives an empty string.
  if (row < 1 || row > kLogoRows) return out;
  for (char c : kLogoArt[row - 1]) out += from_legend(c);
  return out;
}

Pieces banner_pieces(const CallRecord& call) {
  Pieces out;
  edge(out, Colour::blink, Colour::alert);

  const int sysop_len = static_cast<int>(call.sysop_name.size());
  out.push_back(block(Colour::alert));
  out.push_back({Colour::red, "\xC9\xCD\xCD["});
  out.push_back({Colour::green, " Presented by:  " + call.sysop_name});
  // The rule shrinks as the name grows: a name of 11 leaves 40 characters. Past 51 the row runs
  // wider than 78.
  out.push_back({Colour::red, " ]" + run_of(51 - sysop_len, kDoubleH) + "\xBB"});
  out.push_back(block(Colour::alert, LineEnd::yes));

  empty_line(out, Colour::blink);

  out.push_back(block(Colour::alert));
  out.push_back({Colour::red, std::string(1, kDoubleV)});
  out.push_back({Colour::magenta, logo_row(1)});
  // The version text shares the 72 columns inside the frame with logo row 1.
  out.push_back({Colour::white, kVersionText});
  out.push_back({Colour::red, std::string(1, kDoubleV)});
  out.push_back(block(Colour::alert, LineEnd::yes));

  for (int row = 2; row <= kLogoRows; ++row) {
    const Colour side = row % 2 == 0 ? Colour::blink : Colour::alert;
    out.push_back(block(side));
    out.push_back({Colour::red, std::string(1, kDoubleV)});
    out.push_back({Colour::magenta, logo_row(row)});
    out.push_back({Colour::red, std::string(1, kDoubleV)});
    out.push_back(block(side, LineEnd::yes));
  }

  empty_line(out, Colour::alert);

  const int names_len = static_cast<int>(call.bbs_phone.size() + call.bbs_name.size());
  out.push_back(block(Colour::blink));
  // Both names share 63 columns with the rule.
  out.push_back({Colour::red, "\xC8" + run_of(63 - names_len, kDoubleH) + "[ "});
  out.push_back({Colour::green, call.bbs_name + "   " + call.bbs_phone});
  out.push_back({Colour::red, " ]\xCD\xCD\xBC"});
  out.push_back(block(Colour::blink, LineEnd::yes));

  edge(out, Colour::alert, Colour::blink);
  return out;
}

}  // namespace door
