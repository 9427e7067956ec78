#pragma once
// What a print takes besides its text: the colour printer, as data (the
// local PC colour of each and the ANSI sequence the caller gets after the
// escape character with colour on), and whether the line ends after it.

#include <array>
#include <string>

namespace door {

// The nine colour printers, and `keep` for show_text in the colour in force.
enum class Colour { blue, green, cyan, red, magenta, yellow, white, blink, alert, keep };

// Whether the line ends after the printed text.
enum class LineEnd { no, yes };

struct ColourRow {
  Colour colour;
  int foreground;  // PC colour number; 16 and up blink
  int background;
  const char* sequence;
};

// One row per printer, in the order of Colour (keep has none).
inline constexpr std::array<ColourRow, 9> kColourTable{{
    {Colour::blue, 9, 0, "[0;1;34;40m"},
    {Colour::green, 10, 0, "[0;1;32;40m"},
    {Colour::cyan, 11, 0, "[0;1;36;40m"},
    {Colour::red, 12, 0, "[0;1;31;40m"},
    {Colour::magenta, 13, 0, "[0;1;35;40m"},
    {Colour::yellow, 14, 0, "[0;1;33;40m"},
    {Colour::white, 15, 0, "[0;1;37;40m"},
    {Colour::blink, 23, 0, "[0;5;40m"},
    {Colour::alert, 16, 15, "[0;5;30;47m"},
}};

// What the printers send before their text: filled by set_colours_on, all
// empty after set_colours_off.
struct ColourStrings {
  std::string prefix;                    // the escape character, or empty
  std::array<std::string, 9> sequences;  // prefix + the table's sequence, by Colour
};

}  // namespace door
