#pragma once
// The banner: a framed box with the sysop's name, the ARKSCOPE logo, the
// version and the BBS's name and telephone number.

#include <array>
#include <string>

#include "door/call/call_record.h"
#include "door/terminal/piece.h"

namespace door {

inline constexpr int kLogoRows = 6;
inline constexpr int kLogoFirstRowWidth = 43;  // the version text fills the rest
inline constexpr int kLogoRowWidth = 72;       // the inside of the frame
inline constexpr const char* kVersionText = "        Version 3.34         ";

// Logo row 1 to 6 in CP437 (characters 177, 219, 220, 223 and blanks).
std::string logo_row(int row);

// The banner's eight framed lines, each ended: top edge, sysop line, empty
// line, six logo lines, empty line, BBS line and bottom edge. With names
// that fit, every line is 78 characters wide; the runs of character 205 on
// the sysop and BBS lines shrink as the names grow and are left out when
// their count is 0 or less (the line then grows wider). The form feed before
// and the empty line after belong to show_banner.
Pieces banner_pieces(const CallRecord& call);

}  // namespace door
