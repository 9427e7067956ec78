#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "door/call/call_record.h"
#include "platform/comm/charset_link.h"
#include "platform/dos/dos.h"
#include "platform/dos/write_all.h"
#include "shared/bbs_writer.h"
#include "tools/caller_line.h"
#include "tools/caller_relay.h"
#include "tools/host_commands.h"
#include "tools/host_node.h"
#include "tools/node_call.h"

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
  std::cerr << "usage: bbshost call DIR [ARCHIVE] [--local] [--cp437] [--no-archive]"
               " [--console=TTY]\n";
  return 2;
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
    (void)dos::write_all(fd_, std::string_view(kReset, sizeof kReset - 1));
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
  const std::string notice = node_notice_path(bbs);
  const std::string name = door::kNoticeName;
  std::cout << "\r\n--- what the door left ---\r\n";
  try {
    if (!dos.exists(notice)) {
      std::cout << name << ": none\r\n";
    } else {
      const std::string bytes = dos.read_file(notice);
      std::cout << name << ": " << bytes.size() << " bytes\r\n"
                << (translate ? comm::cp437_to_terminal(bytes) : bytes);
    }
  } catch (const dos::DosError& e) {
    // The call is over; a notice that cannot be read is reported, not fatal.
    std::cout << name << ": cannot be read (" << e.what() << ")\r\n";
  }
  std::cout << "ARKSCOPE.LOG, last lines:\r\n";
  for (const std::string& line : last_lines(dos.resolve(bbs.bbs_dir + "\\ARKSCOPE.LOG"), 4))
    std::cout << "  " << (translate ? comm::cp437_to_terminal(line) : line) << "\r\n";
  std::cout.flush();
}

// What `bbshost call` was asked for.
struct CallOptions {
  std::string dir;          // the root of drive C, made absolute
  std::string archive_arg;  // the archive as given, "" for the first one
  bool local = false;
  bool translate = true;
  bool no_archive = false;
  std::string console_path;  // --console=TTY: the sysop's console of a remote call
};

// The command line into `options`; false for a usage error.
bool parse_call_options(const std::vector<std::string>& args, CallOptions& options) {
  bool have_archive = false;
  for (const std::string& a : args) {
    if (a == "--local") {
      options.local = true;
    } else if (a == "--cp437") {
      options.translate = false;
    } else if (a == "--no-archive") {
      options.no_archive = true;
    } else if (a.starts_with("--console=")) {
      options.console_path = a.substr(std::string("--console=").size());
    } else if (a.starts_with("--")) {
      return false;
    } else if (options.dir.empty()) {
      options.dir = a;
    } else if (!have_archive) {
      options.archive_arg = a;
      have_archive = true;
    } else {
      return false;
    }
  }
  return !options.dir.empty();
}

// The BBS read back, checked for the kind of call, its archive chosen (into
// `archive`), the caller's files written with fresh minutes and the notice
// emptied; or why the call cannot go on.
dos::Result<Bbs> prepare_call(dos::Dos& dos, const CallOptions& options, std::string& archive) {
  dos::Result<Bbs> bbs = read_back(dos, kHomeDir);
  if (!bbs)
    return dos::Failure{options.dir + " holds no BBS (" + bbs.reason() +
                        "); make one with: bbshost init " + options.dir};

  if (!options.local) {
    if (const dos::Outcome port = remote_port_usable(*bbs); !port)
      return dos::Failure{port.reason() + "; call it with --local"};
  }

  if (!options.no_archive) {
    archive = find_archive(dos, *bbs, options.archive_arg);
    if (archive.empty()) {
      if (options.archive_arg.empty()) return dos::Failure{"no archive in the BBS's file areas"};
      archive = options.archive_arg;  // the door will say that it is not available
    }
  }

  give_minutes(bbs->caller, kCallMinutes);
  bbs->caller.local_call = options.local;
  try {
    write_caller_files(dos, *bbs);
  } catch (const dos::DosError& e) {
    return dos::Failure{e.what()};
  }
  // No notice of a door killed before its clean-up reaches this caller. A
  // notice that cannot be written holds none either; the door and the
  // report afterwards say what is wrong with it.
  try {
    dos.write_file(node_notice_path(*bbs), "");
  } catch (const dos::DosError&) {
  }
  return bbs;
}

// A local call: the door has this terminal, in a process group of its own;
// a SIGTERM, SIGHUP or SIGINT to the host becomes a SIGTERM to that group
// (and to nothing else of the job the host runs in), which ends the call as
// a hang-up, and the host waits for it. Gives the door's wait status, or
// why it could not be started.
dos::Result<int> run_local_call(DoorStart start) {
  struct sigaction forward {};
  forward.sa_handler = forward_to_door;
  sigemptyset(&forward.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &forward, nullptr);
  const TerminalGuard terminal(0);
  start.own_group = true;
  const dos::Result<pid_t> pid = start_door(start);
  if (!pid) return dos::Failure{pid.reason()};
  g_door_group = *pid;
  if (g_pending) forward_to_door(SIGTERM);
  int status = 0;
  while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  take_terminal_back(0);
  return status;
}

// A caller's call: the door's line is one end of a socket pair, relayed to
// this terminal. Gives the door's wait status, or why it could not be
// started.
dos::Result<int> run_remote_call(DoorStart start, bool translate, bool* screen_dropped) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return dos::Failure{std::string("socketpair: ") + std::strerror(errno)};
  start.line_fd = sv[1];
  const dos::Result<pid_t> pid = start_door(start);
  close(sv[1]);
  if (!pid) {
    close(sv[0]);
    return dos::Failure{pid.reason()};
  }
  RelayOptions options;
  options.translate = translate;
  options.write_limit_ms = caller_time_limit_ms("bbshost call");
  const int status = relay_call(sv[0], *pid, options, screen_dropped);
  close(sv[0]);
  return status;
}

}  // namespace

// Reads the options, prepares the BBS for the call, starts the door on this
// terminal (local) or on a relayed line, and shows what the door left.
int host_call_command(const std::vector<std::string>& args) {
  CallOptions options;
  if (!parse_call_options(args, options)) return usage();
  if (options.local && !isatty(0)) {
    std::cerr
        << "bbshost call: --local makes this terminal the BBS's local screen; run it on one\n";
    return 2;
  }
  NodeSite site(options.dir);
  options.dir = site.dir;

  std::string archive;
  bool screen_dropped = false;
  NodeCall steps;
  steps.prepare = [&](NodeSite& s) { return prepare_call(s.dos, options, archive); };
  steps.start = [&](NodeSite&, const Bbs&, DoorStart& start) {
    start.archive = archive;
    start.console = options.local;
    if (!options.local) start.console_path = options.console_path;
    return dos::Outcome{};
  };
  steps.run = [&](const DoorStart& start) {
    return options.local ? run_local_call(start)
                         : run_remote_call(start, options.translate, &screen_dropped);
  };
  // A screen that took nothing for the caller's time limit gets no report.
  steps.after = [&](NodeSite& s, const Bbs& bbs, int) {
    if (!screen_dropped) show_leftovers(s.dos, bbs, options.translate);
  };
  const dos::Result<int> status = run_node_call(site, steps);
  if (!status) {
    std::cerr << "bbshost call: " << status.reason() << "\n";
    return 1;
  }
  return exit_code_of(*status);
}

}  // namespace bbs
