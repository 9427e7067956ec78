#pragma once
// The pure rules of start-up: how the command tail becomes archive_path,
// how archive_name is cut from it, which handshake the port opens with, and
// the caller's personal-archive allowance.

#include <string>
#include <string_view>
#include <vector>

#include "door/call/call_record.h"

namespace door {

// The command tail: the arguments joined by single blanks, leading blanks
// removed, the letters a to z in capitals (others, and trailing blanks, as
// they stand).
std::string command_tail(const std::vector<std::string>& args);

// archive_name from archive_path: with trailing blanks removed, the last
// 12 characters; then positions 7, 6, 5, 4, 3, 2 and 1 in that order,
// each on the text as cut so far, and wherever that position holds a
// backslash only what follows it is kept; finally a to z in capitals and
// every control byte as "_" (the name is shown to the caller and logged;
// archive_path keeps the bytes the archiver is given). This
// is the file-name part whenever that has at least 5 characters
// (D:\ANYPATH\A.Z gives ANYPATH\A.Z).
std::string derive_archive_name(std::string_view archive_path);

// The port's handshake: 2 (CTS) on a real port unless the connection text
// begins with "MNP", else 0.
int port_handshake(int com_port, std::string_view connection);

// Whether the personal-archive base names a file after its directory
// ("C:\BBS\MYF\MYFILE01." does; "" and "C:\BBS\MYF\" do not). Only then is
// base + "*" a pattern for the node's old personal archive and nothing else.
bool personal_base_has_name(std::string_view myfile_path);

// ARKSCOPE.CFG's personal-archive line: exactly kPersonalOff turns the
// personal archive off and leaves myfile_path empty; anything else is the
// personal-archive base.
void apply_myfile_line(std::string_view line, CallRecord& call);

// After the level look-up: files_left less files_used; myfile_state
// closed_for_call when fewer than one file is left or the personal-archive
// area is not among the caller's areas.
void apply_allowance(CallRecord& call);

}  // namespace door
