#include "platform/dos/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace dos {
namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// A descriptor wins over a path when both are set; with neither, no action is added and the child
// inherits the target.
void add_redirect(posix_spawn_file_actions_t& actions, const Redirect& r, int target) {
  if (r.fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, r.fd, target);
  } else if (!r.path.empty()) {
    const int flags = target == STDIN_FILENO ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, target, r.path.c_str(), flags, 0644);
  }
}

}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& settings,
                                          std::initializer_list<std::string_view> drop_prefixes) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    bool keep = true;
    for (std::string_view prefix : drop_prefixes) keep = keep && !entry.starts_with(prefix);
    // Whole names are compared, so a setting for PATH leaves PATHEXT alone. The settings
    // themselves are not held against the drop prefixes.
    for (const std::string& s : settings) keep = keep && name_of(entry) != name_of(s);
    if (keep) env.emplace_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

std::vector<char*> c_pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  out.reserve(words.size() + 1);
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

pid_t spawn(const SpawnRequest& request) {
  if (request.argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!request.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.dir.c_str());
  if (request.new_session && !request.controlling_terminal.empty()) {
    // Opened without O_NOCTTY by a session leader that has no terminal yet:
    // the device becomes its controlling terminal if no session has it. Not
    // blocking, so that a line without carrier cannot hold the start up;
    // `in` replaces it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, request.controlling_terminal.c_str(),
                                     O_RDWR | O_NONBLOCK, 0);
  }
  add_redirect(actions, request.in, STDIN_FILENO);
  add_redirect(actions, request.out, STDOUT_FILENO);
  add_redirect(actions, request.err, STDERR_FILENO);
  add_redirect(actions, request.extra, 3);
  // Done in the child with every signal blocked, so that no SIGTTOU stops it
  // when this process is not in the foreground.
  if (!request.new_session && request.foreground_of >= 0)
    posix_spawn_file_actions_addtcsetpgrp_np(&actions, request.foreground_of);
  if (request.close_others) {
    const bool has_extra = request.extra.fd >= 0 || !request.extra.path.empty();
    posix_spawn_file_actions_addclosefrom_np(&actions, has_extra ? 4 : 3);
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = 0;
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  if (request.unblock_signals) {
    posix_spawnattr_setsigmask(&attr, &empty);
    flags |= POSIX_SPAWN_SETSIGMASK;
  }
  if (request.default_signals) {
    for (int sig :
         {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ})
      sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    flags |= POSIX_SPAWN_SETSIGDEF;
  }
  if (request.new_session) {
    flags |= POSIX_SPAWN_SETSID;
  } else if (request.foreground_of >= 0) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  std::vector<std::string> argv = request.argv;
  std::vector<std::string> env = request.env.value_or(std::vector<std::string>{});
  std::vector<char*> argv_p = c_pointers(argv);
  std::vector<char*> env_p = c_pointers(env);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv_p[0], &actions, &attr, argv_p.data(),
                              request.env ? env_p.data() : environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

int wait_for_unless(pid_t pid, int wake_fd, int interval_ms, const std::function<bool()>& stop,
                    bool until_stopped) {
  if (!stop && !until_stopped) return wait_for(pid);
  // A descriptor that becomes readable when the child exits, so that a
  // short run is never held up by the interval; without one (an old
  // kernel) the child is looked at once per interval.
  const int exit_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  int result = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG | (until_stopped ? WUNTRACED : 0));
    if (done == pid) {
      result = status;
      break;
    }
    if (done < 0 && errno != EINTR) {
      result = -1;
      break;
    }
    if (stop && stop()) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result = kStoppedStatus;
      break;
    }
    pollfd fds[2] = {{exit_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    ::poll(fds, 2, interval_ms);  // negative descriptors are skipped
  }
  if (exit_fd >= 0) ::close(exit_fd);
  return result;
}

std::vector<pid_t> descendants_of(pid_t pid) {
  std::vector<pid_t> found = {pid};
  // The list grows while it is walked, hence an index and not iterators. If 10 has children 11 and
  // 12, and 12 has 13, it becomes 10, 11, 12, 13, and the starting id is removed at the end.
  for (std::size_t at = 0; at < found.size(); ++at) {
    // Each thread's children; a process's main thread is the one that
    // forks, as here, but any thread may.
    const std::string tasks = "/proc/" + std::to_string(found[at]) + "/task";
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
      std::ifstream children(task.path() / "children");
      for (pid_t child; children >> child;) found.push_back(child);
    }
  }
  found.erase(found.begin());
  return found;
}

void hang_up_descendants(pid_t pid, int grace_ms) {
  // Each process held by a descriptor of its own, so that no signal can
  // reach another process that got the id of one that has ended meanwhile.
  std::vector<int> held;
  for (pid_t p : descendants_of(pid)) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, p, 0));
    if (fd >= 0) held.push_back(fd);
  }
  const auto signal_all = [&](int sig) {
    for (int fd : held) ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0);
  };
  signal_all(SIGHUP);
  // A stopped process acts on the pending SIGHUP only once it is continued.
  signal_all(SIGCONT);
  // A process descriptor turns readable once the process has ended.
  std::vector<pollfd> watch;
  for (int fd : held) watch.push_back({fd, POLLIN, 0});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  for (;;) {
    bool all_gone = true;
    for (pollfd& w : watch) {
      if (w.fd < 0) continue;
      pollfd one = {w.fd, POLLIN, 0};
      if (::poll(&one, 1, 0) > 0) {
        // Poll skips it from now on; left in, an ended process would stay readable and make every
        // wait return at once. The descriptor itself is still in held and is closed below.
        w.fd = -1;
      } else {
        all_gone = false;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A grace of 0 still gets one pass, then goes straight to SIGKILL.
    if (all_gone || left.count() <= 0) break;
    ::poll(watch.data(), watch.size(), static_cast<int>(std::min<long long>(left.count(), 20)));
  }
  signal_all(SIGKILL);
  for (int fd : held) ::close(fd);
}

int exit_code(int wait_status) {
  // Must precede the macros: -2 taken as a wait status would look like death by signal 126 and
  // give 254.
  if (wait_status == kStoppedStatus) return kStoppedStatus;
  if (wait_status == -1) return -1;
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace dos
