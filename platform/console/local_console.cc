#include "platform/console/local_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace console {

namespace {

bool same_device(int a, int b) {
  struct stat sa {}, sb {};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// Writes everything or gives up after a second without progress.
bool write_with_timeout(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 1000) <= 0) return false;
  }
  return true;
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

std::unique_ptr<LocalConsole> LocalConsole::open(const std::string& path,
                                                 TtyMode::Options options, std::string* error) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open the console " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<LocalConsole> console(new LocalConsole(fd));
  if (!console->mode_.start(fd, options, error)) return nullptr;
  return console;
}

LocalConsole::~LocalConsole() {
  mode_.stop();
  ::close(fd_);
}

void LocalConsole::show(const Screen& screen) {
  std::string bytes = renderer_.frame(screen);
  if (!bytes.empty() && !write_with_timeout(fd_, bytes)) renderer_.invalidate();
}

void LocalConsole::suspend() { mode_.suspend(); }

void LocalConsole::resume() {
  mode_.resume();
  renderer_.invalidate();
}

}  // namespace console
