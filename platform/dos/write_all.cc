#include "platform/dos/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dos {

namespace {

// At most 1 MiB a write, so one call never asks more than any host takes.
constexpr std::size_t kChunk = std::size_t{1} << 20;

long long now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kChunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Written write_within(int fd, std::string_view bytes, int timeout_ms, std::size_t* sent) {
  const std::size_t size = bytes.size();
  const long long deadline = now_ms() + std::max(timeout_ms, 0);
  // A socket is written with MSG_DONTWAIT, so that its flags, which the
  // descriptor shares with every process that holds it, are never touched;
  // anything else is made non-blocking for the call.
  bool socket = true;
  int flags = -1;
  bool made_non_blocking = false;
  auto put = [&](std::string_view part) -> ssize_t {
    if (socket) {
      const ssize_t n = ::send(fd, part.data(), part.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n >= 0 || errno != ENOTSOCK) return n;
      socket = false;
      flags = ::fcntl(fd, F_GETFL);
      made_non_blocking =
          flags >= 0 && !(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    }
    return ::write(fd, part.data(), part.size());
  };
  Written result = Written::all;
  while (!bytes.empty()) {
    const ssize_t n = put(bytes.substr(0, kChunk));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      result = Written::failed;
      break;
    }
    const long long left = deadline - now_ms();
    if (left <= 0) {
      result = Written::timed_out;
      break;
    }
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      result = Written::failed;
      break;
    }
  }
  const int saved_errno = errno;
  if (made_non_blocking) ::fcntl(fd, F_SETFL, flags);
  errno = saved_errno;
  if (sent) *sent = size - bytes.size();
  return result;
}

}  // namespace dos
