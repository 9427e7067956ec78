#pragma once
// Menu C: the caller copies members of the current archive into the
// personal archive (MYFILEnn plus the type of the call's first archive),
// which the end of the call hands on for download. The option closes for
// the current archive once half its members went in, and for the rest of
// the call once the caller's files left are used up; while it is closed
// the menu shows the refusal screen instead.

#include <string>
#include <string_view>

#include "door/call/call.h"
#include "door/terminal/piece.h"

namespace door {

// Menu C, run under its row's step (90); its inner steps are 91 to 99
// (docs/call.md). Always returns to the main menu.
void make_personal_archive(Call& call);

// The refusal screen's lines after its form feed: the box, the reasons
// (the personal-archive line only while an archive whose name begins
// "MYFILE" is current) and their empty lines.
Pieces refusal_screen_pieces(const CallRecord& call);

// The texts of menu C.
inline constexpr std::string_view kExtracting = "Extracting ";
inline constexpr std::string_view kTransferingTo = " and transfering to ";
inline constexpr std::string_view kIsAddedTo = " is added to ";
inline constexpr std::string_view kTransferDone = "Transfer was successfully.";
inline constexpr std::string_view kAlreadyTransfered = " was already transfered.";
inline constexpr std::string_view kAddAnother = "  Do you want to add another file  (Y/N) : ";
// A transfer whose member was not extracted, or not added, moves nothing:
// "Transfer failed: " + member + one of the two reasons (+ P for the
// second), told to the caller in red and logged after six blanks.
inline constexpr std::string_view kTransferFailed = "Transfer failed: ";
inline constexpr std::string_view kNotExtracted = " could not be extracted";
inline constexpr std::string_view kNotAdded = " could not be added to ";

}  // namespace door
