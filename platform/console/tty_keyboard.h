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
  int wait_fd() const override { return fd_; }

  // Keys decoded but not yet taken are kept up to this many; more are dropped.
  static constexpr std::size_t kMaxQueued = 256;

 private:
  // Reads what is there now; false when nothing was read.
  bool read_some();

  int fd_;
  int escape_ms_;
  KeyDecoder decoder_;
  std::deque<KeyEvent> queue_;
};

}  // namespace console
