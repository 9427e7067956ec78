/*
 * Blocks a key wait in poll() on the descriptors given.
 */
#include "door/terminal/waiter.h"

#include <poll.h>

namespace door {

void PollWaiter::wait(int line_fd, int keyboard_fd, int timeout_ms) {
  pollfd fds[2];
  nfds_t n = 0;
  // With both -1, n stays 0 and poll() just sleeps out the timeout.
  for (int fd : {line_fd, keyboard_fd})
    if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
  ::poll(fds, n, timeout_ms);
}

}  // namespace door
