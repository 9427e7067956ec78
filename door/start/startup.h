#pragma once
// The start-up sequence of the door: everything between the program's start
// and the archive check.

#include <string>
#include <vector>

#include "door/call/call_record.h"
#include "door/call/call_steps.h"

namespace comm {
class Port;
}
namespace dos {
class AppendLog;
class Clock;
class Dos;
}  // namespace dos

namespace door {

class Terminal;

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

// What start-up works on. The log is opened by start-up and stays open for
// the whole call; the port is opened by it.
struct StartupParts {
  dos::Dos& dos;
  dos::Clock& clock;
  comm::Port& port;
  Terminal& term;
  dos::AppendLog& log;
  StepGuard& guard;
  // A sysop terminal shows the local screen. A local call without one has
  // nobody at either end and ends at start-up.
  bool has_console = true;
};

// The log's host path: ARKSCOPE.LOG in the directory the door started in.
inline constexpr const char* kLogName = "ARKSCOPE.LOG";

// Runs start-up in its order: the counters, the command tail as
// archive_path, ARKSCOPE.CFG, ARKSCOPE.LOG opened for appending, the host
// files, the port (handshake 2 unless the connection is MNP or the call is
// local), the carrier watch for remote calls, archive_name, the
// "Retrieving..." text, the start-up log line, the security level, colour
// and expert mode, the personal-archive allowance, the move to the work
// directory (created when missing), the removal of the node's previous
// personal archive, and the status line.
//
// Throws StartupFailure for a missing or damaged ARKSCOPE.CFG or host file
// (the log may not be open yet), a log that cannot be opened or written, a
// caller's port that cannot be opened, a local call without a console, and
// a security level that matches no entry. The steps run under `guard`, so
// the error trap decides on every other failure.
void run_startup(const std::vector<std::string>& args, CallRecord& call, StartupParts& parts);

}  // namespace door
