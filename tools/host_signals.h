#pragma once
// SIGHUP, SIGTERM and SIGINT taken as a request to end the host's present
// work (a transfer, a wait on the caller) rather than this process at once,
// for the life of one HostSignals: the work looks at requested() between
// its waits, and a wait in poll is cut short by the signal.

#include <csignal>

namespace bbs {

class HostSignals {
 public:
  HostSignals();
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  // Whether one of the three came since this object was made.
  bool requested() const;

 private:
  static constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT};
  struct sigaction saved_[3]{};
};

}  // namespace bbs
