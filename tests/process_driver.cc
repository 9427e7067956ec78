/*
 * Runs programs under test, or connects to a server, and collects what they write in one growing
 * string that the waiting methods search. Data enters that string only through read_some, so
 * output nobody waits for or drains stays in the kernel. Callers note the string's length before
 * they act and pass it as the starting position, so older text cannot satisfy a wait. The free
 * functions around these classes look at processes through /proc, run shell and tmux commands, and
 * cut captured bytes into lines for comparison.
 */
#include "tests/process_driver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/dos/ascii.h"
#include "platform/dos/spawn.h"
#include "platform/dos/write_all.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as "wait for ever". The cast cuts to
// whole milliseconds, so a remaining 0.7 ms already counts as 0 and ends the caller's loop.
int ms_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Driven::Driven(const Launch& launch) {
  // Both lists are built before the fork, so the child only has to hand finished pointers to
  // execve.
  std::vector<std::string> env = dos::environment_with(launch.env);
  std::vector<std::string> args = launch.argv;
  std::vector<char*> argv = dos::c_pointers(args);
  std::vector<char*> envp = dos::c_pointers(env);

  if (launch.socket_line) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
      throw std::runtime_error("socketpair failed");
    if (launch.line_buffer > 0) {
      for (int end : sv)
        for (int option : {SO_SNDBUF, SO_RCVBUF})
          setsockopt(end, SOL_SOCKET, option, &launch.line_buffer, sizeof launch.line_buffer);
    }
    pid_ = fork();
    if (pid_ == 0) {
      // A child that cannot enter its directory or exec its program ends with 127, which wait_exit
      // then reports. _exit leaves out the exit handlers and stdio buffers copied from the test,
      // which would otherwise run or be written a second time.
      if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(127);
      // Both ends were made close-on-exec, but the copy that dup2 makes is not, so descriptor 3 is
      // the one that outlives the exec.
      dup2(sv[1], 3);
      const int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      int out[2];
      if (launch.broken_output && pipe(out) == 0) {
        // With the only read end closed before the exec, the program's first write to 1 or 2 meets
        // a broken pipe (SIGPIPE, or EPIPE if it ignores that signal).
        close(out[0]);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[1]);
      }
      setsid();  // no controlling terminal: the door has no console
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    // The test must give up its copy of the child's end: while it held one, the socket would never
    // report end of file after the program exits.
    close(sv[1]);
    fd_ = sv[0];
  } else {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(launch.rows);
    ws.ws_col = static_cast<unsigned short>(launch.cols);
    int master = -1;
    // forkpty makes the child leader of a new session with the pty as its controlling terminal and
    // as descriptors 0, 1 and 2, so standard error arrives mixed with standard output.
    pid_ = forkpty(&master, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(127);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    fd_ = master;
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // Non-blocking, so that a read after poll comes back with EAGAIN, which read_some accepts,
  // instead of hanging past the deadline.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

Driven::~Driven() {
  // Once exited_ is set the process has been reaped and its number may belong to another one, so
  // it must not be signalled. Otherwise the waitpid after the kill keeps a zombie from staying
  // behind.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (fd_ >= 0) close(fd_);
}

// False means the line is closed or gone; a time-out or an interrupted call gives true, as more
// may still come. Callers therefore loop on their own deadline and stop early only on false. One
// call takes in at most one buffer.
bool Driven::read_some(int timeout_ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return true;
  char buf[8192];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  gone_ = true;  // end of file, or EIO once the pty's other side is gone
  return false;
}

bool Driven::wait_for(std::string_view text, int timeout_ms, std::size_t from) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
    const int left = ms_left(deadline);
    if (left == 0) return false;
    if (!read_some(std::min(left, 100))) {
      return output_.size() > from && output_.find(text, from) != std::string::npos;
    }
  }
}

bool Driven::press(std::string_view keys, std::string_view reaction, int timeout_ms) {
  // Taken once, before the first send, so a reaction that comes late, after a resend, is still
  // found, while the same text from an earlier prompt is not.
  const std::size_t from = output_.size();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    send(keys);
    const int left = ms_left(deadline);
    if (wait_for(reaction, std::min(left, 500), from)) return true;
    if (ms_left(deadline) == 0 || fd_ < 0 || gone_) return false;
  }
}

void Driven::drain(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (ms_left(deadline) > 0 && read_some(std::min(ms_left(deadline), 50))) {
  }
}

// `bytes` is a total since the start, not a number of new bytes: to wait for 100 more, pass
// output().size() + 100.
bool Driven::wait_bytes(std::size_t bytes, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (output_.size() < bytes) {
    const int left = ms_left(deadline);
    if (left == 0 || !read_some(std::min(left, 100))) break;
  }
  return output_.size() >= bytes;
}

void Driven::send(std::string_view bytes) {
  if (fd_ >= 0) (void)dos::write_all(fd_, bytes);
}

void Driven::hang_up() {
  if (fd_ >= 0) close(fd_);
  // From here on read_some returns false and send does nothing, and the destructor does not close
  // the descriptor again. The program itself may still be running, so wait_exit remains useful.
  fd_ = -1;
}

// The exit status is kept in status_, so a later call skips the waiting and decodes it again.
int Driven::wait_exit(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!exited_) {
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      break;
    }
    if (ms_left(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      exited_ = true;
      return -1;
    }
    // Reading while waiting matters: a program that fills the pty or socket buffer would block in
    // its write and never exit. Once the line is gone read_some returns at once, and the sleep
    // keeps this loop from spinning.
    if (!read_some(50)) usleep(20000);
  }
  // Collects what the program wrote just before it ended, which can still sit in the kernel's
  // buffer.
  drain(50);
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

TcpCaller::TcpCaller(const std::string& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port.c_str())));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure fd_ stays -1, which connected() shows; the constructor does not throw.
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
    fd_ = fd;
  } else if (fd >= 0) {
    close(fd);
  }
}

TcpCaller::~TcpCaller() {
  if (fd_ >= 0) close(fd_);
}

// Unlike Driven's, this gives false on a mere time-out too, so callers must look at gone_ to learn
// whether the server hung up. The socket is a blocking one; the poll beforehand keeps the read
// from waiting.
bool TcpCaller::read_some(int timeout_ms) {
  if (fd_ < 0 || gone_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[4096];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) {
    gone_ = true;
    return false;
  }
  output_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool TcpCaller::wait_for(std::string_view text, int timeout_ms, std::size_t from) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Searched before gone_ is looked at, so text that arrived just ahead of the hang-up still
    // counts.
    if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
    if (gone_ || ms_left(deadline) == 0) return false;
    read_some(std::min(ms_left(deadline), 100));
  }
}

bool TcpCaller::press(std::string_view keys, std::string_view reaction, int timeout_ms,
                      int resend_ms) {
  const std::size_t from = output_.size();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (ms_left(deadline) > 0) {
    send(keys);
    if (wait_for(reaction, std::min(ms_left(deadline), resend_ms), from)) return true;
    if (gone_) return false;  // the server hung up: nothing more will show
  }
  return false;
}

void TcpCaller::send(std::string_view bytes) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would end the whole
  // test program.
  if (fd_ >= 0) ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool TcpCaller::wait_closed(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!gone_ && ms_left(deadline) > 0) read_some(std::min(ms_left(deadline), 100));
  return gone_;
}

std::string serve_port(Driven& server) {
  const std::string listening = "listening on 127.0.0.1:";
  if (!server.wait_for(listening) || !server.wait_for("\n", 10000, server.output().find(listening)))
    return "";
  const std::size_t at = server.output().find(listening) + listening.size();
  return std::to_string(std::atoi(server.output().c_str() + at));
}

int Tmux::run(std::vector<std::string> args) {
  std::vector<std::string> argv = {"/usr/bin/tmux", "-L", socket};
  argv.insert(argv.end(), args.begin(), args.end());
  Driven t(program(argv));
  return t.wait_exit();
}

// The exit code is not looked at. As the pty carries standard error too, a missing target gives
// tmux's message in place of a screen.
std::string Tmux::screen(const std::string& target) {
  Driven t(program({"/usr/bin/tmux", "-L", socket, "capture-pane", "-p", "-t", target}));
  t.wait_exit();
  return t.output();
}

bool Tmux::wait_screen(const std::string& text, int timeout_ms, const std::string& target) {
  // Only the pauses are counted, and the captures take their own time on top: with 250 the screen
  // is looked at three times, at counts 0, 100 and 200.
  for (int waited = 0; waited < timeout_ms; waited += 100) {
    if (screen(target).find(text) != std::string::npos) return true;
    usleep(100000);
  }
  return false;
}

std::vector<pid_t> descendants_named(pid_t pid, const std::string& name) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> comm;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_host_file(entry.path().string() + "/stat");
    // A command name may itself hold spaces and parentheses, so it runs from the first "(" to the
    // last ")". A process that ended since the directory was listed reads as "" and is skipped.
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    comm[std::stoi(id)] = stat.substr(open + 1, close - open - 1);
    // After the ")" come a space, the state letter and a space, so the parent's number starts 4
    // further on: in "42 (sh) S 7", that is the 7.
    parent[std::stoi(id)] = std::atoi(stat.c_str() + close + 4);
  }
  std::vector<pid_t> found;
  for (const auto& [p, c] : comm) {
    // Climbs from the parent, so `pid` itself is never a result. A parent absent from the map
    // reads as 0, which ends the climb just as process 1 does.
    for (pid_t up = parent[p]; up > 1; up = parent[up]) {
      if (up == pid) {
        if (c == name) found.push_back(p);
        break;
      }
    }
  }
  return found;
}

std::string bin_dir() { return ARKS_BIN_DIR; }

std::string path_with_bin() {
  const char* path = std::getenv("PATH");
  return "PATH=" + bin_dir() + ":" + (path ? path : "/usr/bin:/bin");
}

Scratch::Scratch() {
  char tmpl[] = "/tmp/arks-e2e-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

Scratch::~Scratch() {
  // With an error code, remove_all reports a failed deletion there instead of throwing out of a
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

pid_t process_of(const std::string& program, const char* list, const std::string& wanted) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string found;
    if (!std::getline(comm, found) || found != program) continue;
    std::ifstream entries(entry.path() / list, std::ios::binary);
    // The entries in these /proc files end in NUL bytes, and one must equal `wanted` as a whole.
    // "environ" shows the environment given at exec, not later changes by the program.
    for (std::string e; std::getline(entries, e, '\0');)
      if (e == wanted) return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

pid_t door_of(const std::string& root) {
  return process_of("arkscope", "environ", "DOS_DRIVE_C=" + root);
}

std::string quoted(const std::string& word) {
  std::string out = "'";
  // For example, it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(("cd / && " + command).c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

std::string read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // Copies until end of file without asking for a size, which suits /proc files, whose reported
  // size is 0.
  out << in.rdbuf();
  return out.str();
}

bool host_file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> files_starting_with(const std::string& dir, std::string_view prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  // A directory that cannot be opened gives an empty list through `ec`. The names come in the
  // directory's own order, so sort them before comparing several.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < prefix.size()) continue;
    if (dos::same_ignoring_case(std::string_view(name).substr(0, prefix.size()), prefix))
      names.push_back(name);
  }
  return names;
}

namespace {
// At an ANSI control sequence (escape and "["), moves `i` to its last byte.
bool skip_sequence(std::string_view bytes, std::size_t& i) {
  if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[') return false;
  // The "[" has to be stepped over first, as it lies in the range "@" to "~" that ends a sequence.
  // The caller's ++i then passes the last byte; a sequence cut off by the end of the input
  // swallows the rest.
  i += 2;
  while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
  return true;
}
}  // namespace

std::vector<std::string> screen_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (skip_sequence(bytes, i)) continue;
    if (c == '\r' || c == '\n') {
      // The CR already ended this line, so "a\r\nb" gives two lines and not an empty one between
      // them.
      if (c == '\n' && i > 0 && bytes[i - 1] == '\r') continue;
      lines.push_back(line);
      line.clear();
      continue;
    }
    line += c;
  }
  // Text that ends in a line end adds no last entry here, whereas caller_lines adds an empty one:
  // "a\r\n" gives one line here and two there.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> caller_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (skip_sequence(bytes, i) || c == '\r' || c == '\x0c') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c == '\b') {
      // One byte is one character in CP437. A back-space at the start of a line does nothing; it
      // does not reach into the line before.
      if (!line.empty()) line.pop_back();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

std::size_t utf8_width(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool process_running(pid_t pid) {
  const std::string stat = read_host_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  // The state letter stands two places after the last ")". A process that is gone has no stat
  // file, reads as "" and gives false.
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

int exit_within(pid_t pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  return dos::exit_code(dos::wait_for_unless(
      pid, -1, 100, [&] { return std::chrono::steady_clock::now() > deadline; }));
}

bool terminal_modes_sane(int fd) {
  termios modes{};
  // Fails when `fd` is not a terminal, so a socket line counts as not sane.
  if (tcgetattr(fd, &modes) != 0) return false;
  return (modes.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) &&
         (modes.c_oflag & OPOST) != 0 && (modes.c_iflag & ICRNL) != 0;
}

}  // namespace e2e
