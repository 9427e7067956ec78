#pragma once
// Drives a real program the way a caller or a terminal would: it runs on a
// pseudo-terminal (as its controlling terminal) or with one end of a socket
// pair as descriptor 3, and the test reads what it shows with time-outs and
// sends it keys. Every wait is bounded; a program still running when the
// driver goes is killed.

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct Launch {
  std::vector<std::string> argv;  // argv[0] is the program's host path
  std::vector<std::string> env;   // NAME=VALUE added to (or replacing in) the environment
  std::string cwd;                // "" keeps the test's
  bool socket_line = false;       // false: a pty; true: a socket pair, the child's end as fd 3
  // With socket_line: standard output and error go to a pipe whose reader
  // has already gone (a host that closed the program's output).
  bool broken_output = false;
  // With socket_line: the send and receive buffers of both ends, in bytes
  // (the kernel's smallest when tiny), so that the program's writes wait on
  // our reads; 0 keeps the defaults.
  int line_buffer = 0;
  int rows = 25, cols = 80;
};

// A plain run of a program: the arguments, this environment, this directory, a pty.
inline Launch program(std::vector<std::string> argv) {
  Launch l;
  l.argv = std::move(argv);
  return l;
}

// Whether the terminal open as `fd` is in a terminal's ordinary modes (as
// `stty sane` leaves them: lines edited and echoed, Ctrl+C a signal, output
// and CR translated).
bool terminal_modes_sane(int fd);

class Driven {
 public:
  explicit Driven(const Launch& launch);
  ~Driven();
  Driven(const Driven&) = delete;
  Driven& operator=(const Driven&) = delete;

  pid_t pid() const { return pid_; }
  // Everything read so far.
  const std::string& output() const { return output_; }
  // Reads until output() holds `text` after position `from`, or until the
  // time-out, or until the other side is gone. True when found.
  bool wait_for(std::string_view text, int timeout_ms = 10000, std::size_t from = 0);
  // Reads whatever arrives for `ms` (or until the other side is gone).
  void drain(int ms);
  // Reads until output() holds at least `bytes` bytes, the time-out, or the
  // other side is gone. True when that many arrived.
  bool wait_bytes(std::size_t bytes, int timeout_ms = 10000);
  void send(std::string_view bytes);
  // Sends keys at a prompt and waits for `reaction` to appear after what was
  // shown so far. A door drops keys typed before it starts waiting, and a
  // test cannot see that moment, so the keys go again every half second
  // until the reaction shows. Only for keys whose repetition is harmless
  // once they have worked (the reaction must show before the next prompt).
  bool press(std::string_view keys, std::string_view reaction, int timeout_ms = 10000);
  // Closes our end: the program sees its line hang up.
  void hang_up();
  // On a pseudo-terminal still open: whether its modes are a terminal's
  // ordinary ones (terminal_modes_sane), so that what ran on it left it fit
  // for the shell that comes next.
  bool line_is_sane() const { return fd_ >= 0 && terminal_modes_sane(fd_); }
  // Waits for the program to exit, reading its output meanwhile; gives its
  // exit code (128 + signal when killed), or -1 after the time-out (it is
  // then killed).
  int wait_exit(int timeout_ms = 15000);

 private:
  bool read_some(int timeout_ms);

  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  bool gone_ = false;  // the other side has closed the line
  int status_ = 0;
  std::string output_;
};

// A telnet caller of our own on a TCP connection to 127.0.0.1:`port`: the
// test answers what the server asks, byte by byte.
class TcpCaller {
 public:
  explicit TcpCaller(const std::string& port);
  ~TcpCaller();
  TcpCaller(const TcpCaller&) = delete;
  TcpCaller& operator=(const TcpCaller&) = delete;
  bool connected() const { return fd_ >= 0; }
  const std::string& output() const { return output_; }
  // As Driven's; the keys go again every `resend_ms` until the reaction shows
  // (longer for keys whose repetition would be seen, such as a digit).
  bool wait_for(std::string_view text, int timeout_ms = 10000, std::size_t from = 0);
  bool press(std::string_view keys, std::string_view reaction, int timeout_ms = 10000,
             int resend_ms = 500);
  void send(std::string_view bytes);
  // Reads until the server hangs up (true) or the time-out.
  bool wait_closed(int timeout_ms = 15000);

 private:
  bool read_some(int timeout_ms);
  int fd_ = -1;
  bool gone_ = false;
  std::string output_;
};

// `bbshost serve` on a free port of 127.0.0.1: the port it said it listens
// on, "" when it said nothing of the kind.
std::string serve_port(Driven& server);

// tmux on a private server, driven by its command line; its windows and
// server go with it.
struct Tmux {
  std::string socket = "arks-e2e-" + std::to_string(getpid());
  int run(std::vector<std::string> args);
  // The window's screen as text (capture-pane).
  std::string screen(const std::string& target = "demo");
  bool wait_screen(const std::string& text, int timeout_ms, const std::string& target = "demo");
  ~Tmux() { run({"kill-server"}); }
};

// Whether the process is there and not a zombie, from /proc.
bool process_running(pid_t pid);
// Waits for a child this process started, at most `timeout_ms` (then it is
// killed): its exit code, 128 + the signal that ended it, or -2 when it was
// killed for taking too long.
int exit_within(pid_t pid, int timeout_ms);
// The processes below `pid` (children, their children...) whose command
// name is `name`, from /proc.
std::vector<pid_t> descendants_named(pid_t pid, const std::string& name);

// Environment values for the tests' programs.
std::string bin_dir();        // ARKS_BIN_DIR
std::string path_with_bin();  // "PATH=" + bin + ":" + PATH
// A fresh directory under /tmp, removed by the Scratch's destructor.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The running `program` one of whose `list` entries ("environ" or
// "cmdline") is `wanted`, or -1.
pid_t process_of(const std::string& program, const char* list, const std::string& wanted);
// The arkscope process whose drive C is `root`, or -1.
pid_t door_of(const std::string& root);

// Reads a host file whole ("" when missing).
std::string read_host_file(const std::string& path);
// One word for /bin/sh: in single quotes, a quote inside closed and escaped.
std::string quoted(const std::string& word);
// What a /bin/sh command, run from /, printed on its standard output.
std::string shell_output(const std::string& command);
bool host_file_exists(const std::string& path);
// Host file names in a directory matching a prefix, case-insensitively.
std::vector<std::string> files_starting_with(const std::string& dir, std::string_view prefix);
// UTF-8 text cut into lines at CR or LF, with ANSI escape sequences removed;
// each line's width in characters (code points).
std::vector<std::string> screen_lines(std::string_view bytes);
std::size_t utf8_width(std::string_view text);
// The lines a caller's screen shows for `bytes` as sent (CP437): colour
// sequences and form feeds taken out, each back-space rubbing out the
// character before it (the page prompt's rub-out), a line ended by each line
// feed (CR ignored); the part after the last line feed is the last entry.
std::vector<std::string> caller_lines(std::string_view bytes);

}  // namespace e2e
