#include "platform/console/local_console.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace console {

namespace {

bool same_device(int a, int b) {
  struct stat sa {
  }, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

constexpr int kFlushWaitMs = 1000;

enum class Sent { all, part, failed };

// Writes from the front of `data` what the terminal takes, waiting up to
// `timeout_ms` for it to take more (0: no wait), and removes what went out.
Sent write_some(int fd, std::string& data, int timeout_ms) {
  std::size_t done = 0;
  Sent result = Sent::all;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      result = Sent::failed;
      break;
    }
    pollfd p{fd, POLLOUT, 0};
    if (timeout_ms <= 0 || ::poll(&p, 1, timeout_ms) <= 0) {
      result = Sent::part;
      break;
    }
  }
  data.erase(0, done);
  return result;
}

}  // namespace

std::string select_console(const char* setting, int caller_fd) {
  if (setting != nullptr && *setting != '\0') {
    if (::strcasecmp(setting, "none") == 0) return "";
    return setting;
  }
  if (!::isatty(0)) return "";
  if (caller_fd >= 0 && same_device(0, caller_fd)) return "";
  const char* name = ::ttyname(0);
  return name ? name : "";
}

dos::Result<std::unique_ptr<LocalConsole>> LocalConsole::open(const std::string& path,
                                                              TtyMode::Options options) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return dos::Failure{"cannot open the console " + path + ": " + std::strerror(errno)};
  std::unique_ptr<LocalConsole> console(new LocalConsole(fd));
  if (const dos::Outcome raw = console->mode_.start(fd, options); !raw)
    return dos::Failure{raw.reason()};
  return console;
}

LocalConsole::~LocalConsole() {
  flush(kFlushWaitMs);
  mode_.stop();
  ::close(fd_);
}

bool LocalConsole::flush(int timeout_ms) {
  if (pending_.empty() || given_up_) return true;
  const std::size_t before = pending_.size();
  if (write_some(fd_, pending_, timeout_ms) == Sent::failed) {
    // The terminal is gone: what it misses is drawn afresh if it comes back.
    pending_.clear();
    renderer_.invalidate();
  }
  watch_progress(before);
  return pending_.empty();
}

void LocalConsole::watch_progress(std::size_t before) {
  if (pending_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  // A frame just begun, or one the terminal took a part of, starts the
  // wait afresh.
  if (pending_.size() < before || before == 0) waiting_since_ = now;
  if (give_up_ms_ <= 0 || now - waiting_since_ < std::chrono::milliseconds(give_up_ms_)) return;
  given_up_ = true;
  pending_.clear();
  // The frames the terminal holds unread go too, so that its settings'
  // restore at the end still finds room.
  ::tcflush(fd_, TCOFLUSH);
}

std::string too_small_notice(int cols, int rows) {
  std::string text = "The local screen needs 80x25; this terminal is " + std::to_string(cols) +
                     "x" + std::to_string(rows) + ". Enlarge it to see the door.";
  if (cols > 1 && text.size() > static_cast<std::size_t>(cols - 1)) text.resize(cols - 1);
  return "\x1b[0m\x1b[H\x1b[2J" + text;
}

void LocalConsole::show(const Screen& screen) {
  if (given_up_ || !flush(0)) return;
  const unsigned long resizes = TtyMode::resize_count();
  if (resizes != resizes_ || !size_known_) {
    resizes_ = resizes;
    size_known_ = true;
    renderer_.invalidate();
    winsize ws{};
    // A terminal that gives no size is taken to be big enough.
    const bool small = ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
                       (ws.ws_row < Screen::kRows || ws.ws_col < Screen::kCols);
    if (small) {
      // One clear line instead of a screen the terminal would cut or scroll
      // (the status line painted over row 24); the model goes on meanwhile.
      pending_ = too_small_notice(ws.ws_col, ws.ws_row);
      too_small_ = true;
      flush_new();
      return;
    }
    too_small_ = false;
  }
  if (too_small_) return;
  pending_ = renderer_.frame(screen);
  flush_new();
}

void LocalConsole::flush_new() {
  if (write_some(fd_, pending_, 0) == Sent::failed) {
    pending_.clear();
    renderer_.invalidate();
  }
  watch_progress(0);
}

void LocalConsole::suspend() {
  flush(kFlushWaitMs);
  pending_.clear();
  mode_.suspend();
}

void LocalConsole::suspend_showing(const Screen& screen) {
  suspend();
  if (given_up_) return;
  Renderer fresh;
  std::string page = fresh.frame(screen) + "\x1b[0m";
  write_some(fd_, page, kFlushWaitMs);
}

void LocalConsole::resume() {
  mode_.resume();
  renderer_.invalidate();
}

}  // namespace console
