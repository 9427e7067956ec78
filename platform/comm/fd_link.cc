/*
 * Turns a descriptor into a line whose reads and writes do not block for good. open_tty_link and
 * adopt_fd_link produce the link: the constructor makes the descriptor non-blocking, then make_raw
 * sets up a terminal. Sending and receiving both consult carrier(), and a hang-up found by any of
 * the three goes to lose(), which clears alive_ for the rest of the link's life. close() works
 * from the saved flags and settings, so those must be saved before anything is altered.
 */
#include "platform/comm/fd_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/comm/hangup.h"

namespace comm {

namespace {

struct Rate {
  std::int32_t bps;
  speed_t code;
};

// A speed that is not listed, such as 14400, matches no entry in make_raw, and the line keeps the
// speed it had.
constexpr std::array<Rate, 14> kRates{{{300, B300},
                                       {600, B600},
                                       {1200, B1200},
                                       {1800, B1800},
                                       {2400, B2400},
                                       {4800, B4800},
                                       {9600, B9600},
                                       {19200, B19200},
                                       {38400, B38400},
                                       {57600, B57600},
                                       {115200, B115200},
                                       {230400, B230400},
                                       {460800, B460800},
                                       {921600, B921600}}};

constexpr std::array<tcflag_t, 4> kWordSizes{CS5, CS6, CS7, CS8};

// How much one receive() or discard_input() reads at most, so that a flood
// cannot keep the door inside the serial kit.
constexpr std::size_t kMaxReadPerCall = 64 * 1024;
// Waiting for room in slices brings transmit back to carrier() about ten times a second, where a
// SIGHUP or a low DCD is noticed.
constexpr int kPollSliceMs = 100;

bool fatal_errno(int e) { return e != EAGAIN && e != EWOULDBLOCK && e != EINTR; }

}  // namespace

FdLink::FdLink(int fd, bool owned, int stall_limit_ms)
    : fd_(fd), owned_(owned), stall_limit_ms_(stall_limit_ms), hangups_at_open_(hangup_count()) {
  // The flags stay negative when they cannot be read, and close() then leaves them alone.
  saved_flags_ = ::fcntl(fd_, F_GETFL);
  if (saved_flags_ >= 0) ::fcntl(fd_, F_SETFL, saved_flags_ | O_NONBLOCK);
}

FdLink::~FdLink() { close(); }

bool FdLink::make_raw(const LineSettings& settings) {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return false;
  // Kept before the first change, so that close() can restore the terminal even when tcsetattr
  // below fails.
  saved_termios_ = t;
  has_termios_ = true;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  if (settings.speed != 0) {
    for (const Rate& r : kRates)
      if (r.bps == settings.speed) {
        ::cfsetispeed(&t, r.code);
        ::cfsetospeed(&t, r.code);
      }
    // A word length outside 5 to 8 counts as 8. In the table, 7 gives index 2, which is CS7.
    int bits = settings.word_length >= 5 && settings.word_length <= 8 ? settings.word_length : 8;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD);
    t.c_cflag |= kWordSizes[static_cast<std::size_t>(bits - 5)];
    if (settings.parity == 1) t.c_cflag |= PARENB | PARODD;
    if (settings.parity == 2) t.c_cflag |= PARENB;
  }
  if (settings.handshake == 2 || settings.handshake == 3) {
    t.c_cflag |= CRTSCTS;
  } else {
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  }
  if (settings.handshake == 1 || settings.handshake == 3) t.c_iflag |= IXON | IXOFF;
  // With VMIN 1 a non-blocking read of an empty line fails with EAGAIN, so
  // that a read of 0 bytes means end of file on a tty as on a socket.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  int lines = 0;
  // A terminal without modem lines, such as a pseudo-terminal, refuses TIOCMGET; carrier() then
  // leaves DCD out of its decision.
  modem_lines_ = ::ioctl(fd_, TIOCMGET, &lines) == 0;
  if (modem_lines_) {
    int raise = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &raise);
  }
  return true;
}

bool FdLink::carrier() {
  if (!alive_ || closed_) return false;
  if (hangup_count() != hangups_at_open_) {
    lose();
    return false;
  }
  // poll reports POLLHUP, POLLERR and POLLNVAL even with no events asked for, and the zero timeout
  // keeps this from waiting.
  pollfd p{fd_, 0, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
      !(p.revents & POLLIN)) {
    lose();
    return false;
  }
  if (modem_lines_) {
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) == 0 && !(lines & TIOCM_CAR)) {
      lose();
      return false;
    }
  }
  return true;
}

bool FdLink::receive(std::string& into, std::size_t limit) {
  if (!carrier()) return false;
  char buf[4096];
  std::size_t total = 0;
  while (total < kMaxReadPerCall) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      // Bytes are read even without room for them: with limit 10 and 8 bytes already held, a read
      // of 5 keeps 2 and drops 3.
      std::size_t room = limit > into.size() ? limit - into.size() : 0;
      into.append(buf, std::min(room, static_cast<std::size_t>(n)));
      continue;
    }
    if (n == 0) {
      lose();  // end of file: the peer hung up
      return false;
    }
    if (errno == EINTR) continue;
    if (fatal_errno(errno)) {
      lose();
      return false;
    }
    break;  // nothing more for now
  }
  // The line may have dropped while it was being read; what was appended stays in `into` even when
  // this gives false.
  return carrier();
}

bool FdLink::transmit(std::string_view bytes) {
  using Clock = std::chrono::steady_clock;
  auto last_progress = Clock::now();
  while (!bytes.empty()) {
    if (!carrier()) return false;
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      // Only time without progress counts, so a slow peer that keeps taking bytes is not given up,
      // however long the whole send lasts.
      last_progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && fatal_errno(errno)) {
      lose();
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, kPollSliceMs);
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      lose();
      return false;
    }
    auto stalled =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_progress);
    if (stalled.count() >= stall_limit_ms_) {
      lose();
      return false;
    }
  }
  return true;
}

void FdLink::discard_input() {
  if (!alive_ || closed_) return;
  // tcflush empties a terminal's input queue; the receive with limit 0 then reads and drops what
  // is left, on sockets too, up to the cap per call.
  if (has_termios_) ::tcflush(fd_, TCIFLUSH);
  std::string sink;
  receive(sink, 0);
}

void FdLink::close() {
  if (closed_) return;
  // Set first, so that the destructor's call after an explicit close does nothing and cannot touch
  // a descriptor number that has been reused.
  closed_ = true;
  if (has_termios_) {
    termios back = saved_termios_;
    back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    ::tcsetattr(fd_, TCSANOW, &back);
  }
  if (saved_flags_ >= 0) ::fcntl(fd_, F_SETFL, saved_flags_);
  if (owned_) ::close(fd_);
}

dos::Result<std::unique_ptr<FdLink>> open_tty_link(const std::string& path,
                                                   const LineSettings& settings,
                                                   int stall_limit_ms) {
  // O_NOCTTY keeps the line from becoming the door's controlling terminal, and O_NONBLOCK keeps
  // open from waiting for DCD on a modem line.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return dos::Failure{"cannot open " + path + ": " + std::strerror(errno)};
  // The link owns the descriptor from here, so the failure return below closes it through the
  // destructor.
  auto link = std::make_unique<FdLink>(fd, true, stall_limit_ms);
  if (!link->make_raw(settings))
    return dos::Failure{path + " is not a terminal: " + std::strerror(errno)};
  return link;
}

dos::Result<std::unique_ptr<FdLink>> adopt_fd_link(int fd, const LineSettings& settings,
                                                   int stall_limit_ms) {
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0)
    return dos::Failure{"descriptor " + std::to_string(fd) + " is not open"};
  // A host that did not pass the line leaves the number free, and the door's
  // own files (its log) may have been given it since: a file is never a line.
  struct stat st {};
  if (::fstat(fd, &st) != 0 ||
      !(S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
    return dos::Failure{"descriptor " + std::to_string(fd) + " is a file, not a line"};
  // The caller's line stays the door's own: no program the door starts (an
  // archiver, the sysop's shell) inherits it.
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  // Not owned: the host's descriptor stays open after close().
  auto link = std::make_unique<FdLink>(fd, false, stall_limit_ms);
  if (::isatty(fd)) link->make_raw(settings);
  return link;
}

}  // namespace comm
