#include "platform/dos/runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "platform/dos/spawn.h"

namespace dos {

namespace {

constexpr const char* kProgramExtensions[] = {".COM", ".EXE", ".BAT"};
// How long the programs an interactive program started get to end on their
// own hang-up before they are killed.
constexpr int kHangUpGraceMs = 1000;

bool has_extension(std::string_view name, std::string_view ext_upper) {
  return name.size() > ext_upper.size() &&
         ascii_upper(name.substr(name.size() - ext_upper.size())) == ext_upper;
}

// The names to try for a program, in order: as given, then without its
// program extension or with each of them.
std::vector<std::string> candidates(std::string_view program) {
  std::vector<std::string> out{std::string(program)};
  std::string bare(program);
  for (const char* ext : kProgramExtensions) {
    if (has_extension(program, ext)) {
      bare = std::string(program.substr(0, program.size() - 4));
      out.push_back(bare);
      break;
    }
  }
  for (const char* ext : kProgramExtensions) {
    std::string c = bare + ext;
    if (ascii_upper(c) != ascii_upper(program)) out.push_back(c);
  }
  return out;
}

// A program file must be executable. A batch file that is not is taken only
// when the caller named it with its extension: otherwise a member that an
// archiver just extracted ("PKZIP.BAT") would stand in for the archiver.
bool usable(const std::string& host, bool batch_named) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::access(host.c_str(), X_OK) == 0) return true;
  return batch_named && is_batch_file(host);
}

std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The first candidate present in `dir`, matched case-insensitively (an exact
// name first).
std::string find_in_dir(const std::string& dir, const std::vector<std::string>& names,
                        bool batch_named) {
  std::map<std::string, std::string> listing;
  bool listed = false;
  for (const std::string& name : names) {
    if (usable(join(dir, name), batch_named)) return join(dir, name);
    if (!listed) {
      listed = true;
      if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* e = ::readdir(d)) listing.emplace(ascii_upper(e->d_name), e->d_name);
        ::closedir(d);
      }
    }
    auto it = listing.find(ascii_upper(name));
    if (it != listing.end() && usable(join(dir, it->second), batch_named)) {
      return join(dir, it->second);
    }
  }
  return "";
}

std::string own_directory() {
  std::string buf(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  buf.resize(static_cast<std::size_t>(n));
  std::size_t slash = buf.rfind('/');
  return slash == std::string::npos ? "" : buf.substr(0, slash);
}

std::vector<std::string> host_path_dirs() {
  std::vector<std::string> out;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return out;
  std::string dir;
  for (const char* p = path;; ++p) {
    if (*p == ':' || *p == '\0') {
      if (!dir.empty()) out.push_back(dir);
      dir.clear();
      if (*p == '\0') break;
    } else {
      dir.push_back(*p);
    }
  }
  return out;
}

std::string locate_batch_shell() {
  std::string own = own_directory();
  if (!own.empty() && ::access(join(own, "dos").c_str(), X_OK) == 0) return join(own, "dos");
  for (const std::string& dir : host_path_dirs()) {
    if (::access(join(dir, "dos").c_str(), X_OK) == 0) return join(dir, "dos");
  }
  return "";
}

// The door's environment with the drive settings replaced by `drives`.
std::vector<std::string> child_environment(const DriveMap& drives) {
  std::vector<std::string> settings;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (drives.mapped(c))
      settings.push_back(std::string("DOS_DRIVE_") + c + "=" + drives.host_root(c));
  }
  return environment_with(settings, {"DOS_DRIVE_"});
}

// How the sysop's terminal goes to the shell.
struct TerminalHandOver {
  // The door's own controlling terminal (a local call): the shell gets a
  // process group of its own in the door's session, made the terminal's
  // foreground, and `foreground` (the group that had it) gets it back.
  bool doors_own = false;
  pid_t foreground = -1;
  // Else the shell gets a session of its own, never the door's terminal;
  // this one becomes its controlling terminal when it can: a
  // pseudo-terminal that no session has. A real line or console never does,
  // since the end of the shell's session would hang it up for the door too.
  bool can_be_the_shells = false;
};

bool is_pseudo_terminal(int fd) {
  struct stat st;
  // The kernel's pseudo-terminals (their slave ends): majors 136 to 143.
  return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::major(st.st_rdev) >= 136 &&
         ::major(st.st_rdev) <= 143;
}

TerminalHandOver hand_over_for(int tty) {
  TerminalHandOver h;
  // tcgetsid answers only for this process's own controlling terminal.
  h.doors_own = ::tcgetsid(tty) == ::getsid(0);
  if (h.doors_own) {
    h.foreground = ::tcgetpgrp(tty);
  } else {
    h.can_be_the_shells = is_pseudo_terminal(tty);
  }
  return h;
}

// Makes `group` the foreground of the door's terminal again, or the door's
// own group when that one is gone; from the background, as the door may be.
void give_foreground(int tty, pid_t group) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  if (group <= 0 || ::tcsetpgrp(tty, group) != 0) ::tcsetpgrp(tty, ::getpgrp());
  ::sigaction(SIGTTOU, &old, nullptr);
}

// Waits for the shell until it ends, the watch stops it or a signal stops
// it; gives run_interactive's result.
int wait_for_shell(pid_t pid, const SpawnRunner::Watch& watch) {
  const auto stop = [&] {
    if (!watch.stop_interactive || !watch.stop_interactive()) return false;
    hang_up_descendants(pid, kHangUpGraceMs);
    return true;
  };
  const int status = wait_for_unless(pid, -1, watch.interval_ms, stop, true);
  if (status == kStoppedStatus) return ProgramRunner::kStopped;
  if (status != -1 && WIFSTOPPED(status)) {
    // A stopped shell could only be continued from a shell above it, and
    // the door is none: it ends as a hang-up ends it, and the sysop is back
    // in the door.
    hang_up_descendants(pid, kHangUpGraceMs);
    ::kill(pid, SIGKILL);
    wait_for(pid);
    return 128 + WSTOPSIG(status);
  }
  return exit_code(status);
}

}  // namespace

std::string Command::text() const {
  std::string out = program;
  for (const std::string& a : args) {
    out += ' ';
    out += a;
  }
  if (!output_file.empty()) {
    out += " >";
    out += output_file;
  }
  return out;
}

bool is_batch_file(std::string_view host_path) { return has_extension(host_path, ".BAT"); }

std::string find_program(const Dos& dos, std::string_view program) {
  if (program.empty() || program.find('\0') != std::string_view::npos) return "";
  std::size_t sep = program.find_last_of("\\/:");
  std::vector<std::string> dirs;
  std::string name;
  if (sep != std::string_view::npos) {
    std::string dir(program.substr(0, sep + 1));
    name = std::string(program.substr(sep + 1));
    if (name.empty()) return "";
    dirs.push_back(dos.resolve(dir));
  } else {
    name = std::string(program);
    dirs.push_back(dos.resolve("."));
    for (std::string& d : host_path_dirs()) dirs.push_back(std::move(d));
  }
  std::vector<std::string> names = candidates(name);
  for (const std::string& dir : dirs) {
    std::string hit = find_in_dir(dir, names, is_batch_file(name));
    if (!hit.empty()) return hit;
  }
  return "";
}

std::string interactive_shell(const Dos& dos) {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') {
    std::string c(comspec);
    if (c.front() == '/') {
      if (usable(c, false)) return c;
    } else {
      std::string host;
      try {
        host = find_program(dos, c);
      } catch (const DosError&) {
        host.clear();
      }
      if (!host.empty() && !is_batch_file(host)) return host;
    }
  }
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && *shell != '\0') return shell;
  return "/bin/sh";
}

int SpawnRunner::run(const Command& command) {
  std::string host;
  std::string work_dir;
  std::string output;
  try {
    host = find_program(dos_, command.program);
    work_dir = dos_.resolve(".");
    if (!command.output_file.empty()) output = dos_.resolve(command.output_file);
  } catch (const DosError&) {
    return -1;
  }
  if (host.empty()) return -1;

  std::vector<std::string> argv;
  if (is_batch_file(host)) {
    std::string shell = batch_shell_.empty() ? locate_batch_shell() : batch_shell_;
    if (shell.empty()) return -1;
    argv = {shell, "/C", dos_.drives().to_dos(host)};
  } else {
    argv = {host};
  }
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  SpawnRequest request;
  request.argv = std::move(argv);
  request.env = child_environment(dos_.drives());
  request.dir = work_dir;
  if (!output.empty()) {
    // Opened here, so that a file that cannot be created is no start at all.
    const int out_fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out_fd < 0) return -1;
    request.out = Redirect::to_fd(out_fd);
    // A program whose output goes to a file runs unattended: it must never
    // sit waiting for an answer on the caller's or the sysop's terminal.
    request.in = Redirect::to_file("/dev/null");
  }
  // The child starts with default signal handling and nothing blocked,
  // whatever the door ignores or blocks for itself.
  request.unblock_signals = true;
  request.default_signals = true;
  const pid_t pid = spawn(request);
  if (request.out.fd >= 0) ::close(request.out.fd);
  if (pid < 0) return -1;
  if (!watch_.stop) return exit_code(wait_for(pid));
  const int wake_fd = watch_.wake_fd ? watch_.wake_fd() : -1;
  // A program stopped for the call's sake takes what it started with it,
  // found while it still runs: an archiver's own tool would otherwise write
  // on to the end of a big member, into a folder already gone.
  const auto stop = [&] {
    if (!watch_.stop()) return false;
    hang_up_descendants(pid, 0);
    return true;
  };
  const int status = wait_for_unless(pid, wake_fd, watch_.interval_ms, stop);
  return status == kStoppedStatus ? kStopped : exit_code(status);
}

int SpawnRunner::run_interactive(const std::string& host_program, const std::string& terminal) {
  if (host_program.empty() || terminal.empty()) return -1;
  std::string work_dir;
  try {
    work_dir = dos_.resolve(".");
  } catch (const DosError&) {
    return -1;
  }
  // The terminal opened afresh: a descriptor of the shell's own, blocking
  // (the console's is not), never making the terminal the door's own.
  const int tty = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (tty < 0) return -1;
  ::fcntl(tty, F_SETFL, ::fcntl(tty, F_GETFL) & ~O_NONBLOCK);

  SpawnRequest request;
  request.argv = {host_program};
  request.env = child_environment(dos_.drives());
  request.dir = work_dir;
  request.in = request.out = request.err = Redirect::to_fd(tty);
  // Nothing else of the door's (the caller's line, the log, the console)
  // reaches the shell, close-on-exec or not.
  request.close_others = true;
  request.unblock_signals = true;
  request.default_signals = true;
  const TerminalHandOver hand_over = hand_over_for(tty);
  request.new_session = !hand_over.doors_own;
  if (hand_over.doors_own) {
    request.foreground_of = tty;
  } else if (hand_over.can_be_the_shells) {
    request.controlling_terminal = terminal;
  }

  // As system() does: while the shell runs, the keyboard's interrupt and
  // quit are the shell's, not the door's.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  const pid_t pid = spawn(request);
  const int result = pid < 0 ? -1 : wait_for_shell(pid, watch_);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);

  if (hand_over.doors_own) give_foreground(tty, hand_over.foreground);
  ::close(tty);
  return result;
}

}  // namespace dos
