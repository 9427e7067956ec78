// The sysop's console for real: the door's local screen on a tmux pane (the
// sysop's terminal, DOS_CONSOLE through `bbshost call --console=`), the
// caller on a pseudo-terminal through `bbshost call`'s relay, keys sent to
// the pane by tmux as a terminal sends them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kBbsName = "THE DEMO BOARD";
const std::string kPrompt = " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ";
const std::string kSysopWindow = "[ALT+D] dos  [";
const std::string kCallerWindow = "PRESS [HOME] FOR HELP";
const std::string kThanks = "                Thank you for waiting.........you may now resume";

// tmux on a private server: one 80 x 25 pane, no status bar, holding a
// program that never reads, so every key sent to it is the door's.
class SysopPane {
 public:
  SysopPane() {
    EXPECT_EQ(tmux({"new-session", "-d", "-s", "sysop", "-x", "80", "-y", "25", "sleep 100000"}),
              0);
    tmux({"set-option", "-t", "sysop", "status", "off"});
    tmux({"set-option", "-t", "sysop", "remain-on-exit", "on"});
    tty_ = query("#{pane_tty}");
  }
  ~SysopPane() { tmux({"kill-server"}); }
  const std::string& tty() const { return tty_; }

  int tmux(std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/tmux", "-L", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    Driven t(program(argv));
    return t.wait_exit();
  }
  std::string query(const std::string& format) {
    Driven t(program({"/usr/bin/tmux", "-L", socket_, "display", "-p", "-t", "sysop", format}));
    t.wait_exit();
    std::string out = t.output();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // What the pane shows, rows ending in "\n".
  std::string screen() {
    Driven t(program({"/usr/bin/tmux", "-L", socket_, "capture-pane", "-p", "-t", "sysop"}));
    t.wait_exit();
    std::string out;
    for (char ch : t.output())
      if (ch != '\r') out += ch;
    return out;
  }
  // The pane's row (1 to 25), as tmux shows it.
  std::string row(int n) {
    const std::string s = screen();
    std::size_t at = 0;
    for (int i = 1; i < n && at != std::string::npos; ++i) {
      at = s.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    std::string line = s.substr(at, s.find('\n', at) - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
  bool wait_screen(const std::string& text, int timeout_ms = 15000) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool wait_gone(const std::string& text, int timeout_ms = 15000) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      if (screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool wait_query(const std::string& format, const std::string& value, int timeout_ms = 15000) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      if (query(format) == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void keys(std::vector<std::string> names) {
    std::vector<std::string> args = {"send-keys", "-t", "sysop"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
  }
  void type(const std::string& text) { tmux({"send-keys", "-t", "sysop", "-l", text}); }

 private:
  std::string socket_ = "arks-sysop-" + std::to_string(getpid());
  std::string tty_;
};

// A demo BBS and a remote call into it whose sysop console is the pane.
struct ConsoleCall {
  Scratch scratch;
  SysopPane pane;
  std::unique_ptr<Driven> caller;

  ConsoleCall() {
    Driven init(program({bin_dir() + "/bbshost", "init", scratch.path()}));
    EXPECT_EQ(init.wait_exit(), 0) << init.output();
    Launch l;
    l.argv = {bin_dir() + "/bbshost", "call", scratch.path(), "--cp437", "--console=" + pane.tty()};
    // The sysop's shell: /bin/sh, whatever this environment's COMSPEC says.
    l.env = {"COMSPEC=", "SHELL=/bin/sh"};
    caller = std::make_unique<Driven>(l);
  }
  std::string host(const std::string& rel) const { return scratch.path() + "/" + rel; }
  std::string log() const { return read_host_file(host("BBS/ARKSCOPE.LOG")); }
  // The minutes the last prompt shown to the caller gave.
  int last_minutes() const {
    const std::string& out = caller->output();
    std::size_t at = out.rfind(kPrompt);
    if (at == std::string::npos) return -1000;
    std::size_t start = at;
    while (start > 0 && out[start - 1] >= '0' && out[start - 1] <= '9') --start;
    // The number may be followed by a colour sequence before the text.
    if (start == at) {
      std::size_t esc = out.rfind('\x1b', at);
      start = at = esc;
      while (start > 0 && out[start - 1] >= '0' && out[start - 1] <= '9') --start;
    }
    return std::stoi(out.substr(start, at - start));
  }
  // From the first prompt: Home, then Alt+D, until the shell's page shows.
  void drop_to_dos() {
    ASSERT_TRUE(caller->wait_for(kPrompt, 30000)) << caller->output();
    ASSERT_TRUE(pane.wait_screen(kCallerWindow)) << pane.screen();
    pane.keys({"Home"});
    ASSERT_TRUE(pane.wait_screen(kSysopWindow)) << pane.screen();
    pane.keys({"M-d"});
    ASSERT_TRUE(caller->wait_for(" JANE (SYSOP) HAS DROP TO DOS....please wait\r\n"))
        << caller->output();
    ASSERT_TRUE(pane.wait_screen("Type  [EXIT]  to return to ARKSCOPE")) << pane.screen();
  }
  // The caller presses E (expert mode) so the prompt shows again; E twice
  // keeps the mode.
  int prompt_again() {
    const std::size_t before = caller->output().size();
    EXPECT_TRUE(caller->press("E", kPrompt)) << caller->output().substr(before);
    return last_minutes();
  }
};

// Nothing but a plain key reached the prompt for `ms`: the caller saw no
// chat, no drop to DOS and no end.
void expect_quiet(Driven& caller, int ms) {
  const std::size_t from = caller.output().size();
  caller.drain(ms);
  const std::string later = caller.output().substr(from);
  EXPECT_EQ(later.find("chat mode"), std::string::npos) << later;
  EXPECT_EQ(later.find("DROP TO DOS"), std::string::npos) << later;
  EXPECT_EQ(later.find("returning to"), std::string::npos) << later;
}

TEST(SysopConsole, KeysDeadUntilHomeThenTimeF6ChatAndF10) {
  ConsoleCall c;
  Driven& caller = *c.caller;
  ASSERT_TRUE(caller.wait_for(kPrompt, 30000)) << caller.output();
  ASSERT_TRUE(c.pane.wait_screen(kCallerWindow)) << c.pane.screen();
  EXPECT_NE(c.pane.row(25).find("JOHN"), std::string::npos) << c.pane.row(25);
  const int minutes = c.last_minutes();

  // The caller window: F7, F10, the arrows and Alt+D do nothing.
  c.pane.keys({"F7", "F10", "Up", "Down", "M-d"});
  expect_quiet(caller, 1500);
  EXPECT_EQ(c.prompt_again(), minutes);

  // Home: the sysop window; the caller's bytes of the same keys still do
  // nothing (escape sequences and NUL-prefixed scan codes).
  c.pane.keys({"Home"});
  ASSERT_TRUE(c.pane.wait_screen(kSysopWindow)) << c.pane.screen();
  caller.send(
      "\x1b[18~\x1b[21~\x1b"
      "d\x1b[A");
  caller.send(std::string("\0A\0D\0H\0 ", 8));
  expect_quiet(caller, 1500);
  EXPECT_EQ(c.prompt_again(), minutes);

  // Three up arrows: 15 minutes more at the next prompt; three down: back.
  c.pane.keys({"Up", "Up", "Up"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(c.prompt_again(), minutes + 15);
  c.pane.keys({"Down", "Down", "Down"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(c.prompt_again(), minutes);

  // F6: the status screen, its minutes updated at each prompt; F6 again.
  c.pane.keys({"F6"});
  ASSERT_TRUE(c.pane.wait_screen("LOCAL SCREEN WRITTING IS OFF")) << c.pane.screen();
  c.pane.keys({"Up"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  c.prompt_again();
  EXPECT_TRUE(c.pane.wait_screen(std::to_string(minutes + 5) + "  minute(s) remaining"))
      << c.pane.screen();
  EXPECT_EQ(c.pane.row(17).find(std::to_string(minutes + 5)), 28u) << c.pane.row(17);
  c.pane.keys({"F6"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  c.prompt_again();
  EXPECT_TRUE(c.pane.wait_screen(" minute(s) left, ENTER ARKSCOPE")) << c.pane.screen();

  // Chat: both ways, the caller's Escape a character, the wrap at 76.
  c.pane.keys({"F7"});
  ASSERT_TRUE(caller.wait_for("This is JANE (SYSOP)....were now on chat mode")) << caller.output();
  ASSERT_TRUE(c.pane.wait_screen("< HIT ESC TO END CHAT MODE >")) << c.pane.screen();
  c.pane.type("hello");
  EXPECT_TRUE(caller.wait_for("hello")) << caller.output();
  caller.send("world\x1b");
  caller.send("x");
  EXPECT_TRUE(c.pane.wait_screen("helloworld")) << c.pane.screen();
  EXPECT_TRUE(caller.wait_for("helloworld\x1bx")) << caller.output();
  c.pane.keys({"Enter"});
  c.pane.type(std::string(80, 'w'));
  EXPECT_TRUE(caller.wait_for(std::string(76, 'w') + "\r\n" + std::string(4, 'w')))
      << caller.output();
  EXPECT_TRUE(c.pane.wait_screen(std::string(76, 'w') + "\n" + std::string(4, 'w')))
      << c.pane.screen();
  c.pane.keys({"Escape"});
  EXPECT_TRUE(caller.wait_for("PRESS \x1b[0;1;31;40mC/R ")) << caller.output();
  EXPECT_EQ(c.prompt_again(), minutes + 5);

  // A second Home: the caller window, the keys dead again; a third: live.
  c.pane.keys({"Home"});
  ASSERT_TRUE(c.pane.wait_screen(kCallerWindow)) << c.pane.screen();
  c.pane.keys({"Up", "F7"});
  expect_quiet(caller, 1500);
  EXPECT_EQ(c.prompt_again(), minutes + 5);
  c.pane.keys({"Home"});
  ASSERT_TRUE(c.pane.wait_screen(kSysopWindow)) << c.pane.screen();

  // F10: the sysop closes the door.
  c.pane.keys({"F10"});
  EXPECT_TRUE(caller.wait_for(" SYSOP closed ARKSCOPE......returning to " + kBbsName))
      << caller.output();
  EXPECT_EQ(caller.wait_exit(), 0);
  EXPECT_NE(c.log().find(" SYSOP closed ARKSCOPE......returning to " + kBbsName + "\r\n"),
            std::string::npos)
      << c.log();
  EXPECT_TRUE(files_starting_with(c.host("WORK"), "QX!").empty());
  EXPECT_TRUE(c.pane.wait_query("#{alternate_on}", "0"));
}

TEST(SysopConsole, DropToDosRunsAShellOnTheConsoleAndTheCallResumes) {
  ConsoleCall c;
  Driven& caller = *c.caller;
  ASSERT_NO_FATAL_FAILURE(c.drop_to_dos());
  // The terminal as the shell has it: the main screen, the cursor shown,
  // cooked mode; a command typed there runs in the door's work directory,
  // with no descriptor of the caller's line.
  EXPECT_TRUE(c.pane.wait_query("#{alternate_on}", "0"));
  EXPECT_EQ(c.pane.query("#{cursor_flag}"), "1");
  c.pane.type(
      "read s < /proc/$$/stat; echo \"$s\" > STAT; echo $((6*7)) > RESULT; "
      "ls -l /proc/$$/fd > FDS; stty -a > STTY");
  c.pane.keys({"Enter"});
  for (int waited = 0; waited < 15000 && read_host_file(c.host("WORK/STTY")).empty(); waited += 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read_host_file(c.host("WORK/RESULT")), "42\n");
  const std::string fds = read_host_file(c.host("WORK/FDS"));
  EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
  const std::string stty = read_host_file(c.host("WORK/STTY"));
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
  // A session of its own, with no controlling terminal: neither the door's
  // (the caller's, where bbshost runs) nor the pane, another session's.
  const std::string stat = read_host_file(c.host("WORK/STAT"));
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string state, parent, group, session, tty;
  fields >> state >> parent >> group >> session >> tty;
  EXPECT_EQ(session, stat.substr(0, stat.find(' '))) << stat;
  EXPECT_EQ(tty, "0") << stat;
  // Alt+D in the shell is the shell's (a line the shell is given, then
  // killed); the caller hears nothing more meanwhile.
  c.pane.keys({"M-d", "C-u"});
  expect_quiet(caller, 1000);
  c.pane.type("exit");
  c.pane.keys({"Enter"});

  EXPECT_TRUE(caller.wait_for("\x1b[0;1;35;40m" + kThanks + "\r\n")) << caller.output();
  EXPECT_TRUE(c.pane.wait_query("#{alternate_on}", "1"));
  EXPECT_TRUE(c.pane.wait_screen(kThanks)) << c.pane.screen();
  EXPECT_EQ(c.pane.row(25).substr(0, kSysopWindow.size()), kSysopWindow) << c.pane.screen();
  EXPECT_TRUE(c.pane.wait_gone("Type  [EXIT]")) << c.pane.screen();
  const std::string log = c.log();
  const std::size_t drop = log.find("\r\n      Sysop drop to dos at ");
  const std::size_t back = log.find("\r\n      Sysop return to ARKSCOPE succesfully at ");
  ASSERT_NE(drop, std::string::npos) << log;
  ASSERT_NE(back, std::string::npos) << log;
  EXPECT_LT(drop, back);
  for (std::size_t at : {drop + 29, back + 48}) {
    const std::string time = log.substr(at, 10);
    EXPECT_TRUE(time.size() == 10 && time[2] == ':' && time[5] == ':' && time.substr(8) == "\r\n")
        << time;
  }

  // The call goes on as before.
  EXPECT_TRUE(caller.press("Q", " Thank's for using ARKSCOPE / Returning to " + kBbsName))
      << caller.output();
  EXPECT_EQ(caller.wait_exit(), 0);
  EXPECT_TRUE(c.pane.wait_query("#{alternate_on}", "0"));
}

TEST(SysopConsole, ACallerWhoHangsUpDuringTheShellEndsTheCallOnceItReturns) {
  ConsoleCall c;
  Driven& caller = *c.caller;
  ASSERT_NO_FATAL_FAILURE(c.drop_to_dos());
  caller.hang_up();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  c.pane.type("exit");
  c.pane.keys({"Enter"});
  EXPECT_EQ(caller.wait_exit(20000), 0);
  const std::string log = c.log();
  EXPECT_NE(log.find(" User drop carrier / Returning to " + kBbsName + "\r\n" +
                     std::string(77, '\xC4') + "\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("      Sysop drop to dos at "), std::string::npos) << log;
  EXPECT_EQ(read_host_file(c.host("BBS/VIEWCOMP.DAT")), "");
  EXPECT_TRUE(files_starting_with(c.host("WORK"), "QX!").empty());
  EXPECT_TRUE(c.pane.wait_query("#{alternate_on}", "0"));
}

// Whether the terminal device at `path` is in a terminal's ordinary modes.
bool terminal_is_sane(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const bool sane = terminal_modes_sane(fd);
  ::close(fd);
  return sane;
}

// The caller hangs up, or the host sends the door SIGTERM, while the sysop
// chats, and (SIGTERM) while the sysop's shell runs: the call ends at once
// as a carrier loss, the shell and what it runs are ended with it, the
// console's terminal is given back in its ordinary modes, and nothing of
// the call is left. (The caller hanging up during the shell ends the call
// once the sysop leaves it: the test above.)
TEST(SysopConsole, LeavingDuringChatOrTheShellEndsTheCallCleanly) {
  enum class Leave { hang_up, sigterm };
  struct Case {
    const char* name;
    bool shell;
    Leave how;
  } cases[] = {
      {"chat, hang-up", false, Leave::hang_up},
      {"chat, SIGTERM", false, Leave::sigterm},
      {"shell, SIGTERM", true, Leave::sigterm},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ConsoleCall c;
    Driven& caller = *c.caller;
    std::vector<pid_t> programs;  // the shell's, to be gone at the end
    if (k.shell) {
      ASSERT_NO_FATAL_FAILURE(c.drop_to_dos());
      // A command the sysop runs in the shell, still running when the door goes.
      c.pane.type("sleep 1000");
      c.pane.keys({"Enter"});
      for (int waited = 0; waited < 15000 && programs.empty(); waited += 100) {
        programs = descendants_named(caller.pid(), "sleep");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ASSERT_FALSE(programs.empty());
      for (pid_t p : descendants_named(caller.pid(), "sh")) programs.push_back(p);
    } else {
      ASSERT_TRUE(caller.wait_for(kPrompt, 30000)) << caller.output();
      ASSERT_TRUE(c.pane.wait_screen(kCallerWindow)) << c.pane.screen();
      c.pane.keys({"Home"});
      ASSERT_TRUE(c.pane.wait_screen(kSysopWindow)) << c.pane.screen();
      c.pane.keys({"F7"});
      ASSERT_TRUE(caller.wait_for("were now on chat mode")) << caller.output();
      ASSERT_TRUE(c.pane.wait_screen("< HIT ESC TO END CHAT MODE >")) << c.pane.screen();
    }
    if (k.how == Leave::hang_up) {
      caller.hang_up();
    } else {
      const auto doors = descendants_named(caller.pid(), "arkscope");
      ASSERT_EQ(doors.size(), 1u);
      ::kill(doors.front(), SIGTERM);
    }
    EXPECT_EQ(caller.wait_exit(30000), 0);
    const std::string log = c.log();
    EXPECT_NE(log.find(" User drop carrier / Returning to " + kBbsName + "\r\n" +
                       std::string(77, '\xC4') + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(read_host_file(c.host("BBS/VIEWCOMP.DAT")), "");
    EXPECT_TRUE(files_starting_with(c.host("WORK"), "QX!").empty());
    EXPECT_TRUE(c.pane.wait_query("#{alternate_on}", "0"));
    EXPECT_TRUE(terminal_is_sane(c.pane.tty()));
    for (int waited = 0; waited < 10000; waited += 100) {
      if (std::none_of(programs.begin(), programs.end(), process_running)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (pid_t p : programs) EXPECT_FALSE(process_running(p)) << "program " << p << " still runs";
  }
}

// A board's DOOR32.SYS call with --console: the sysop watches the call on
// the pane and chats with the caller, as on `bbshost call`'s.
TEST(SysopConsole, ADoor32CallHasTheSysopsConsole) {
  Scratch scratch;
  SysopPane pane;
  Driven init(program({bin_dir() + "/bbshost", "init", scratch.path()}));
  ASSERT_EQ(init.wait_exit(), 0) << init.output();
  const std::string drop = scratch.path() + "/door32.sys";
  std::ofstream(drop) << "2\r\n3\r\n38400\r\nMystic BBS v1.12\r\n7\r\nAda Lovelace\r\nada\r\n"
                         "10\r\n45\r\n1\r\n2\r\n";
  Launch l = program({bin_dir() + "/bbshost", "door32", scratch.path(), drop, "DEMO.ZIP",
                      "--charset", "cp437", "--console=" + pane.tty()});
  l.socket_line = true;
  Driven caller(l);
  ASSERT_TRUE(caller.wait_for(kPrompt, 30000)) << caller.output();
  ASSERT_TRUE(pane.wait_screen(kCallerWindow)) << pane.screen();
  EXPECT_NE(pane.row(25).find("ADA LOVELACE"), std::string::npos) << pane.row(25);
  EXPECT_TRUE(pane.wait_screen("Display files in DEMO.ZIP")) << pane.screen();
  pane.keys({"Home"});
  ASSERT_TRUE(pane.wait_screen(kSysopWindow)) << pane.screen();
  pane.keys({"F7"});
  ASSERT_TRUE(caller.wait_for("This is JANE (SYSOP)....were now on chat mode")) << caller.output();
  ASSERT_TRUE(pane.wait_screen("< HIT ESC TO END CHAT MODE >")) << pane.screen();
  pane.type("hello");
  EXPECT_TRUE(caller.wait_for("hello")) << caller.output();
  caller.send("ada here");
  EXPECT_TRUE(pane.wait_screen("helloada here")) << pane.screen();
  pane.keys({"Escape"});
  ASSERT_TRUE(caller.wait_for("PRESS \x1b[0;1;31;40mC/R ")) << caller.output();
  caller.send("\r");
  ASSERT_TRUE(caller.press("Q", " Thank's for using ARKSCOPE / Returning to " + kBbsName))
      << caller.output();
  EXPECT_EQ(caller.wait_exit(), 0) << caller.output();
}

}  // namespace
}  // namespace e2e
