#include "platform/dos/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

std::string real(const std::string& p) { return fs::canonical(p).string(); }

// PATH set for one test, put back after it.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (had_) {
      ::setenv("PATH", old_.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() {
    tmp_.mkdir("work/sub");
    tmp_.mkdir("bin");
    drives_.set('C', tmp_.path());
  }
  // Puts the argument-showing helper program at `rel`.
  void install_helper(const std::string& rel) {
    fs::copy_file(DOS_ECHO_ARGS, tmp_ / rel, fs::copy_options::overwrite_existing);
  }
  testing::TempDir tmp_;
  DriveMap drives_;
};

TEST(CommandTest, TextIsTheDosCommandLine) {
  EXPECT_EQ((Command{"PKUNZIP", {"-vn", "C:\\A.ZIP"}, "QX!-VVV"}).text(),
            "PKUNZIP -vn C:\\A.ZIP >QX!-VVV");
  EXPECT_EQ((Command{"ARKS.EXE", {}, ""}).text(), "ARKS.EXE");
}

TEST_F(RunnerTest, EachArgumentArrivesWholeAndNothingIsInterpreted) {
  install_helper("work/ShowArgs");
  tmp_.write("work/OUT.TXT", std::string(5000, 'z'));  // replaced, not appended to
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  SpawnRunner runner(d);
  int rc = runner.run(
      Command{"SHOWARGS.EXE", {"A&B>C;D.TXT", "two words", "$(id)`id`", "*", ""}, "out.txt"});
  EXPECT_EQ(rc, 5);
  EXPECT_EQ(tmp_.read("work/OUT.TXT"),
            "cwd " + real(tmp_ / "work") + "\n[A&B>C;D.TXT]\n[two words]\n[$(id)`id`]\n[*]\n[]\n");
  EXPECT_FALSE(tmp_.has("work/C"));
  EXPECT_FALSE(tmp_.has("work/D.TXT"));
}

TEST_F(RunnerTest, FindsProgramsTheDosWay) {
  install_helper("bin/Pkunzip");
  ScopedPath path("/nonexistent:" + tmp_ / "bin");
  Dos d(drives_);
  d.change_directory("C:\\WORK\\SUB");
  const std::string in_path = tmp_ / "bin/Pkunzip";
  EXPECT_EQ(find_program(d, "pkunzip"), in_path);
  EXPECT_EQ(find_program(d, "PKUNZIP.EXE"), in_path);
  EXPECT_EQ(find_program(d, "C:\\BIN\\PKUNZIP.COM"), in_path);
  EXPECT_EQ(find_program(d, "PKUNZIP.ZIP"), "");
  EXPECT_EQ(find_program(d, "NOSUCH"), "");

  // The current directory comes first.
  install_helper("work/sub/PKUNZIP.EXE");
  EXPECT_EQ(find_program(d, "pkunzip"), tmp_ / "work/sub/PKUNZIP.EXE");

  // A file without execute permission is no program, and a batch file only
  // counts when it is named with its extension.
  tmp_.write("work/sub/PKZIP.EXE", "data");
  tmp_.write("work/sub/pkzip.bat", "@ECHO OFF\r\n");
  install_helper("bin/pkzip");
  EXPECT_EQ(find_program(d, "PKZIP"), tmp_ / "bin/pkzip");
  EXPECT_EQ(find_program(d, "PKZIP.BAT"), tmp_ / "work/sub/pkzip.bat");

  SpawnRunner runner(d);
  EXPECT_EQ(runner.run(Command{"NOSUCH", {}, "OUT.TXT"}), -1);
  EXPECT_FALSE(tmp_.has("work/sub/OUT.TXT"));
  EXPECT_EQ(runner.run(Command{"PKUNZIP", {"a"}, "\\NODIR\\OUT.TXT"}), -1);
  EXPECT_EQ(runner.run(Command{"PKUNZIP", {"-t"}, "OUT.TXT"}), 1);
  EXPECT_EQ(tmp_.read("work/sub/OUT.TXT"), "cwd " + real(tmp_ / "work/sub") + "\n[-t]\n");
}

// What the door ignores for itself (SIGPIPE, SIGXFSZ) is no program's
// business: each starts with the default action.
TEST_F(RunnerTest, ProgramsStartWithDefaultSignals) {
  tmp_.write("work/SIGS", "#!/bin/sh\ngrep '^SigIgn:' /proc/$$/status\n");
  fs::permissions(tmp_ / "work/SIGS", fs::perms::owner_all);
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  SpawnRunner runner(d);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_pipe {};
  struct sigaction old_fsize {};
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  ::sigaction(SIGXFSZ, &ignore, &old_fsize);
  const int rc = runner.run(Command{"SIGS", {}, "OUT.TXT"});
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  ::sigaction(SIGXFSZ, &old_fsize, nullptr);
  ASSERT_EQ(rc, 0);
  const std::string out = tmp_.read("work/OUT.TXT");
  ASSERT_EQ(out.rfind("SigIgn:", 0), 0u) << out;
  const unsigned long long ignored = std::stoull(out.substr(7), nullptr, 16);
  for (int sig : {SIGPIPE, SIGXFSZ}) {
    EXPECT_EQ(ignored & (1ull << (sig - 1)), 0u) << strsignal(sig);
  }
}

// A watched program told to stop is killed with what it started: an
// archiver's tool (here a sleep it waits for) never runs on after it.
TEST_F(RunnerTest, AStoppedProgramTakesWhatItStartedWithIt) {
  tmp_.write("work/TOOL", "#!/bin/sh\nsleep 1000 &\necho $! > PID\nwait\n");
  fs::permissions(tmp_ / "work/TOOL", fs::perms::owner_all);
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  SpawnRunner runner(d);
  const std::string pid_file = tmp_ / "work/PID";
  pid_t tool = 0;
  SpawnRunner::Watch watch;
  watch.stop = [&] {
    std::ifstream in(pid_file);
    return static_cast<bool>(in >> tool);
  };
  watch.interval_ms = 20;
  runner.set_watch(watch);
  EXPECT_EQ(runner.run(Command{"TOOL", {}, "OUT.TXT"}), ProgramRunner::kStopped);
  ASSERT_GT(tool, 0);
  bool gone = false;
  for (int waited = 0; waited < 5000 && !gone; waited += 20) {
    // Gone, or a zombie its new parent has yet to reap.
    std::ifstream stat("/proc/" + std::to_string(tool) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    gone = text.empty() || text.find(") Z ") != std::string::npos;
    if (!gone) ::usleep(20000);
  }
  EXPECT_TRUE(gone) << "the program's own child " << tool << " still runs";
}

// A batch file run by the runner goes through the real `dos` program, and
// a substituted %1 stays one argument there too.
TEST_F(RunnerTest, BatchFilesRunThroughTheDosProgram) {
  install_helper("work/sub/showargs");
  tmp_.write("work/VIEWTEST.BAT", "@ECHO OFF\r\nC:\r\nCD\\WORK\\SUB\r\nSHOWARGS %1 last\r\n\x1a");
  ScopedPath path(std::string(ARKS_BIN_DIR) + ":/usr/bin:/bin");  // the default shell lookup
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  SpawnRunner runner(d);
  int rc = runner.run(Command{"viewtest.bat", {"A&B>C;D.TXT"}, "OUT.TXT"});
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(tmp_.read("work/OUT.TXT"),
            "cwd " + real(tmp_ / "work/sub") + "\n[A&B>C;D.TXT]\n[last]\n");
  for (const char* stray : {"work/C", "work/sub/C", "C", "work/D.TXT", "work/sub/D.TXT"}) {
    EXPECT_FALSE(tmp_.has(stray)) << stray;
  }
  // The door's own directory is untouched by what the batch file did.
  EXPECT_EQ(d.current_directory(), "C:\\WORK");

  // An explicit shell, and no shell at all.
  SpawnRunner explicit_shell(d);
  explicit_shell.set_batch_shell(std::string(ARKS_BIN_DIR) + "/dos");
  EXPECT_EQ(explicit_shell.run(Command{"VIEWTEST", {}, ""}), -1);  // not executable, not named .BAT
  EXPECT_EQ(explicit_shell.run(Command{"VIEWTEST.BAT", {"x"}, "OUT2.TXT"}), 2);
  SpawnRunner no_shell(d);
  no_shell.set_batch_shell(tmp_ / "bin/none");
  EXPECT_EQ(no_shell.run(Command{"VIEWTEST.BAT", {}, ""}), -1);
}

// `dos /C` itself: words after /C, or one word split on its blanks.
TEST_F(RunnerTest, DosProgramTakesTheWordsAfterSlashC) {
  install_helper("work/SHOWARGS");
  tmp_.write("work/GO.BAT", "@echo off\r\nshowargs %1 %2\r\n");
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  SpawnRunner runner(d);
  const std::string shell = d.drives().to_dos(std::string(ARKS_BIN_DIR) + "/dos");
  const std::string where = "cwd " + real(tmp_ / "work") + "\n";

  EXPECT_EQ(runner.run(Command{shell, {"/C", "GO.BAT", "A&B>C;D.TXT", "x y"}, "OUT.TXT"}), 2);
  EXPECT_EQ(tmp_.read("work/OUT.TXT"), where + "[A&B>C;D.TXT]\n[x y]\n");
  EXPECT_EQ(runner.run(Command{shell, {"/C", "showargs A&B>C;D.TXT  two"}, "OUT.TXT"}), 2);
  EXPECT_EQ(tmp_.read("work/OUT.TXT"), where + "[A&B>C;D.TXT]\n[two]\n");
  EXPECT_FALSE(tmp_.has("work/C"));
  EXPECT_EQ(runner.run(Command{shell, {"/C", "NOSUCH"}, "OUT.TXT"}), 1);
  EXPECT_EQ(runner.run(Command{shell, {}, "OUT.TXT"}), 2);  // no interactive shell
}

// Environment variables set for one test, put back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(RunnerTest, InteractiveShellPrefersAHostComspec) {
  install_helper("bin/Command.com");
  tmp_.write("bin/SHELL.BAT", "@ECHO OFF\r\n");
  ScopedPath path(tmp_ / "bin");
  Dos d(drives_);
  struct Case {
    const char* comspec;
    const char* shell;
    std::string expected;
  } cases[] = {
      {"C:\\BIN\\COMMAND.COM", "/bin/bash", tmp_ / "bin/Command.com"},
      {"command", nullptr, tmp_ / "bin/Command.com"},
      {"C:\\DOS\\COMMAND.COM", "/bin/bash", "/bin/bash"},  // no such host program
      {"SHELL.BAT", nullptr, "/bin/sh"},                   // a batch file is no shell
      {nullptr, nullptr, "/bin/sh"},
  };
  for (const Case& c : cases) {
    ScopedEnv comspec("COMSPEC", c.comspec);
    ScopedEnv shell("SHELL", c.shell);
    EXPECT_EQ(interactive_shell(d), c.expected) << (c.comspec ? c.comspec : "(unset)");
  }
}

// A pseudo-terminal for one test: the test types on its master side, the
// program under test has the device `name`.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string name;
  Pty() {
    char n[128];
    if (::openpty(&master, &slave, n, nullptr, nullptr) == 0) name = n;
  }
  ~Pty() {
    for (int fd : {master, slave})
      if (fd >= 0) ::close(fd);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // Typed ahead: the program reads it as the keyboard's.
  bool type(const std::string& text) const {
    return ::write(master, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // What the program wrote, up to the first 200 ms without more.
  std::string output() const {
    std::string out;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // The device number as /proc/PID/stat gives a controlling terminal.
  long proc_number() const {
    struct stat st {};
    if (::fstat(slave, &st) != 0) return -1;
    const long maj = static_cast<long>(major(st.st_rdev));
    const long min = static_cast<long>(minor(st.st_rdev));
    return (min & 0xff) | (maj << 8) | ((min & ~0xffL) << 12);
  }
};

// What /proc/PID/stat (`text`) says of a process and its terminal.
struct ProcStat {
  long pid = -1, pgrp = -1, session = -1, tty = -1, foreground = -1;
};
ProcStat parse_stat(const std::string& text) {
  ProcStat s;
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return s;
  std::istringstream in(text.substr(name_end + 1));
  std::string state;
  long ppid = 0;
  in >> state >> ppid >> s.pgrp >> s.session >> s.tty >> s.foreground;
  s.pid = std::stol(text);
  return s;
}

// Runs `body` in a child process that leads a session of its own with the
// device `tty` as its controlling terminal, in the foreground (as a door on
// a local call has its terminal), and gives the text `body` gave, or why
// there is none. The child is killed after a minute.
std::string on_controlling_terminal(const std::string& tty,
                                    const std::function<std::string()>& body) {
  int result[2];
  if (::pipe(result) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    std::string text = "no controlling terminal";
    const int fd = ::setsid() > 0 ? ::open(tty.c_str(), O_RDWR) : -1;
    if (fd >= 0 && ::tcgetsid(fd) == ::getpid()) text = body();
    if (::write(result[1], text.data(), text.size()) < 0) _exit(1);
    _exit(0);
  }
  ::close(result[1]);
  std::string text;
  char buf[256];
  pollfd p{result[0], POLLIN, 0};
  bool ended = false;  // the pipe's end: the child is done
  for (int waited = 0; waited < 60000 && !ended; waited += 100) {
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(result[0], buf, sizeof buf);
    ended = n <= 0;
    if (n > 0) text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(result[0]);
  if (!ended) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return ended ? text : "timed out after: " + text;
}

// A shell's line that writes the shell's own /proc/PID/stat to STAT (a
// builtin, so that the terminal's foreground is the shell's own then).
const std::string kSaveStat = "read s < /proc/$$/stat; echo \"$s\" > STAT; ";

// In a door whose controlling terminal is `doors` (see
// on_controlling_terminal): runs /bin/sh on `terminal`, and gives its
// result and whether the door's group has its terminal's foreground after.
std::string run_in_door(SpawnRunner& runner, const std::string& terminal,
                        const std::string& doors) {
  return on_controlling_terminal(doors, [&] {
    const int result = runner.run_interactive("/bin/sh", terminal);
    const int fd = ::open(doors.c_str(), O_RDWR | O_NOCTTY);
    const bool foreground = ::tcgetpgrp(fd) == ::getpgrp();
    return std::to_string(result) + (foreground ? " door in the foreground" : " door not");
  });
}

// The sysop's shell: on the terminal it is given, in the DOS directory, with
// nothing of the door's but that terminal (here a line the host passed
// without close-on-exec, as a socket-handle door gets it). The terminal is
// the shell's controlling terminal, and the shell is its foreground, in a
// session of its own (not this process's, whatever terminal this one has).
TEST_F(RunnerTest, AnInteractiveProgramHasTheTerminalAndNoOtherDescriptor) {
  Pty pty;
  ASSERT_FALSE(pty.name.empty());
  int line[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  Dos d(drives_);
  d.change_directory("C:\\WORK\\SUB");
  ASSERT_TRUE(pty.type(
      kSaveStat + "pwd; for f in /proc/$$/fd/*; do readlink $f; done; echo $((6*7)); exit 3\n"));
  SpawnRunner runner(d);
  EXPECT_EQ(runner.run_interactive("/bin/sh", pty.name), 3);
  const std::string out = pty.output();
  EXPECT_NE(out.find("\r\n42\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(real(tmp_ / "work/sub")), std::string::npos) << out;
  EXPECT_NE(out.find(pty.name), std::string::npos) << out;
  EXPECT_EQ(out.find("socket:"), std::string::npos) << out;
  const ProcStat shell = parse_stat(tmp_.read("work/sub/STAT"));
  EXPECT_EQ(shell.tty, pty.proc_number());
  EXPECT_EQ(shell.session, shell.pid);
  EXPECT_EQ(shell.foreground, shell.pgrp);
  EXPECT_EQ(runner.run_interactive("/bin/sh", ""), -1);  // no terminal, no shell
  for (int fd : line) ::close(fd);
}

// A door with a controlling terminal of its own (the caller's, or the one it
// was started from) hands the sysop's console, another terminal, to the
// shell: the shell has that one only, and the door's stays as it was, in
// the door's hands.
TEST_F(RunnerTest, AnInteractiveProgramOnAnotherTerminalHasNothingOfTheDoorsOwn) {
  Pty doors, console;
  ASSERT_FALSE(doors.name.empty());
  ASSERT_FALSE(console.name.empty());
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  ASSERT_TRUE(console.type(
      kSaveStat + "for f in /proc/$$/fd/* /dev/tty; do readlink -f $f; done > FDS; exit 3\n"));
  SpawnRunner runner(d);
  EXPECT_EQ(run_in_door(runner, console.name, doors.name), "3 door in the foreground");
  const ProcStat shell = parse_stat(tmp_.read("work/STAT"));
  EXPECT_EQ(shell.tty, console.proc_number());
  EXPECT_EQ(shell.session, shell.pid);
  EXPECT_EQ(shell.foreground, shell.pgrp);
  const std::string fds = tmp_.read("work/FDS");
  EXPECT_NE(fds.find(console.name), std::string::npos) << fds;
  EXPECT_EQ(fds.find(doors.name), std::string::npos) << fds;
}

// On the door's own controlling terminal (a local call) the shell is the
// terminal's foreground, in a process group of its own in the door's
// session, and the door's group is the foreground again however the shell
// ends: on its own, stopped by the watch (a program of its in the
// foreground then), killed, or stopped by a signal (then ended).
TEST_F(RunnerTest, TheDoorsTerminalIsItsForegroundAgainHoweverTheProgramEnds) {
  struct Case {
    const char* name;
    const char* script;
    int result;
  } cases[] = {
      {"ends", "exit 3\n", 3},
      {"stopped by the watch", "echo > STOP; sleep 1000\n", ProgramRunner::kStopped},
      {"killed", "kill -KILL $$\n", 128 + SIGKILL},
      {"stopped by a signal", "kill -STOP $$\n", 128 + SIGSTOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    ASSERT_FALSE(pty.name.empty());
    Dos d(drives_);
    d.change_directory("C:\\WORK");
    const std::string stop_file = tmp_ / "work/STOP";
    fs::remove(stop_file);
    ASSERT_TRUE(pty.type(kSaveStat + c.script));
    SpawnRunner runner(d);
    SpawnRunner::Watch watch;
    watch.stop_interactive = [&] { return fs::exists(stop_file); };
    watch.interval_ms = 50;
    runner.set_watch(watch);
    EXPECT_EQ(run_in_door(runner, pty.name, pty.name),
              std::to_string(c.result) + " door in the foreground");
    const ProcStat shell = parse_stat(tmp_.read("work/STAT"));
    EXPECT_EQ(shell.tty, pty.proc_number());
    EXPECT_NE(shell.session, shell.pid);  // the door's session
    EXPECT_EQ(shell.pgrp, shell.pid);
    EXPECT_EQ(shell.foreground, shell.pgrp);
  }
}

// A watched interactive program told to stop: it is killed, and so is
// everything it started, whether it ends on its hang-up or ignores it (one
// in the background, the other in the foreground of the shell).
TEST_F(RunnerTest, AStoppedInteractiveProgramTakesWhatItStartedWithIt) {
  Pty pty;
  ASSERT_FALSE(pty.name.empty());
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  const std::string pids = tmp_ / "work/PIDS";
  ASSERT_TRUE(
      pty.type("(trap '' HUP; echo $(sh -c 'echo $PPID') >> PIDS; exec sleep 1000) &\n"
               "sh -c 'echo $$ >> PIDS; exec sleep 1000'\n"));
  SpawnRunner runner(d);
  std::vector<pid_t> started;
  SpawnRunner::Watch watch;
  watch.stop_interactive = [&] {
    std::ifstream in(pids);
    started.clear();
    for (pid_t p; in >> p;) started.push_back(p);
    return started.size() == 2;
  };
  watch.interval_ms = 50;
  runner.set_watch(watch);
  EXPECT_EQ(runner.run_interactive("/bin/sh", pty.name), ProgramRunner::kStopped);
  ASSERT_EQ(started.size(), 2u);
  for (pid_t p : started) {
    // Gone, or a zombie its parent (init, or a subreaper) has yet to reap.
    bool gone = false;
    for (int waited = 0; waited < 5000 && !gone; waited += 20) {
      std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      gone = text.empty() || text.find(") Z ") != std::string::npos;
      if (!gone) ::usleep(20000);
    }
    EXPECT_TRUE(gone) << "process " << p << " still runs";
  }
}

}  // namespace
}  // namespace dos
