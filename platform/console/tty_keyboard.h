#pragma once
// The keyboard of a real terminal: reads the bytes it sends and decodes them
// into PC key events.

#include <deque>

#include "platform/console/key_decoder.h"
#include "platform/console/key_event.h"

namespace console {

class TtyKeyboard : public Keyboard {
 public:
  // Reads from `fd` (not owned; it should be non-blocking or in raw mode
  // with VMIN 0). When a read ends inside an unfinished sequence, poll()
  // waits up to `escape_ms` for the rest before deciding it was a lone
  // Escape.
  explicit TtyKeyboard(int fd, int escape_ms = 40) : fd_(fd), escape_ms_(escape_ms) {}
  std::optional<KeyEvent> poll() override;
  // -1 once the terminal has hung up, so that nobody waits on a descriptor
  // that is always "readable".
  int wait_fd() const override { return gone_ ? -1 : fd_; }
  bool gone() const override { return gone_; }

  // Keys decoded but not yet taken are kept up to this many; more are dropped.
  static constexpr std::size_t kMaxQueued = 256;

 private:
  // Reads what is there now; false when nothing was read.
  bool read_some();
  // Whether input waits within `timeout_ms`; notes a hang-up.
  bool readable(int timeout_ms);

  int fd_;
  int escape_ms_;
  bool gone_ = false;
  KeyDecoder decoder_;
  std::deque<KeyEvent> queue_;
};

}  // namespace console
