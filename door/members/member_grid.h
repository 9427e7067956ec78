#pragma once
// The member grid's fixed texts as printed pieces: the two introductions,
// the heading pair, one numbered cell and the number prompt. Pure, so their
// shape is checked without a terminal; choose_member prints them.

#include <string>
#include <string_view>

#include "door/call/call_record.h"
#include "door/terminal/piece.h"

namespace door {

// Both introductions clear the screen, then a magenta frame line of 3
// blanks and 71 characters 223, their text lines in cyan, a frame line of 3
// blanks and 71 characters 220 and an empty line. Menu R's names the
// archive; menu C's names the personal archive (myfile_name) and the archive.
Pieces read_intro_pieces(const CallRecord& call);
Pieces transfer_intro_pieces(const CallRecord& call);

// The column titles in blue and the 73-character rule line in yellow.
Pieces grid_heading_pieces();

// One cell: the member's number in red, cut or padded to 5 characters
// (" 7   "), then the entry and a blank in yellow.
Pieces cell_pieces(int index, std::string_view entry);

// " 999 " in green and "MAIN NENU" in yellow, ending the line.
Pieces menu_cell_pieces();

// The number prompt after its line break: "ENTER # [ 1 TO n ], List
// file(s), 999 main menu" and the prompt arrow, without " TO n" when there
// is one member.
Pieces number_prompt_pieces(int members);

// The red texts of the input loop.
inline constexpr std::string_view kOutOfRange = "       OUT OF RANGE. PLEASE RE-ENTER";
inline constexpr std::string_view kInvalidName = "       INVALID DOS FILENAME PLEASE RE-ENTER";

// The line shown in place of a grid when the table offers no member.
std::string no_member_text(const CallRecord& call);

}  // namespace door
