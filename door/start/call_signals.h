#pragma once
// SIGHUP, SIGTERM and SIGINT end the call the way a carrier loss does, on
// remote and local calls alike, so that the clean-up always runs (a Ctrl+C
// at the terminal of a host serving several nodes reaches every door in
// its process group; with the sysop's console in raw mode Ctrl+C is a key,
// not a signal).
//
// The handlers only note the signal (a signal handler can reach nothing but
// process-wide state, so the note is process-wide). A remote line sees the
// note at once: the handlers also pass it to the serial kit's SIGHUP count,
// which drops the carrier at the next port operation. A local call, which
// has no carrier watch, sees it at the next key wait through
// SignalAwareWaiter.

#include "door/terminal/waiter.h"

namespace door {

class Terminal;

// Installs the handlers, and ignores SIGXFSZ so that a write past the
// file-size limit fails like a full disk. Call it again after the port is
// opened, since the serial kit installs its own SIGHUP handler then; the
// one found is chained.
void watch_call_signals();
// True once SIGHUP, SIGTERM or SIGINT has arrived.
bool call_signal_raised();

// A waiter that ends the call through the terminal's carrier-loss handler
// once a call signal has arrived.
class SignalAwareWaiter : public Waiter {
 public:
  explicit SignalAwareWaiter(Waiter& inner) : inner_(inner) {}
  void attach(Terminal& term) { term_ = &term; }
  void wait(int line_fd, int keyboard_fd, int timeout_ms) override;

 private:
  Waiter& inner_;
  Terminal* term_ = nullptr;
};

}  // namespace door
