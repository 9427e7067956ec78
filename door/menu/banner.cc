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
  for (const LegendEntry& e : kLegend)
    if (e.art == art) return e.cp437;
  return ' ';
}

const std::string kBlock = "\xDB\xDB";
constexpr char kDoubleH = '\xCD';
constexpr char kDoubleV = '\xBA';

Piece block(Ink ink, bool end = false) { return {ink, kBlock, end}; }

std::string run_of(int count, char ch) {
  return count > 0 ? std::string(count, ch) : std::string();
}

void edge(Pieces& out, Ink first, Ink second) {
  for (int i = 0; i < 19; ++i) {
    out.push_back(block(first));
    out.push_back(block(second));
  }
  out.push_back(block(first, true));
}

void empty_line(Pieces& out, Ink side) {
  out.push_back(block(side));
  out.push_back({Ink::red, std::string(1, kDoubleV) + std::string(72, ' ')});
  out.push_back({Ink::red, std::string(1, kDoubleV)});
  out.push_back(block(side, true));
}

}  // namespace

std::string logo_row(int row) {
  std::string out;
  if (row < 1 || row > kLogoRows) return out;
  for (char c : kLogoArt[row - 1]) out += from_legend(c);
  return out;
}

Pieces banner_pieces(const CallRecord& call) {
  Pieces out;
  edge(out, Ink::blink, Ink::alert);

  const int sysop_len = static_cast<int>(call.sysop_name.size());
  out.push_back(block(Ink::alert));
  out.push_back({Ink::red, "\xC9\xCD\xCD["});
  out.push_back({Ink::green, " Presented by:  " + call.sysop_name});
  out.push_back({Ink::red, " ]" + run_of(51 - sysop_len, kDoubleH) + "\xBB"});
  out.push_back(block(Ink::alert, true));

  empty_line(out, Ink::blink);

  out.push_back(block(Ink::alert));
  out.push_back({Ink::red, std::string(1, kDoubleV)});
  out.push_back({Ink::magenta, logo_row(1)});
  out.push_back({Ink::white, kVersionText});
  out.push_back({Ink::red, std::string(1, kDoubleV)});
  out.push_back(block(Ink::alert, true));

  for (int row = 2; row <= kLogoRows; ++row) {
    const Ink side = row % 2 == 0 ? Ink::blink : Ink::alert;
    out.push_back(block(side));
    out.push_back({Ink::red, std::string(1, kDoubleV)});
    out.push_back({Ink::magenta, logo_row(row)});
    out.push_back({Ink::red, std::string(1, kDoubleV)});
    out.push_back(block(side, true));
  }

  empty_line(out, Ink::alert);

  const int names_len = static_cast<int>(call.bbs_phone.size() + call.bbs_name.size());
  out.push_back(block(Ink::blink));
  out.push_back({Ink::red, "\xC8" + run_of(63 - names_len, kDoubleH) + "[ "});
  out.push_back({Ink::green, call.bbs_name + "   " + call.bbs_phone});
  out.push_back({Ink::red, " ]\xCD\xCD\xBC"});
  out.push_back(block(Ink::blink, true));

  edge(out, Ink::alert, Ink::blink);
  return out;
}

}  // namespace door
