// bbshost door32 DIR DOOR32.SYS [ARCHIVE] [--charset cp437|utf8]: the door
// on a board that writes DOOR32.SYS (host_commands.h).

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/comm/charset_link.h"
#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "tools/caller_line.h"
#include "tools/caller_relay.h"
#include "tools/door32.h"
#include "tools/host_commands.h"
#include "tools/host_node.h"
#include "tools/personal_delivery.h"

namespace bbs {
namespace {

int usage() {
  std::cerr << "usage: bbshost door32 DIR DOOR32.SYS [ARCHIVE] [--charset cp437|utf8]\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "bbshost door32: " << message << "\n";
  return 1;
}

// The drop file at `path`; a BBS on Linux writes it in lower case, a DOS
// one in capitals: when the name as given is not there, the same name in
// another case in the same folder is.
bool read_drop_file(const std::string& path, std::string& bytes, std::string* error) {
  namespace fs = std::filesystem;
  fs::path found = path;
  std::error_code ec;
  if (!fs::exists(found, ec)) {
    const fs::path folder = found.has_parent_path() ? found.parent_path() : fs::path(".");
    const std::string wanted = found.filename().string();
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (dos::same_ignoring_case(name, wanted)) {
        found = entry.path();
        break;
      }
    }
  }
  std::ifstream in(found, std::ios::binary);
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str().substr(0, 64 * 1024);
  return true;
}

}  // namespace

int host_door32_command(const std::vector<std::string>& args) {
  std::string dir, drop_path, archive_arg;
  bool utf8 = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--charset" && i + 1 < args.size()) {
      const auto charset = comm::parse_charset(args[++i]);
      if (!charset) return usage();
      utf8 = *charset == comm::Charset::utf8;
    } else if (args[i].starts_with("--")) {
      return usage();
    } else if (dir.empty()) {
      dir = args[i];
    } else if (drop_path.empty()) {
      drop_path = args[i];
    } else if (archive_arg.empty()) {
      archive_arg = args[i];
    } else {
      return usage();
    }
  }
  if (dir.empty() || drop_path.empty()) return usage();
  const int write_limit_ms = caller_time_limit_ms("bbshost door32");
  char buf[PATH_MAX];
  if (realpath(dir.c_str(), buf)) dir = buf;

  // A caller who hangs up while the notice goes out is no reason to die.
  signal(SIGPIPE, SIG_IGN);
  std::string bytes, error;
  if (!read_drop_file(drop_path, bytes, &error)) return fail(error);
  Door32 drop;
  if (!parse_door32(bytes, drop, &error)) return fail(drop_path + ": " + error);
  if (drop.comm_type != 0 && fcntl(drop.handle, F_GETFD) < 0)
    return fail(drop_path + ": DOOR32.SYS line 2 (comm handle): descriptor " +
                std::to_string(drop.handle) + " is not open in this process (" +
                std::strerror(errno) + ")");
  if (drop.comm_type == 2) {
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(drop.handle, SOL_SOCKET, SO_TYPE, &type, &len) != 0)
      return fail(drop_path + ": DOOR32.SYS line 2 (comm handle): descriptor " +
                  std::to_string(drop.handle) + " is not a socket, as comm type 2 (telnet) needs");
  }

  dos::DriveMap drives = dos::DriveMap::from_environment();
  drives.set('C', dir);
  dos::Dos dos(drives);
  Bbs board;
  if (!read_board(dos, kHomeDir, board, &error))
    return fail(dir + " holds no board set-up (" + error +
                "); make one with bbshost board or bbshost init");
  if (drop.comm_type != 0) {
    if (const std::string problem = remote_port_problem(board); !problem.empty())
      return fail(problem);
  }
  board.caller = caller_from_door32(drop);
  Bbs node;
  try {
    node = make_node(dos, board, drop.node);
  } catch (const dos::DosError& e) {
    return fail("node " + std::to_string(drop.node) + ": " + e.what());
  }

  DoorStart start;
  start.drive_c = dir;
  start.bin_dir = own_bin_dir();
  start.bbs_dir = node.bbs_dir;
  start.archive = find_archive(dos, node, archive_arg);
  if (start.archive.empty()) start.archive = archive_arg;
  start.com_port = node.com_port;
  if (drop.comm_type != 0) {
    start.line_fd = drop.handle;
    start.telnet = drop.comm_type == 2;
    start.utf8 = utf8;
  } else {
    start.console = isatty(0) != 0;
    start.own_group = start.console;
  }
  const pid_t pid = start_door(start, &error);
  if (pid < 0) return fail(error);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (start.own_group) take_terminal_back(0);
  // The BBS takes the caller back on its own line. A personal archive the
  // door made (its notice names one) is offered to the caller first, in
  // place of the notice, whose logon password this board never gave: the
  // board reads no FILESPEC.DAT. Every write within the caller's time limit:
  // a caller who does not read is dropped, not waited for.
  if (drop.comm_type != 0) {
    DeliveryLimits limits;
    limits.write_ms = write_limit_ms;
    hand_over_personal_archive(
        dos, node, {drop.handle, drop.comm_type == 2, utf8, board.caller.colour}, limits, std::cerr,
        "bbshost door32: node " + std::to_string(drop.node) + ": ");
  }
  return exit_code_of(status);
}

}  // namespace bbs
