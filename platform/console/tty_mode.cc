#include "platform/console/tty_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/dos/write_all.h"

namespace console {

namespace {

constexpr const char kEnterAlt[] = "\x1b[?1049h\x1b[?1l\x1b>";
constexpr const char kEnterPlain[] = "\x1b[?1l\x1b>";
constexpr const char kLeaveAlt[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr const char kLeavePlain[] = "\x1b[0m\x1b[?25h\r\n";

// The signals that end the program while the terminal is raw: the ones
// sent to it, then the crash signals (abort, a bad access, a bad
// instruction), which a fault in the program raises.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGQUIT, SIGHUP, SIGABRT,
                            SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kFirstCrashSignal = 4;

// The one terminal that a signal, exit() or std::terminate must put back.
// Written only while no handler is installed for it.
struct Slot {
  std::atomic<bool> armed{false};
  int fd = -1;
  termios saved{};
  bool alternate = false;
  struct sigaction previous[kSignalCount] {};
  bool installed[kSignalCount]{};
  std::terminate_handler previous_terminate = nullptr;
};
Slot g_slot;
std::atomic<bool> g_atexit_registered{false};
std::atomic<unsigned long> g_resizes{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free);
struct sigaction g_previous_winch {};

void on_resize(int) { g_resizes.fetch_add(1); }

// How long the sequences that enter and leave raw mode may wait for a
// terminal that has stopped reading; past that they are left unsent.
constexpr int kSequenceWaitMs = 1000;

// Async-signal-safe: tcflush, tcsetattr and write_within only. The settings
// change at once, not once the output has drained (which a terminal that
// stopped reading never lets happen); typed-ahead input goes.
void restore_slot() {
  if (!g_slot.armed.exchange(false)) return;
  ::tcflush(g_slot.fd, TCIFLUSH);
  ::tcsetattr(g_slot.fd, TCSANOW, &g_slot.saved);
  dos::write_within(g_slot.fd, g_slot.alternate ? kLeaveAlt : kLeavePlain, kSequenceWaitMs);
}

// A crash signal goes on to the handler that was there before ours, when
// there was one (a sanitizer's report, say); every other signal gets its
// default action. Either way it is delivered again once this handler returns.
void on_signal(int sig) {
  restore_slot();
  bool chained = false;
  for (int i = kFirstCrashSignal; i < kSignalCount; ++i) {
    const struct sigaction& before = g_slot.previous[i];
    bool handler = (before.sa_flags & SA_SIGINFO)
                       ? before.sa_sigaction != nullptr
                       : before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN;
    if (kSignals[i] == sig && g_slot.installed[i] && handler) {
      ::sigaction(sig, &before, nullptr);
      chained = true;
    }
  }
  if (!chained) ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void on_terminate() {
  restore_slot();
  if (g_slot.previous_terminate) g_slot.previous_terminate();
  std::abort();
}

void on_exit() { restore_slot(); }

void make_raw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

void install_handlers(const TtyMode::Options& options) {
  for (int i = 0; i < kSignalCount; ++i) {
    g_slot.installed[i] = false;
    if (kSignals[i] == SIGHUP && !options.handle_sighup) continue;
    if (kSignals[i] == SIGTERM && !options.handle_sigterm) continue;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    if (::sigaction(kSignals[i], &sa, &g_slot.previous[i]) == 0) g_slot.installed[i] = true;
  }
  g_slot.previous_terminate = std::set_terminate(on_terminate);
  struct sigaction winch {};
  winch.sa_handler = on_resize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &winch, &g_previous_winch);
}

void remove_handlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (g_slot.installed[i]) ::sigaction(kSignals[i], &g_slot.previous[i], nullptr);
    g_slot.installed[i] = false;
  }
  std::set_terminate(g_slot.previous_terminate);
  ::sigaction(SIGWINCH, &g_previous_winch, nullptr);
}

// Enters raw mode on the slot's terminal and arms the restore.
bool enter(int fd, bool alternate) {
  termios raw = g_slot.saved;
  make_raw(raw);
  ::tcflush(fd, TCIFLUSH);
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  g_slot.armed = true;
  dos::write_within(fd, alternate ? kEnterAlt : kEnterPlain, kSequenceWaitMs);
  return true;
}

}  // namespace

dos::Outcome TtyMode::start(int fd, Options options) {
  if (active_ || g_slot.fd != -1) return dos::Failure{"the console is already in use"};
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0)
    return dos::Failure{std::string("not a terminal: ") + std::strerror(errno)};
  g_slot.fd = fd;
  g_slot.saved = saved;
  g_slot.alternate = options.alternate_screen;
  if (!g_atexit_registered.exchange(true)) std::atexit(on_exit);
  install_handlers(options);
  if (!enter(fd, options.alternate_screen)) {
    const int why = errno;
    remove_handlers();
    g_slot.fd = -1;
    return dos::Failure{std::string("cannot set the terminal: ") + std::strerror(why)};
  }
  fd_ = fd;
  options_ = options;
  active_ = true;
  suspended_ = false;
  return {};
}

unsigned long TtyMode::resize_count() { return g_resizes.load(); }

void TtyMode::stop() {
  if (!active_) return;
  restore_slot();
  remove_handlers();
  g_slot.fd = -1;
  active_ = false;
  suspended_ = false;
}

void TtyMode::suspend() {
  if (!active_ || suspended_) return;
  restore_slot();
  suspended_ = true;
}

void TtyMode::resume() {
  if (!active_ || !suspended_) return;
  suspended_ = false;
  enter(fd_, options_.alternate_screen);
}

}  // namespace console
