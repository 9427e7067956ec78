#pragma once
// How a key wait passes the time when nothing is ready: the real one sleeps
// in poll() on the caller's line and the sysop's keyboard, so the door never
// spins the CPU; the test one moves a fake clock on instead.

#include <functional>

#include "platform/dos/clock.h"

namespace door {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns when one of the descriptors (-1 for none) is readable or after
  // `timeout_ms`, whichever comes first.
  virtual void wait(int line_fd, int keyboard_fd, int timeout_ms) = 0;
};

class PollWaiter : public Waiter {
 public:
  void wait(int line_fd, int keyboard_fd, int timeout_ms) override;
};

// Advances a fake clock by the whole timeout on every wait, then calls
// `on_wait` (if set), which a test uses to make input arrive at a moment.
class ClockWaiter : public Waiter {
 public:
  explicit ClockWaiter(dos::FakeClock& clock) : clock_(clock) {}
  void wait(int, int, int timeout_ms) override {
    ++waits;
    clock_.advance(timeout_ms / 1000.0);
    if (on_wait) on_wait();
  }
  int waits = 0;
  std::function<void()> on_wait;

 private:
  dos::FakeClock& clock_;
};

}  // namespace door
