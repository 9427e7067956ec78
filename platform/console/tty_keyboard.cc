/*
 * Turns bytes from a terminal descriptor into a queue of key events. poll() takes from the queue
 * first and reads only when it is empty, passing the bytes through the decoder, which holds a
 * partial sequence between reads.
 */
#include "platform/console/tty_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace console {

bool TtyKeyboard::readable(int timeout_ms) {
  if (fd_ < 0 || gone_) return false;
  pollfd p{fd_, POLLIN, 0};
  int r = ::poll(&p, 1, timeout_ms);
  // A hang-up with input still waiting is not noted yet, so the last bytes can be read first.
  if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) gone_ = true;
  return r > 0 && (p.revents & POLLIN);
}

bool TtyKeyboard::read_some() {
  if (!readable(0)) return false;
  unsigned char buf[256];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    gone_ = true;  // readable, yet nothing to read: the terminal is gone
    return false;
  }
  if (n < 0) return false;
  std::vector<KeyEvent> out;
  for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i], out);
  for (const KeyEvent& k : out)
    if (queue_.size() < kMaxQueued) queue_.push_back(k);
  return true;
}

std::optional<KeyEvent> TtyKeyboard::poll() {
  if (queue_.empty()) {
    read_some();
    // An unfinished sequence: give the terminal a moment to send the rest.
    while (decoder_.pending() && queue_.empty()) {
      // Each successful read starts a new wait of escape_ms_. When nothing more comes, the decoder
      // is told to settle what it holds.
      if (readable(escape_ms_) && read_some()) continue;
      std::vector<KeyEvent> out;
      decoder_.timeout(out);
      for (const KeyEvent& k : out) queue_.push_back(k);
      break;
    }
  }
  if (queue_.empty()) return std::nullopt;
  KeyEvent k = queue_.front();
  queue_.pop_front();
  return k;
}

}  // namespace console
