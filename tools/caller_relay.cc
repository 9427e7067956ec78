#include "tools/caller_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/comm/charset_link.h"
#include "platform/dos/write_all.h"
#include "tools/caller_line.h"

namespace bbs {
namespace {

volatile sig_atomic_t g_hang_up = 0;  // set from signal handlers only

// Only sets the flag, which is allowed in a signal handler; the loop does the actual hang-up.
void on_signal(int) { g_hang_up = 1; }

// Raw mode on the caller's terminal for the relay's life.
class RawInput {
 public:
  explicit RawInput(int fd) : fd_(fd) {
    // A pipe or socket has no terminal mode, so active_ stays false and the destructor changes
    // nothing.
    if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
    termios raw = saved_;
    cfmakeraw(&raw);
    if (tcsetattr(fd, TCSANOW, &raw) == 0) active_ = true;
  }
  ~RawInput() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  // A copy would restore the terminal a second time, perhaps while the relay still needs raw mode.
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// A descriptor of its own for what `fd` is open on (a terminal, a pipe),
// non-blocking; `fd` itself when it cannot be had (a socket).
int private_non_blocking(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  return own >= 0 ? own : fd;
}

}  // namespace

// Follows the shell's convention: exit(3) gives 3, and death by SIGKILL (9) gives 137.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

int relay_call(int line, pid_t child, const RelayOptions& options, bool* screen_dropped) {
  g_hang_up = 0;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  struct sigaction old_hup {
  }, old_term{}, old_int{}, old_pipe{};
  sigaction(SIGHUP, &sa, &old_hup);
  sigaction(SIGTERM, &sa, &old_term);
  sigaction(SIGINT, &sa, &old_int);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);

  // The screen through a descriptor of the relay's own, non-blocking: the
  // door's and the terminal's other users keep theirs as they are.
  const int screen = private_non_blocking(options.out_fd);
  int status = 0;
  bool dropped = false;
  {
    RawInput raw(options.in_fd);
    bool input_open = true;
    bool line_open = true;
    bool child_done = false;
    bool screen_open = true;  // false once the caller's screen has been given up
    char buf[4096];
    while (!(child_done && !line_open)) {
      if (g_hang_up && line >= 0 && input_open) {
        shutdown(line, SHUT_RDWR);
        input_open = false;
      }
      pollfd fds[2];
      int n = 0;
      int in_slot = -1, line_slot = -1;
      if (input_open) fds[in_slot = n++] = {options.in_fd, POLLIN, 0};
      if (line_open) fds[line_slot = n++] = {line, POLLIN, 0};
      const int ready = poll(fds, static_cast<nfds_t>(n), 100);
      if (ready > 0 && in_slot >= 0 && fds[in_slot].revents) {
        const ssize_t got = read(options.in_fd, buf, sizeof buf);
        if (got > 0) {
          // Keys the door does not take in time are dropped, as its own
          // receive buffer drops what it cannot hold.
          dos::write_within(line, std::string_view(buf, static_cast<std::size_t>(got)),
                            options.write_limit_ms);
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
          // The caller hung up: so does the line.
          shutdown(line, SHUT_RDWR);
          input_open = false;
        }
      }
      if (ready > 0 && line_slot >= 0 && fds[line_slot].revents) {
        const ssize_t got = read(line, buf, sizeof buf);
        if (got > 0 && screen_open) {
          const std::string_view bytes(buf, static_cast<std::size_t>(got));
          const CallerWrite shown = write_to_caller(
              screen, options.translate ? comm::cp437_to_terminal(bytes) : std::string(bytes),
              options.write_limit_ms);
          screen_open = shown == CallerWrite::sent;
          if (!screen_open && input_open) {
            // A caller's screen that takes nothing more: the line is dropped.
            dropped = shown == CallerWrite::dropped;
            if (dropped) {
              const std::string why =
                  "bbshost: line dropped: " + dropped_text(options.write_limit_ms) + "\r\n";
              dos::write_within(2, why, 1000);  // often the same terminal: not waited for long
            }
            shutdown(line, SHUT_RDWR);
            input_open = false;
          }
        } else if (got > 0) {
          // The door's last words after the screen was given up: drained unseen.
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
          line_open = false;
        }
      }
      if (!child_done) {
        const pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child || (r < 0 && errno == ECHILD)) {
          child_done = true;
          if (!input_open) line_open = false;
        }
      }
      // Once the door is gone nothing more will come once the line is drained.
      if (child_done && line_open && (ready == 0)) line_open = false;
    }
  }

  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  if (screen != options.out_fd) close(screen);
  if (screen_dropped) *screen_dropped = dropped;
  return status;
}

}  // namespace bbs
