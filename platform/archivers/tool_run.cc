#include "platform/archivers/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/archivers/stop_signals.h"
#include "platform/dos/spawn.h"

namespace archivers {

namespace {

// Spawns argv with stdout (and stderr when `merge`) on the write end of a
// pipe; returns the pid or -1, and the read end in `read_fd`.
pid_t spawn(const std::vector<std::string>& argv, bool merge, int& read_fd) {
  read_fd = -1;
  if (argv.empty()) return -1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  dos::SpawnRequest request;
  request.argv = argv;
  request.in = dos::Redirect::to_file("/dev/null");
  request.out = dos::Redirect::to_fd(fds[1]);
  request.err = merge ? dos::Redirect::to_fd(fds[1]) : dos::Redirect::to_file("/dev/null");
  // The tool gets the stop signals that the stand-in holds back.
  request.unblock_signals = true;
  const pid_t pid = dos::spawn(request);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return -1;
  }
  read_fd = fds[0];
  return pid;
}

// The tool's exit code; -1 for one killed by a signal or not waited on.
int wait_for(pid_t pid) {
  const int status = dos::wait_for(pid);
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until `fd` has something to read (or its end). False when a stop
// signal came in first: the tool gets it too, and the wait ends.
bool wait_readable(int fd, pid_t pid) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    if (stop_signal() != 0) {  // noted before this tool started
      kill(pid, stop_signal());
      return false;
    }
    const sigset_t mask = stop_wait_mask();
    const int r = ppoll(&p, 1, nullptr, &mask);
    if (r >= 0 || errno != EINTR) return true;  // the read says what it is
  }
}

// posix_spawnp reports a missing program as exit status 127 of the child.
constexpr int kNotFound = 127;

}  // namespace

ToolResult run_tool(const std::vector<std::string>& argv, std::size_t limit) {
  ToolResult result;
  int fd = -1;
  const pid_t pid = spawn(argv, true, fd);
  if (pid < 0) return result;
  char buffer[8192];
  for (;;) {
    if (!wait_readable(fd, pid)) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t room = limit > result.output.size() ? limit - result.output.size() : 0;
    result.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  result.status = wait_for(pid);
  result.started = result.status != kNotFound;
  return result;
}

int run_tool_streaming(const std::vector<std::string>& argv,
                       const std::function<bool(const char*, std::size_t)>& sink, bool& started) {
  started = false;
  int fd = -1;
  const pid_t pid = spawn(argv, false, fd);
  if (pid < 0) return -1;
  char buffer[65536];
  bool stopped = false;
  for (;;) {
    if (!wait_readable(fd, pid)) {
      stopped = true;
      break;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!sink(buffer, static_cast<std::size_t>(n))) {
      kill(pid, SIGKILL);
      stopped = true;
      break;
    }
  }
  ::close(fd);
  const int status = wait_for(pid);
  started = status != kNotFound;
  return stopped ? -1 : status;
}

}  // namespace archivers
