#include "platform/archivers/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/archivers/stop_signals.h"
#include "platform/dos/spawn.h"

namespace archivers {

namespace {

// Spawns argv with standard output on `out_fd` and standard error on
// `err_fd` (-1: /dev/null). A `size_limit` lowers the file-size limit that
// the tool starts with (the stand-in's own is put back at once); the tool
// inherits the stand-in's ignored SIGXFSZ, so a write past it fails instead
// of killing the tool. Returns the pid or -1.
// Settings a tool runs with over the stand-in's environment. unzip's
// messages are the same in every locale and it prints no times when it tests
// or extracts to its output, so it runs in the C locale and UTC and spares
// the loading of both at each start. (zip stores local times and keeps the
// environment.)
struct ToolSettings {
  std::string_view tool;
  std::string_view settings[2];
};
constexpr ToolSettings kToolSettings[] = {
    {"unzip", {"LC_ALL=C", "TZ=UTC0"}},
};

pid_t spawn(const std::vector<std::string>& argv, int out_fd, int err_fd, std::uint64_t size_limit,
            int pass_fd) {
  dos::SpawnRequest request;
  request.argv = argv;
  for (const ToolSettings& t : kToolSettings) {
    if (argv.empty() || argv[0] != t.tool) continue;
    request.env = dos::environment_with(
        std::vector<std::string>(std::begin(t.settings), std::end(t.settings)));
  }
  request.in = dos::Redirect::to_file("/dev/null");
  request.out = dos::Redirect::to_fd(out_fd);
  request.err = err_fd >= 0 ? dos::Redirect::to_fd(err_fd) : dos::Redirect::to_file("/dev/null");
  if (pass_fd >= 0) request.extra = dos::Redirect::to_fd(pass_fd);
  // The tool gets the stop signals that the stand-in holds back.
  request.unblock_signals = true;
  rlimit own{};
  const bool limited = size_limit != 0 && getrlimit(RLIMIT_FSIZE, &own) == 0;
  if (limited) {
    rlimit tool = own;
    tool.rlim_cur = std::min<rlim_t>(own.rlim_max, std::min<rlim_t>(own.rlim_cur, size_limit));
    setrlimit(RLIMIT_FSIZE, &tool);
  }
  const pid_t pid = dos::spawn(request);
  if (limited) setrlimit(RLIMIT_FSIZE, &own);
  return pid;
}

// The tool's exit code; -1 for one killed by a signal or not waited on.
int reap(pid_t pid) {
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

// Waits for the tool's end, a stop signal passing it on. Its process
// descriptor becomes readable when it ends, so the same wait lets the
// stop signals in.
int wait_exit(pid_t pid) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    bool passed_on = false;
    for (;;) {
      if (stop_signal() != 0 && !passed_on) {
        kill(pid, stop_signal());
        passed_on = true;
      }
      pollfd p{pidfd, POLLIN, 0};
      const sigset_t mask = stop_wait_mask();
      const int r = ppoll(&p, 1, nullptr, &mask);
      if (r > 0 || (r < 0 && errno != EINTR)) break;
    }
    ::close(pidfd);
  }
  return reap(pid);
}

constexpr std::size_t kSmallRead = 64u << 10;

// Half a millisecond in which a stop signal may come in (it is seen by the
// next wait). A tool makes far less than the pipe holds in that time. The
// pause ends at once when the tool closes the pipe (it has ended): with no
// event asked for, only the hang-up wakes it, not the tool's writes.
void pause_briefly(int fd) {
  const timespec pause{0, 500'000};
  const sigset_t mask = stop_wait_mask();
  pollfd p{fd, 0, 0};
  ppoll(&p, 1, &pause, &mask);
}

// posix_spawnp reports a missing program as exit status 127 of the child.
constexpr int kNotFound = 127;

}  // namespace

ToolResult run_tool(const std::vector<std::string>& argv, std::size_t limit, int pass_fd) {
  ToolResult result;
  const int fd = memfd_create("arks-tool-output", MFD_CLOEXEC);
  if (fd < 0) return result;
  const pid_t pid = spawn(argv, fd, fd, 0, pass_fd);
  if (pid >= 0) {
    result.status = wait_exit(pid);
    result.started = result.status != kNotFound;
    const off_t size = lseek(fd, 0, SEEK_END);
    result.output.resize(
        std::min<std::size_t>(limit, size > 0 ? static_cast<std::size_t>(size) : 0));
    std::size_t done = 0;
    while (done < result.output.size()) {
      const ssize_t n = pread(fd, result.output.data() + done, result.output.size() - done,
                              static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    result.output.resize(done);
  }
  ::close(fd);
  return result;
}

int run_tool_into(const std::vector<std::string>& argv, int out_fd, std::uint64_t size_limit,
                  bool& started, int pass_fd) {
  started = false;
  const pid_t pid = spawn(argv, out_fd, -1, size_limit, pass_fd);
  if (pid < 0) return -1;
  const int status = wait_exit(pid);
  started = status != kNotFound;
  return stop_signal() != 0 ? -1 : status;
}

int run_tool_streaming(const std::vector<std::string>& argv,
                       const std::function<bool(const char*, std::size_t)>& sink, bool& started,
                       int pass_fd) {
  started = false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  // A wide pipe: the tool writes on while the stand-in reads, with fewer
  // turns between them.
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  const pid_t pid = spawn(argv, fds[1], -1, 0, pass_fd);
  ::close(fds[1]);
  const int fd = fds[0];
  if (pid < 0) {
    ::close(fd);
    return -1;
  }
  // Left as it comes (not zeroed): only what the reads fill is touched.
  constexpr std::size_t kBuffer = 256u << 10;
  const std::unique_ptr<char[]> buffer(new char[kBuffer]);
  bool stopped = false;
  for (;;) {
    if (!wait_readable(fd, pid)) {
      stopped = true;
      break;
    }
    const ssize_t n = ::read(fd, buffer.get(), kBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // A tool that writes a little at a time (unzip writes each member on
    // its own) would wake the stand-in for every piece: after a small read
    // it lets the pipe fill a while first, the tool writing on meanwhile.
    if (static_cast<std::size_t>(n) < kSmallRead) pause_briefly(fd);
    if (!sink(buffer.get(), static_cast<std::size_t>(n))) {
      kill(pid, SIGKILL);
      stopped = true;
      break;
    }
  }
  ::close(fd);
  const int status = reap(pid);
  started = status != kNotFound;
  return stopped ? -1 : status;
}

}  // namespace archivers
