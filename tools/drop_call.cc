#include "tools/drop_call.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "door/call/exit_reasons.h"
#include "platform/dos/dos.h"
#include "tools/caller_line.h"
#include "tools/caller_probe.h"
#include "tools/caller_relay.h"
#include "tools/host_node.h"
#include "tools/node_call.h"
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
dos::Result<std::string> door_archive(const DropCall& call, const NodeSite& site, const Bbs& node) {
  if (call.archive_arg.find('/') != std::string::npos)
    return archive_from_host_path(site.drives, call.archive_arg);
  const std::string archive = find_archive(site.dos, node, call.archive_arg);
  return archive.empty() ? call.archive_arg : archive;  // the door says it is not available
}

// The caller's character set: forced, else the probe's answer on a telnet
// line; a serial line and a local call keep the door's CP437.
comm::Charset caller_charset(const DropCall& call) {
  if (call.charset) return *call.charset;
  if (call.line == DropLine::telnet) return probe_caller(call.handle).charset;
  return comm::Charset::cp437;
}

// The board set-up read and checked for the call (into `board`), and the
// node's folder made for the drop file's caller.
dos::Result<Bbs> prepare_node(const DropCall& call, NodeSite& site, Bbs& board) {
  dos::Result<Bbs> read = read_board(site.dos, kHomeDir);
  if (!read)
    return dos::Failure{site.dir + " holds no board set-up (" + read.reason() +
                        "); make one with bbshost board or bbshost init"};
  board = *read;
  if (call.line != DropLine::local) {
    if (dos::Outcome port = remote_port_usable(board); !port) return dos::Failure{port.reason()};
  }
  board.caller = call.caller;
  try {
    return make_node(site.dos, board, call.node);
  } catch (const dos::DosError& e) {
    return dos::Failure{"node " + std::to_string(call.node) + ": " + e.what()};
  }
}

// The door on the call's line (remote) or on this terminal (local).
void door_line(const DropCall& call, bool utf8, DoorStart& start) {
  if (call.line != DropLine::local) {
    start.line_fd = call.handle;
    start.telnet = call.line == DropLine::telnet;
    start.utf8 = utf8;
    start.console_path = call.console_path;
  } else {
    start.console = isatty(0) != 0;
    start.own_group = start.console;
  }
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
                             call.program + ": node " + std::to_string(call.node) + ": ");
}

}  // namespace

int run_drop_call(const DropCall& call) {
  const int write_limit_ms = caller_time_limit_ms(call.program);
  // A caller who hangs up while the notice goes out is no reason to die.
  signal(SIGPIPE, SIG_IGN);

  NodeSite site(call.dir);
  Bbs board;
  bool utf8 = false;
  std::string log_path;
  std::uintmax_t log_start = 0;
  NodeCall steps;
  steps.prepare = [&](NodeSite& s) { return prepare_node(call, s, board); };
  steps.start = [&](NodeSite& s, const Bbs& node, DoorStart& start) -> dos::Outcome {
    const dos::Result<std::string> archive = door_archive(call, s, node);
    if (!archive) return dos::Failure{archive.reason()};
    utf8 = call.line != DropLine::local && caller_charset(call) == comm::Charset::utf8;
    door_line(call, utf8, start);
    start.archive = *archive;
    log_path = s.dos.resolve(node.bbs_dir + "\\ARKSCOPE.LOG");
    log_start = file_size(log_path);
    return {};
  };
  steps.after = [&](NodeSite& s, const Bbs& node, int) {
    deliver(call, s.dos, node, utf8, board.caller.colour, write_limit_ms);
  };
  const dos::Result<int> status = run_node_call(site, steps);
  if (!status) return fail(call, status.reason());
  const int code = exit_code_of(*status);
  if (code == 0 && door_refused_level(log_path, log_start)) {
    std::cerr << call.program << ": node " << call.node
              << ": the door refused the caller: security level " << call.caller.security_level
              << " is below every level of CONFIGWC.BBS's table (" << level_list(board) << ")\n";
    return kLevelRefusedExit;
  }
  return code;
}

}  // namespace bbs
