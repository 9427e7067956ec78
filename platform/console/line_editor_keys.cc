#include "platform/console/line_editor_keys.h"

#include <poll.h>

#include <cerrno>

namespace console {

std::optional<int> KeyboardEditorInput::read_key() {
  for (;;) {
    if (std::optional<KeyEvent> key = keyboard_.poll()) {
      if (key->ch == kBreakKey) return std::nullopt;
      return key->ch;
    }
    if (show_) show_();
    int fd = keyboard_.wait_fd();
    if (fd < 0 || keyboard_.gone()) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (std::optional<KeyEvent> key = keyboard_.poll()) {
      if (key->ch == kBreakKey) return std::nullopt;
      return key->ch;
    }
    // Input that gave no key (a character the PC cannot show, a sequence
    // that means nothing) is no sign of a lost terminal; only the keyboard
    // itself can say that it has gone.
    if (keyboard_.gone() || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return std::nullopt;
  }
}

}  // namespace console
