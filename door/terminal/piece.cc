/*
 * Joins piece texts into lines; the open flag, not the text, marks an unended line, so an empty
 * last piece still counts.
 */
#include "door/terminal/piece.h"

namespace door {

std::vector<std::string> pieces_lines(const Pieces& pieces) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (const Piece& p : pieces) {
    line += p.text;
    open = true;
    if (p.end == LineEnd::yes) {
      lines.push_back(line);
      line.clear();
      open = false;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace door
