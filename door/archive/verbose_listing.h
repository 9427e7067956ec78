#pragma once
// Menu D: the archiver's own listing of the current archive, as the last
// listing left it in QX!-VVV, a page at a time, each line cut into column
// segments shown in the family's colours.

#include <string_view>

#include "door/archive/family.h"
#include "door/call/call.h"
#include "door/terminal/piece.h"

namespace door {

// One data line of a listing as its colour segments, by family (the
// operation family, from the last three characters of `archive_name`):
//   ZIP  1-9 yellow, 10-17 red, 18-23 green, 24-30 magenta, 31-46 green,
//        47-55 blue, 56-61 green, then the member's file name in cyan (made
//        as zip_entry makes it); text between 61 and the name is not shown.
//   ICE  1-14 yellow, 15-24 red, 25-34 green, 35-41 magenta, 42-60 yellow,
//        61-79 magenta.
//   PAK  1-14 cyan, 15-23 yellow, 24-32 red, 33-49 green, 50-68 yellow,
//        69-76 magenta.
// Positions count from 1; a segment beyond the line's end is empty (its
// printer still runs, so only the colour changes). The last piece ends the
// line; text past the last segment is not shown.
Pieces listing_line_pieces(ArchiveFamily family, std::string_view line);

// How many lines come before the heading pair: data_start - 3 for ZIP and
// ICE (none when that is below 1), one banner line for PAK.
int listing_skip(ArchiveFamily family, int data_start);

// D: writes "      Display verbose listing" to the log (every time), clears
// the screen, skips the banner lines, shows the heading pair (the column
// titles in blue, the header rule in yellow) and then the data lines in
// their segments, 20 a page under the heading pair again, with the page
// prompt between pages ("N" stops and goes back to the menu). The
// listing's last line (the totals) is shown whole in white, then the
// press-return prompt. No archiver runs.
//
// A listing that does not hold the skipped lines, the heading pair and a
// line after them (it is missing, empty or cut short) is told in one red
// line, " The listing of NAME cannot be shown", before the press-return
// prompt, instead of reading past its end.
void display_files(Call& call);

}  // namespace door
