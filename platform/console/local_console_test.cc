#include "platform/console/local_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace console {
namespace {

// A pseudo-terminal pair in its ordinary cooked state.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slave_path;
  Pty() {
    char name[256];
    if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) slave_path = name;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  // What the program wrote to its terminal so far.
  std::string drain() const {
    std::string out;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
};

[[noreturn]] void throw_boom() { throw std::runtime_error("boom"); }
// An exception that leaves a noexcept function: std::terminate, as for an
// exception nobody catches.
void uncaught() noexcept { throw_boom(); }

bool cooked(const termios& t) {
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

TEST(TtyMode, RawWhileActiveAndRestoredOnStop) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(cooked(pty.settings()));
  {
    TtyMode mode;
    const dos::Outcome started = mode.start(pty.slave, {});
    ASSERT_TRUE(started) << started.reason();
    EXPECT_FALSE(pty.settings().c_lflag & (ICANON | ECHO | ISIG));
    TtyMode second;
    EXPECT_FALSE(second.start(pty.slave, {}));  // one at a time
    mode.suspend();
    EXPECT_TRUE(cooked(pty.settings()));
    mode.resume();
    EXPECT_FALSE(pty.settings().c_lflag & ICANON);
  }  // destructor restores
  EXPECT_TRUE(cooked(pty.settings()));
  std::string out = pty.drain();
  EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
}

// Each way a program can die while in raw mode leaves the terminal cooked.
TEST(TtyMode, RestoredWhenTheProgramDies) {
  struct Case {
    const char* name;
    int how;  // 0..3 a signal, 4 an uncaught exception, 5 exit(), 6 abort(), 7 a crash signal
    int signal;
  } cases[] = {{"SIGINT", 0, SIGINT},   {"SIGTERM", 1, SIGTERM},   {"SIGHUP", 2, SIGHUP},
               {"SIGQUIT", 3, SIGQUIT}, {"exception", 4, SIGABRT}, {"exit", 5, 0},
               {"abort", 6, SIGABRT},   {"SIGSEGV", 7, SIGSEGV},   {"SIGBUS", 7, SIGBUS},
               {"SIGFPE", 7, SIGFPE},   {"SIGILL", 7, SIGILL}};
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and abort would leave a core file
      TtyMode mode;
      if (!mode.start(pty.slave, {})) ::_exit(99);
      if (c.how < 4) ::raise(c.signal);
      if (c.how == 4) uncaught();
      if (c.how == 6) std::abort();
      if (c.how == 7) ::raise(c.signal);
      std::exit(7);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (c.how == 7 && WIFEXITED(status)) {
      // A sanitizer's own crash handler, chained after the restore, reports
      // and exits instead of dying by the signal.
      EXPECT_NE(WEXITSTATUS(status), 7) << c.name;
    } else if (c.signal != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
      EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(status), 7);
    }
    EXPECT_TRUE(cooked(pty.settings())) << c.name;
    EXPECT_NE(pty.drain().find("\x1b[?1049l"), std::string::npos) << c.name;
  }
}

TEST(LocalConsole, MirrorsTheScreenAndReadsKeys) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  auto opened = LocalConsole::open(pty.slave_path, {});
  ASSERT_TRUE(opened) << opened.reason();
  auto con = std::move(*opened);
  Screen s;
  s.set_attr(colour(14, 0));
  s.write("ARKSCOPE \xcd\x10");
  con->show(s);
  std::string out = pty.drain();
  EXPECT_NE(out.find("ARKSCOPE \u2550\u25BA"), std::string::npos);

  ASSERT_EQ(::write(pty.master, "\x1b[17~x\x1b", 8), 8);
  std::optional<KeyEvent> k;
  for (int i = 0; i < 500 && !(k = con->keyboard().poll()); ++i) ::usleep(10000);
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, extended_key(64));
  k = con->keyboard().poll();
  ASSERT_TRUE(k);
  EXPECT_EQ(k->ch, 'x');
  k = con->keyboard().poll();  // the lone Escape, after the short wait
  ASSERT_TRUE(k);
  EXPECT_EQ(k->ch, 27);
  EXPECT_FALSE(con->keyboard().poll());
  con.reset();
  EXPECT_TRUE(cooked(pty.settings()));
}

TEST(LocalConsole, AConsoleThatHangsUpIsLeftAlone) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  auto opened = LocalConsole::open(pty.slave_path, {});
  ASSERT_TRUE(opened) << opened.reason();
  auto con = std::move(*opened);
  EXPECT_GE(con->keyboard().wait_fd(), 0);
  ::close(pty.master);
  pty.master = -1;
  EXPECT_FALSE(con->keyboard().poll());
  EXPECT_EQ(con->keyboard().wait_fd(), -1);  // nothing to wait on: no busy loop on POLLHUP
  Screen s;
  s.write("still fine");
  con->show(s);  // drawing onto a hung-up terminal neither blocks nor fails loudly
}

// A terminal that stops reading (a frozen remote session) must not slow
// the program down: every frame is made and sent without waiting, and the
// terminal catches up with the latest screen once it reads again. (Before,
// each frame waited a second for it, so a caller's banner took minutes.)
TEST(LocalConsole, ATerminalThatStopsReadingNeverHoldsTheProgram) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  auto opened = LocalConsole::open(pty.slave_path, {});
  ASSERT_TRUE(opened) << opened.reason();
  auto con = std::move(*opened);
  Screen s;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 200; ++frame) {
    s.clear_all();
    s.move_to(1 + frame % 24, 1);
    for (int row = 0; row < 24; ++row)
      s.put(row + 1, 1, std::string(80, static_cast<char>('A' + frame % 26)),
            colour(frame % 16, 1));
    con->show(s);
  }
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(seconds.count(), 10.0);  // a second a frame before: 200 s and more
  s.clear_all();
  s.put(12, 30, "THE LAST SCREEN", colour(15, 0));
  std::string out;
  for (int i = 0; i < 200 && out.find("THE LAST SCREEN") == std::string::npos; ++i) {
    con->show(s);
    out += pty.drain();
  }
  EXPECT_NE(out.find("THE LAST SCREEN"), std::string::npos);
}

// A screen of frame `n`, which changes every cell of the one before: shades
// (three bytes each in UTF-8), each cell in another colour than its
// neighbour, some 30 KB of drawing.
void fill_frame(Screen& s, int n) {
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col)
      s.put(row, col, std::string(1, static_cast<char>(0xb0 + n % 3)),
            colour((n + col) % 15 + 1, n % 2));
}

TEST(LocalConsole, ATerminalThatTakesNothingForTheLimitIsGivenUp) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  auto opened = LocalConsole::open(pty.slave_path, {});
  ASSERT_TRUE(opened) << opened.reason();
  auto con = std::move(*opened);
  con->give_up_after(300);
  Screen s;
  const auto start = std::chrono::steady_clock::now();
  int frame = 0;
  while (!con->given_up() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    fill_frame(s, frame++);
    con->show(s);
    ::usleep(10000);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(con->given_up());
  EXPECT_GE(seconds, 0.3);
  // Nothing is drawn on it any more, even once it reads again.
  pty.drain();
  fill_frame(s, frame++);
  con->show(s);
  EXPECT_TRUE(con->flush(100));
  EXPECT_EQ(pty.drain(), "");
  // Its settings still come back at the end, and at once.
  const auto end = std::chrono::steady_clock::now();
  con.reset();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count(), 5.0);
  EXPECT_TRUE(cooked(pty.settings()));
}

TEST(LocalConsole, ASlowTerminalIsNeverGivenUp) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  auto opened = LocalConsole::open(pty.slave_path, {});
  ASSERT_TRUE(opened) << opened.reason();
  auto con = std::move(*opened);
  con->give_up_after(1500);
  // It takes 4 KB every 400 ms: a frame takes it longer than the limit, but
  // it always takes some well within it.
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buf[4096];
    while (!stop) {
      if (::read(pty.master, buf, sizeof buf) < 0 && errno != EINTR) break;
      ::usleep(400000);
    }
  });
  Screen s;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(4); ++frame) {
    fill_frame(s, frame);
    con->show(s);
    ::usleep(10000);
  }
  EXPECT_FALSE(con->given_up());
  stop = true;
  con.reset();
  reader.join();
}

// A resize may cut or clear what the terminal shows (the status line on
// row 25 first): the next drawing paints the whole screen again.
TEST(LocalConsole, AResizedTerminalIsDrawnWhole) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  auto opened = LocalConsole::open(pty.slave_path, {});
  ASSERT_TRUE(opened) << opened.reason();
  auto con = std::move(*opened);
  Screen s;
  s.put(25, 1, "STATUS LINE", colour(0, 7));
  con->show(s);
  EXPECT_NE(pty.drain().find("STATUS LINE"), std::string::npos);
  con->show(s);
  EXPECT_EQ(pty.drain().find("STATUS LINE"), std::string::npos);  // nothing changed
  winsize bigger{30, 100, 0, 0};
  ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &bigger), 0);
  ::raise(SIGWINCH);  // the kernel's own goes to the foreground group, not to this test
  con->show(s);
  const std::string redrawn = pty.drain();
  EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redrawn.find("STATUS LINE"), std::string::npos);
}

// Under 80 x 25 the screen would be cut or scrolled (the status line painted
// over row 24): one line says so instead, until the terminal is big enough.
TEST(LocalConsole, ATerminalUnder80x25GetsANoticeInsteadOfTheScreen) {
  struct Row {
    unsigned short rows, cols;
  } sizes[] = {{24, 80}, {25, 79}, {10, 40}};
  for (const Row& size : sizes) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    winsize ws{size.rows, size.cols, 0, 0};
    ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &ws), 0);
    auto opened = LocalConsole::open(pty.slave_path, {});
    ASSERT_TRUE(opened) << opened.reason();
    auto con = std::move(*opened);
    Screen s;
    s.put(1, 1, "THE BANNER", colour(0, 7));
    s.put(25, 1, "STATUS LINE", colour(0, 7));
    con->show(s);
    const std::string shown = pty.drain();
    EXPECT_EQ(shown.find("STATUS LINE"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("THE BANNER"), std::string::npos) << shown;
    const std::string size_text = std::to_string(size.cols) + "x" + std::to_string(size.rows);
    const std::string notice = too_small_notice(size.cols, size.rows);
    EXPECT_NE(shown.find(notice), std::string::npos) << shown;
    if (size.cols >= 80) {
      EXPECT_NE(notice.find("The local screen needs 80x25; this terminal is " + size_text),
                std::string::npos);
    }
    EXPECT_LT(notice.size() - notice.rfind('J') - 1, size.cols);  // one line, never wrapped
    s.put(2, 1, "MORE", colour(0, 7));
    con->show(s);
    EXPECT_EQ(pty.drain().find("MORE"), std::string::npos);

    winsize enough{25, 80, 0, 0};
    ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &enough), 0);
    ::raise(SIGWINCH);
    con->show(s);
    const std::string whole = pty.drain();
    EXPECT_NE(whole.find("THE BANNER"), std::string::npos) << whole;
    EXPECT_NE(whole.find("STATUS LINE"), std::string::npos) << whole;
  }
}

TEST(LocalConsole, SelectFollowsTheSetting) {
  EXPECT_EQ(select_console("none", -1), "");
  EXPECT_EQ(select_console("NONE", -1), "");
  EXPECT_EQ(select_console("/dev/pts/9", -1), "/dev/pts/9");
  // Standard input that is the caller's own line is never the console.
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  int saved = ::dup(0);
  ::dup2(pty.slave, 0);
  EXPECT_EQ(select_console(nullptr, pty.slave), "");
  EXPECT_EQ(select_console(nullptr, -1), pty.slave_path);
  ::dup2(saved, 0);
  ::close(saved);
}

}  // namespace
}  // namespace console
