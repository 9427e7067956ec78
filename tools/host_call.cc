#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/dos/dos.h"
#include "tools/bbs_writer.h"
#include "tools/caller_relay.h"
#include "tools/host_commands.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

constexpr int kCallMinutes = 60;

// A local call's door group, and whether a signal was already passed on to
// it (or arrived before the door was started).
volatile sig_atomic_t g_door_group = 0;
volatile sig_atomic_t g_forwarded = 0;
volatile sig_atomic_t g_pending = 0;

void forward_to_door(int) {
  if (g_forwarded) return;
  if (g_door_group <= 0) {
    g_pending = 1;
    return;
  }
  g_forwarded = 1;
  kill(-static_cast<pid_t>(g_door_group), SIGTERM);
}

int usage() {
  std::cerr << "usage: bbshost call DIR [ARCHIVE] [--local] [--cp437] [--no-archive]\n";
  return 2;
}

std::string absolute(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

// This terminal's settings from before a local call, put back afterwards if
// the door left them changed: a door that dies without its clean-up (a
// crash, a kill) must not leave the sysop's shell in raw mode or on the
// door's alternate screen.
class TerminalGuard {
 public:
  explicit TerminalGuard(int fd) : fd_(fd) { saved_ok_ = tcgetattr(fd, &saved_) == 0; }
  ~TerminalGuard() {
    termios now{};
    if (!saved_ok_ || tcgetattr(fd_, &now) != 0) return;
    if (now.c_lflag == saved_.c_lflag && now.c_iflag == saved_.c_iflag &&
        now.c_oflag == saved_.c_oflag && now.c_cflag == saved_.c_cflag)
      return;
    tcsetattr(fd_, TCSANOW, &saved_);
    // Colours off, cursor on, back from the alternate screen.
    static constexpr char kReset[] = "\x1b[0m\x1b[?25h\x1b[?1049l\r\n";
    if (write(fd_, kReset, sizeof kReset - 1) < 0) {
    }
    std::cerr << "bbshost call: the door left the terminal changed; it is restored\n";
  }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool saved_ok_ = false;
};

void show_leftovers(dos::Dos& dos, const Bbs& bbs, bool translate) {
  const std::string notice = bbs.bbs_dir + "\\VIEWCOMP.DAT";
  std::cout << "\r\n--- what the door left ---\r\n";
  try {
    if (!dos.exists(notice)) {
      std::cout << "VIEWCOMP.DAT: none\r\n";
    } else {
      const std::string bytes = dos.read_file(notice);
      std::cout << "VIEWCOMP.DAT: " << bytes.size() << " bytes\r\n"
                << (translate ? cp437_for_terminal(bytes) : bytes);
    }
  } catch (const dos::DosError& e) {
    // The call is over; a notice that cannot be read is reported, not fatal.
    std::cout << "VIEWCOMP.DAT: cannot be read (" << e.what() << ")\r\n";
  }
  std::cout << "ARKSCOPE.LOG, last lines:\r\n";
  for (const std::string& line : last_lines(dos.resolve(bbs.bbs_dir + "\\ARKSCOPE.LOG"), 4))
    std::cout << "  " << (translate ? cp437_for_terminal(line) : line) << "\r\n";
  std::cout.flush();
}

}  // namespace

int host_call_command(const std::vector<std::string>& args) {
  std::string dir, archive_arg;
  bool local = false, translate = true, no_archive = false, have_archive = false;
  for (const std::string& a : args) {
    if (a == "--local") {
      local = true;
    } else if (a == "--cp437") {
      translate = false;
    } else if (a == "--no-archive") {
      no_archive = true;
    } else if (a.starts_with("--")) {
      return usage();
    } else if (dir.empty()) {
      dir = a;
    } else if (!have_archive) {
      archive_arg = a;
      have_archive = true;
    } else {
      return usage();
    }
  }
  if (dir.empty()) return usage();
  if (local && !isatty(0)) {
    std::cerr
        << "bbshost call: --local makes this terminal the BBS's local screen; run it on one\n";
    return 2;
  }
  dir = absolute(dir);

  dos::DriveMap drives = dos::DriveMap::from_environment();
  drives.set('C', dir);
  dos::Dos dos(drives);
  Bbs bbs;
  std::string error;
  if (!read_back(dos, kHomeDir, bbs, &error)) {
    std::cerr << "bbshost call: " << dir << " holds no BBS (" << error
              << "); make one with: bbshost init " << dir << "\n";
    return 1;
  }

  if (!local) {
    const std::string problem = remote_port_problem(bbs);
    if (!problem.empty()) {
      std::cerr << "bbshost call: " << problem << "; call it with --local\n";
      return 1;
    }
  }

  std::string archive;
  if (!no_archive) {
    archive = find_archive(dos, bbs, archive_arg);
    if (archive.empty()) {
      if (archive_arg.empty()) {
        std::cerr << "bbshost call: no archive in the BBS's file areas\n";
        return 1;
      }
      archive = archive_arg;  // the door will say that it is not available
    }
  }

  give_minutes(bbs.caller, kCallMinutes);
  bbs.caller.local_call = local;
  try {
    write_caller_files(dos, bbs);
  } catch (const dos::DosError& e) {
    std::cerr << "bbshost call: " << e.what() << "\n";
    return 1;
  }

  DoorStart start;
  start.drive_c = dir;
  start.bin_dir = own_bin_dir();
  start.bbs_dir = bbs.bbs_dir;
  start.archive = archive;
  start.console = local;

  int status = 0;
  if (local) {
    // The door has this terminal, in a process group of its own; a SIGTERM,
    // SIGHUP or SIGINT to the host becomes a SIGTERM to that group (and to
    // nothing else of the job the host runs in), which ends the call as a
    // hang-up, and the host waits for it.
    struct sigaction forward {};
    forward.sa_handler = forward_to_door;
    sigemptyset(&forward.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &forward, nullptr);
    const TerminalGuard terminal(0);
    start.own_group = true;
    const pid_t pid = start_door(start, &error);
    if (pid < 0) return std::cerr << "bbshost call: " << error << "\n", 1;
    g_door_group = pid;
    if (g_pending) forward_to_door(SIGTERM);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    take_terminal_back(0);
  } else {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      std::cerr << "bbshost call: socketpair: " << std::strerror(errno) << "\n";
      return 1;
    }
    start.line_fd = sv[1];
    start.com_port = bbs.com_port;
    const pid_t pid = start_door(start, &error);
    close(sv[1]);
    if (pid < 0) {
      close(sv[0]);
      return std::cerr << "bbshost call: " << error << "\n", 1;
    }
    RelayOptions options;
    options.translate = translate;
    status = relay_call(sv[0], pid, options);
    close(sv[0]);
  }
  show_leftovers(dos, bbs, translate);
  return exit_code_of(status);
}

}  // namespace bbs
