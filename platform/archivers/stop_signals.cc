#include "platform/archivers/stop_signals.h"

#include <poll.h>

#include <initializer_list>

namespace archivers {

namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The one piece of process state: what a signal handler may set.
volatile sig_atomic_t g_stop = 0;

void note_stop(int sig) { g_stop = sig; }

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void hold_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = note_stop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait that lets one in ends with EINTR
  for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  const sigset_t set = stop_set();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

int stop_signal() { return g_stop; }

sigset_t stop_wait_mask() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  for (int sig : kStopSignals) sigdelset(&mask, sig);
  return mask;
}

int take_stop_signal() {
  // A poll of nothing that times out at once, the stop signals let in for
  // its length: one held back is taken then.
  const timespec now{0, 0};
  const sigset_t mask = stop_wait_mask();
  ppoll(nullptr, 0, &now, &mask);
  return g_stop;
}

void end_by_stop_signal() {
  const sigset_t set = stop_set();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // a held-back one is noted now
  const int sig = g_stop;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace archivers
