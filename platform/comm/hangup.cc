/*
 * Counts SIGHUPs in an atomic that each line compares with its own earlier reading.
 */
#include "platform/comm/hangup.h"

#include <signal.h>

#include <atomic>

namespace comm {

namespace {

std::atomic<std::uint64_t> g_hangups{0};
// The handler can interrupt a thread at any point, so a lock inside the atomic could deadlock.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

void on_hangup(int) { g_hangups.fetch_add(1); }

}  // namespace

void watch_hangup() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction hup {};
  hup.sa_handler = on_hangup;
  sigemptyset(&hup.sa_mask);
  hup.sa_flags = SA_RESTART;
  ::sigaction(SIGHUP, &hup, nullptr);
}

std::uint64_t hangup_count() { return g_hangups.load(); }

}  // namespace comm
