#pragma once
// A printed piece: a text, the colour printer that shows it and whether the
// line ends after it. Screens that are fixed in their shape (the banner, the
// menu) are built as lists of pieces, so that their layout can be checked
// without a terminal and printed by one loop (Terminal::print_pieces).

#include <string>
#include <vector>

#include "door/terminal/colours.h"

namespace door {

struct Piece {
  Colour colour = Colour::keep;
  std::string text;  // CP437 bytes
  LineEnd end = LineEnd::no;
};

using Pieces = std::vector<Piece>;

// The lines the pieces make, as the caller would see them without colour:
// the texts joined, one entry per ended line (a trailing unended part is
// the last entry).
std::vector<std::string> pieces_lines(const Pieces& pieces);

}  // namespace door
