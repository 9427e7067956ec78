#pragma once
// Menu V: the caller names another archive of the host's file base. The
// name is looked up in FILESPEC.DAT and put through the host's rules (the
// caller's areas, the file's status, its password) and the door's own for
// personal archives; an archive that passes is listed and becomes the
// current one. "L" at the prompt lists the file areas, "M" goes back.

#include <string_view>

#include "door/call/call.h"

namespace door {

// Menu V, run under its row's step (110); its inner steps are 111 to 119
// (docs/call.md). Returns to the main menu after a switch or on "M"; every
// refusal is shown in red, logged after six blanks, and followed by the
// prompt again.
void choose_archive(Call& call);

// The texts of menu V.
inline constexpr std::string_view kNameKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%'-@()~!#{}&.";
inline constexpr std::string_view kPasswordKeys =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@#$%^&*()_+{}:?<>,./\\|;'[]=-";
inline constexpr std::string_view kSearching = "SEARCHING....";
inline constexpr int kSearchingErase = 14;  // one more than its 13 characters
inline constexpr std::string_view kPasswordProtected = "This file is PASSWORD protected";
inline constexpr std::string_view kPasswordPrompt = "Please enter the password \xcd\xcd\xcd\x10 ";
inline constexpr char kPasswordMask = '*';  // echoed for each password character
inline constexpr std::string_view kActivityLine = "      * Compressed file viewed on ";
// FILESPEC.DAT missing or unreadable: told in red, logged after six blanks.
inline constexpr std::string_view kFileBaseMissing =
    "The file base can not be searched at this time.";

}  // namespace door
