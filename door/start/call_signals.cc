#include "door/start/call_signals.h"

#include <signal.h>

#include "door/terminal/terminal.h"

namespace door {
namespace {

volatile sig_atomic_t g_raised = 0;
// The SIGHUP handler found when ours went in (the serial kit's), chained.
void (*g_chained)(int) = nullptr;

void on_call_signal(int) {
  g_raised = 1;
  if (g_chained) g_chained(SIGHUP);
}

}  // namespace

void watch_call_signals() {
  struct sigaction old {};
  if (sigaction(SIGHUP, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
      old.sa_handler != on_call_signal && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
    g_chained = old.sa_handler;
  }
  struct sigaction sa {};
  sa.sa_handler = on_call_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // A log at the file-size limit must fail its write (EFBIG, the trap's
  // disk-full) instead of killing the door before its clean-up. Programs
  // the door starts get the default back (the runner resets signals).
  signal(SIGXFSZ, SIG_IGN);
}

bool call_signal_raised() { return g_raised != 0; }

void SignalAwareWaiter::wait(int line_fd, int keyboard_fd, int timeout_ms) {
  if (!call_signal_raised()) inner_.wait(line_fd, keyboard_fd, timeout_ms);
  if (call_signal_raised() && term_) term_->carrier_lost();
}

}  // namespace door
