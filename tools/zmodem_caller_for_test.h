#pragma once
// Test support: the caller's end of a line as a terminal program with a
// ZMODEM download would be. What the host sends is decoded (telnet commands
// out, IAC IAC as 255, on a telnet line) into screen(); keys go out with 255
// doubled. receive() runs lrzsz's `rz` on a socket pair of its own and
// relays between it and the line, as the terminal's download does.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/comm/telnet.h"
#include "platform/dos/spawn.h"
#include "platform/dos/write_all.h"

namespace bbs::testing {

class ZmodemCaller {
 public:
  ZmodemCaller(int fd, bool telnet) : fd_(fd), telnet_(telnet), decoder_(true) {}

  const std::string& screen() const { return screen_; }
  bool gone() const { return gone_; }

  // Reads what comes within `timeout_ms` into screen(); false once the line
  // is gone.
  bool read_some(int timeout_ms) {
    if (gone_) return false;
    pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return true;
    char buf[16 * 1024];
    const ssize_t got = ::read(fd_, buf, sizeof buf);
    if (got <= 0) {
      gone_ = true;
      return false;
    }
    take(std::string_view(buf, static_cast<std::size_t>(got)));
    return true;
  }

  // Reads until screen() holds `text` after `from`, the time-out, or the
  // end of the line.
  bool wait_for(std::string_view text, int timeout_ms = 20000, std::size_t from = 0) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (screen_.find(text, from) == std::string::npos) {
      const int left = ms_until(end);
      if (left <= 0 || !read_some(left)) return screen_.find(text, from) != std::string::npos;
    }
    return true;
  }

  // Reads until the host closes the line (true) or the time-out.
  bool wait_closed(int timeout_ms = 20000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!gone_ && ms_until(end) > 0) read_some(ms_until(end));
    return gone_;
  }

  void send(std::string_view keys) {
    dos::write_within(fd_, telnet_ ? comm::telnet_escape(keys) : std::string(keys), 10000);
  }

  // Runs `rz` in `dir` and relays until it exits, the bytes of screen()
  // from `from` given to it first; at most `timeout_ms` (then it is
  // killed). Its exit code, -2 when killed for taking too long. What the
  // host sends meanwhile also goes on screen().
  int receive(const std::string& dir, std::size_t from, int timeout_ms = 60000) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    dos::SpawnRequest r;
    r.argv = {"rz", "-q", "-b", "-y"};
    r.dir = dir;
    r.in = dos::Redirect::to_fd(pair[1]);
    r.out = dos::Redirect::to_fd(pair[1]);
    r.err = dos::Redirect::to_file("/dev/null");
    r.default_signals = true;
    const pid_t rz = dos::spawn(r);
    ::close(pair[1]);
    if (rz < 0) {
      ::close(pair[0]);
      return -1;
    }
    to_rz_ = pair[0];
    if (from < screen_.size())
      dos::write_within(to_rz_, std::string_view(screen_).substr(from), 10000);
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    bool rz_open = true;
    while (rz_open && ms_until(end) > 0) {
      pollfd p[2] = {{gone_ ? -1 : fd_, POLLIN, 0}, {to_rz_, POLLIN, 0}};
      if (::poll(p, 2, ms_until(end)) <= 0) continue;
      if (p[0].revents) read_some(0);
      if (p[1].revents) {
        char buf[16 * 1024];
        const ssize_t got = ::read(to_rz_, buf, sizeof buf);
        if (got <= 0) {
          rz_open = false;
        } else {
          send(std::string_view(buf, static_cast<std::size_t>(got)));
        }
      }
    }
    ::close(to_rz_);
    to_rz_ = -1;
    if (rz_open) ::kill(rz, SIGKILL);
    const int status = dos::wait_for(rz);
    return rz_open ? -2 : dos::exit_code(status);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static int ms_until(Clock::time_point end) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
  }

  void take(std::string_view bytes) {
    std::string data, replies;
    if (telnet_) {
      decoder_.decode(bytes, data, replies);
      if (!replies.empty()) dos::write_within(fd_, replies, 10000);
    } else {
      data.assign(bytes);
    }
    screen_ += data;
    if (to_rz_ >= 0) dos::write_within(to_rz_, data, 10000);
  }

  int fd_;
  bool telnet_;
  comm::TelnetDecoder decoder_;
  std::string screen_;
  bool gone_ = false;
  int to_rz_ = -1;  // rz's end while receive() runs
};

}  // namespace bbs::testing
