#pragma once
// Benchmarks: the programs they start and read, each a whole process as a
// board runs it.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline void must(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// Runs `args` with its standard output on a pipe (its error output too when
// `with_errors`); gives the pid and the pipe's read end.
inline pid_t start(const std::vector<std::string>& args, int* out, bool with_errors = false) {
  int pipe_fds[2];
  must(::pipe2(pipe_fds, O_CLOEXEC) == 0, "pipe");
  const pid_t pid = ::fork();
  must(pid >= 0, "fork");
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    if (with_errors) ::dup2(pipe_fds[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  *out = pipe_fds[0];
  return pid;
}

// Reads `fd` until `text` has come (true), the other side closes, or
// `timeout_ms` passes; what came is appended to `got`.
inline bool read_until(int fd, const std::string& text, int timeout_ms, std::string& got) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[4096];
  while (got.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace bench
