#pragma once
// Menu R: the caller picks a member in the grid; a text member is
// extracted into the call's extraction folder and shown page by page with
// the characters a terminal cannot show masked; back to the grid until the
// caller answers 999.

#include <string_view>

#include "door/call/call.h"

namespace door {

// Menu R, run under its row's step (80); its inner steps are 81 to 88
// (docs/call.md).
void read_member(Call& call);

// Whether menu R reads a member of this name (upper case, as the grid
// gives it): a name of fewer than 4 characters is; one whose fourth
// character from the end is "." and whose last three are ARC, COM, EXE,
// IDX, ICE, LIB, OBJ, OVL, PAK or ZIP is not; nor is one that begins with
// "QX!-", the door's own scratch files.
bool readable_member(std::string_view name);

// The texts of menu R.
inline constexpr std::string_view kPleaseWait = "Please wait..........";
inline constexpr std::string_view kNotReadable = " isn't a text file  ( NOT READABLE )";
inline constexpr std::string_view kDamaged = " is currupted.  Try using option T";
inline constexpr std::string_view kWasRead = " WAS READ";
// A member the work folder had no room for (or took no file at all): told
// in red, and logged after six blanks with ": " and the folder's problem.
inline constexpr std::string_view kNotExtractedHere = " could not be extracted";
// Rows of text a page: the heading, these and the page prompt after a blank
// line fill 24 rows.
inline constexpr int kPageRows = 21;

}  // namespace door
