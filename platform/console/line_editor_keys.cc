#include "platform/console/line_editor_keys.h"

#include <poll.h>

#include <cerrno>

namespace console {
namespace {

// Wakeups in a row that bring no key before the terminal counts as gone
// (a tty at end of file stays readable for ever).
constexpr int kMaxEmptyWakeups = 64;

}  // namespace

std::optional<int> KeyboardEditorInput::read_key() {
  int empty_wakeups = 0;
  for (;;) {
    if (std::optional<KeyEvent> key = keyboard_.poll()) {
      if (key->ch == kBreakKey) return std::nullopt;
      return key->ch;
    }
    if (show_) show_();
    int fd = keyboard_.wait_fd();
    if (fd < 0) return std::nullopt;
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
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return std::nullopt;
    if (++empty_wakeups >= kMaxEmptyWakeups) return std::nullopt;
  }
}

}  // namespace console
