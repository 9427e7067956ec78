#pragma once
// The start-up sequence of the door: everything between the program's start
// and the archive check.

#include <string>
#include <vector>

#include "door/call/call.h"

namespace door {

// Start-up cannot go on: ARKSCOPE.CFG or a host file is missing or
// damaged (`message` names the file and the fault), ARKSCOPE.LOG cannot be
// opened or takes no line, the caller's port cannot be opened, a local call
// has no sysop's console, or the caller's security level is not in the
// BBS's level table (`no_level`; the port and the log are open then, and the
// call ends through exit_call).
struct StartupFailure {
  std::string message;
  bool no_level = false;
};

// The log's host path: ARKSCOPE.LOG in the directory the door started in.
inline constexpr const char* kLogName = "ARKSCOPE.LOG";

// Runs start-up in its order: the counters, the command tail as
// archive_path, ARKSCOPE.CFG, VIEWCOMP.DAT emptied (a notice a killed door
// left), ARKSCOPE.LOG opened for appending, the host
// files, the port (handshake 2 unless the connection is MNP or the call is
// local), the carrier watch for remote calls, archive_name, the
// "Retrieving..." text, the start-up log line, the security level, colour
// and expert mode, the personal-archive allowance, the move to the work
// directory (created when missing), the removal of the node's previous
// personal archive, and the status line.
//
// Works on the call's record, DOS layer, clock, port, terminal and guard;
// opens call.log, which stays open for the whole call. A port that already
// has a line (one its host attached before the call) keeps it: start-up
// opens DOS_COM<n> only for a port without one. A local call needs the
// sysop's console (call.has_console): without it nobody is at either end.
//
// Throws StartupFailure for a missing or damaged ARKSCOPE.CFG or host file
// (the log may not be open yet), a log that cannot be opened or written, a
// caller's port that cannot be opened, a local call without a console, and
// a security level that matches no entry. The steps run under call.guard,
// so the error trap decides on every other failure.
void run_startup(const std::vector<std::string>& args, Call& call);

}  // namespace door
