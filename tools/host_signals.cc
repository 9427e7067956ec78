/*
 * Swaps in a handler that only raises a process-wide flag, and puts the saved dispositions back on
 * destruction.
 */
#include "tools/host_signals.h"

namespace bbs {
namespace {

volatile sig_atomic_t g_requested = 0;  // set from the signal handler only

void on_signal(int) { g_requested = 1; }

}  // namespace

HostSignals::HostSignals() {
  // Cleared before the handlers go in, so a signal arriving during the loop is kept.
  g_requested = 0;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &saved_[i]);
}

HostSignals::~HostSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
}

bool HostSignals::requested() const { return g_requested != 0; }

}  // namespace bbs
