#include "tools/drop_call.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iostream>

#include "door/call/exit_reasons.h"
#include "platform/dos/dos.h"
#include "tools/caller_line.h"
#include "tools/caller_probe.h"
#include "tools/caller_relay.h"
#include "tools/host_node.h"
#include "tools/personal_delivery.h"

namespace bbs {
namespace {

int fail(const DropCall& call, const std::string& message) {
  std::cerr << call.program << ": " << message << "\n";
  return 1;
}

std::uintmax_t file_size(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
             ? static_cast<std::uintmax_t>(st.st_size)
             : 0;
}

// Whether the lines the door added to its log from byte `from` on hold its
// exit line for a caller whose security level has no row of the board's
// table ("hh:mm Your security level has no access to ARKSCOPE / ..."): the
// door ends such a call itself, with exit code 0, and its log is how the
// host learns it.
bool door_refused_level(const std::string& log_path, std::uintmax_t from) {
  std::ifstream in(log_path, std::ios::binary);
  if (!in) return false;
  in.seekg(static_cast<std::streamoff>(from));
  const std::string_view text = door::exit_reason_row(door::ExitReason::no_level).text;
  std::string line;
  for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
    if (line.size() > 5 && std::string_view(line).substr(5).starts_with(text)) return true;
  }
  return false;
}

std::string level_list(const Bbs& board) {
  std::string list;
  for (const Level& level : board.levels)
    list += (list.empty() ? "" : ", ") + std::to_string(level.number);
  return list.empty() ? "none" : list;
}

// The archive argument as the door takes it: a host path (it holds a "/")
// through the drive map, else as find_archive gives it.
bool door_archive(const DropCall& call, const dos::DriveMap& drives, const dos::Dos& dos,
                  const Bbs& node, std::string& archive, std::string* error) {
  if (call.archive_arg.find('/') != std::string::npos)
    return archive_from_host_path(drives, call.archive_arg, archive, error);
  archive = find_archive(dos, node, call.archive_arg);
  if (archive.empty()) archive = call.archive_arg;  // the door says it is not available
  return true;
}

// The caller's character set: forced, else the probe's answer on a telnet
// line; a serial line and a local call keep the door's CP437.
comm::Charset caller_charset(const DropCall& call) {
  if (call.charset) return *call.charset;
  if (call.line == DropLine::telnet) return probe_caller(call.handle).charset;
  return comm::Charset::cp437;
}

// The board set-up read and checked for the call, and the node's folder
// made for the drop file's caller. False and a message when either fails.
bool prepare_node(const DropCall& call, dos::Dos& dos, const std::string& dir, Bbs& board,
                  Bbs& node, std::string* error) {
  if (!read_board(dos, kHomeDir, board, error)) {
    *error = dir + " holds no board set-up (" + *error +
             "); make one with bbshost board or bbshost init";
    return false;
  }
  if (call.line != DropLine::local) {
    if (const std::string problem = remote_port_problem(board); !problem.empty())
      return *error = problem, false;
  }
  board.caller = call.caller;
  try {
    node = make_node(dos, board, call.node);
  } catch (const dos::DosError& e) {
    return *error = "node " + std::to_string(call.node) + ": " + e.what(), false;
  }
  return true;
}

// The door on the call's line (remote) or on this terminal (local).
DoorStart door_start(const DropCall& call, const std::string& dir, const Bbs& node, bool utf8) {
  DoorStart start;
  start.drive_c = dir;
  start.bin_dir = own_bin_dir();
  start.bbs_dir = node.bbs_dir;
  start.com_port = node.com_port;
  if (call.line != DropLine::local) {
    start.line_fd = call.handle;
    start.telnet = call.line == DropLine::telnet;
    start.utf8 = utf8;
    start.console_path = call.console_path;
  } else {
    start.console = isatty(0) != 0;
    start.own_group = start.console;
  }
  return start;
}

// The BBS takes the caller back on its own line. A personal archive the
// door made (its notice names one) is offered to the caller first, in place
// of the notice, whose logon password these boards never gave: they read no
// FILESPEC.DAT. Every write within the caller's time limit: a caller who
// does not read is dropped, not waited for.
void deliver(const DropCall& call, const dos::Dos& dos, const Bbs& node, bool utf8, bool colour,
             int limit_ms) {
  if (call.line == DropLine::local) return;
  DeliveryLimits limits;
  limits.write_ms = limit_ms;
  hand_over_personal_archive(dos, node, {call.handle, call.line == DropLine::telnet, utf8, colour},
                             limits, std::cerr,
                             call.program + ": node " + std::to_string(call.node) +
                                 ": ");
}

}  // namespace

int run_drop_call(const DropCall& call) {
  std::string dir = call.dir;
  char buf[PATH_MAX];
  if (realpath(dir.c_str(), buf)) dir = buf;
  const int write_limit_ms = caller_time_limit_ms(call.program);
  // A caller who hangs up while the notice goes out is no reason to die.
  signal(SIGPIPE, SIG_IGN);

  dos::DriveMap drives = dos::DriveMap::from_environment();
  drives.set('C', dir);
  dos::Dos dos(drives);
  Bbs board, node;
  std::string error, archive;
  if (!prepare_node(call, dos, dir, board, node, &error) ||
      !door_archive(call, drives, dos, node, archive, &error))
    return fail(call, error);
  const bool utf8 = call.line != DropLine::local && caller_charset(call) == comm::Charset::utf8;
  DoorStart start = door_start(call, dir, node, utf8);
  start.archive = archive;

  const std::string log_path = dos.resolve(node.bbs_dir + "\\ARKSCOPE.LOG");
  const std::uintmax_t log_start = file_size(log_path);
  const pid_t pid = start_door(start, &error);
  if (pid < 0) return fail(call, error);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (start.own_group) take_terminal_back(0);
  deliver(call, dos, node, utf8, board.caller.colour, write_limit_ms);
  const int code = exit_code_of(status);
  if (code == 0 && door_refused_level(log_path, log_start)) {
    std::cerr << call.program << ": node " << call.node
              << ": the door refused the caller: security level " << call.caller.security_level
              << " is below every level of CONFIGWC.BBS's table (" << level_list(board) << ")\n";
    return kLevelRefusedExit;
  }
  return code;
}

}  // namespace bbs
