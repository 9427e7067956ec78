#pragma once
// The main menu as data: its lines, the command prompt and the time
// warnings.

#include <string>
#include <string_view>

#include "door/menu/piece.h"
#include "door/start/call_record.h"

namespace door {

// The command letters in menu order. C is shown only while the personal
// archive is on.
inline constexpr std::string_view kMenuOrder = "DRCTVGE?Q";

// The menu list: one line per command in menu order, each
// "                [ " in yellow, the letter and a blank in magenta, the
// menu text in yellow and the command's tail (the archive name in cyan, the
// personal archive's name in white, the BBS name in green), the last piece
// of each line ending it. Ends with the line of C only while the personal
// archive is on. The new_line after the list belongs to the caller.
Pieces menu_pieces(const CallRecord& call);

// The prompt after the minutes: with C while the personal archive is on,
// in capitals without C while it is off.
std::string_view prompt_text(const CallRecord& call);

// The red warning shown above the prompt for 2, 1 and 0 minutes left; ""
// for every other value, negative ones included.
std::string_view time_warning(int minutes_left);

// The last 12 characters of myfile_path (the whole text when shorter): the
// personal archive's file name once its type has been added.
std::string myfile_name(const CallRecord& call);

}  // namespace door
