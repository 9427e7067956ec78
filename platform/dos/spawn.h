#pragma once
// Starting a host program: the one place the door, the stand-ins, the host
// tools, the tests and the benchmarks build an environment, an argument
// vector and a posix_spawn. Programs that must be forked (a process group
// of their own, a pseudo-terminal) still take their environment and their
// vectors from here.

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Where one of a child's standard descriptors goes: left as this process
// has it, onto a descriptor of this process (which stays open here), or
// onto a file opened for it (standard input reads it; the others create or
// empty it and write).
struct Redirect {
  int fd = -1;
  std::string path;

  static Redirect inherit() { return {}; }
  static Redirect to_fd(int fd) { return {fd, {}}; }
  static Redirect to_file(std::string path) { return {-1, std::move(path)}; }
};

struct SpawnRequest {
  // argv[0] is the program: a host path, or a name looked up along PATH.
  std::vector<std::string> argv;
  // The child's whole environment; nothing keeps this process's.
  std::optional<std::vector<std::string>> env;
  std::string dir;  // "" keeps the current directory
  Redirect in, out, err;
  // The child's descriptor 3 (a stand-in hands its tool a copy in memory).
  Redirect extra;
  // The child starts with no signal blocked (a stand-in blocks the stop
  // signals for itself).
  bool unblock_signals = false;
  // The child starts with SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM,
  // SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU and SIGXFSZ at their defaults,
  // whatever this process ignores.
  bool default_signals = false;
  // Every descriptor above 2 (above 3 with `extra`) is closed in the child,
  // close-on-exec or not (the sysop's shell gets nothing of the door's but
  // its terminal).
  bool close_others = false;
  // The child leads a session of its own (setsid), so that no terminal of
  // this process's session is its controlling terminal.
  bool new_session = false;
  // With `new_session`, not "": the terminal device at this path becomes the
  // child's controlling terminal (and its process group that terminal's
  // foreground) when no session has it; one that another session has is
  // never taken, and the child then has none. For that the device is opened
  // once on the child's standard input, which `in` then replaces.
  std::string controlling_terminal;
  // Without `new_session`, when not -1: the child gets a process group of its own, made the
  // foreground of the terminal on this descriptor (this process's
  // controlling terminal) before the program starts.
  int foreground_of = -1;
};

// Starts the program and does not wait for it: the child's id, or -1 when
// it could not be started.
pid_t spawn(const SpawnRequest& request);

// Waits for the child, going on after interruptions: its wait status, or -1
// when there is no such child.
int wait_for(pid_t pid);
// Waits for the child as wait_for does, but also wakes when `wake_fd` (when
// not -1) becomes readable, when a signal interrupts the wait, and at least
// every `interval_ms`, and asks `stop` each time: once it says so, the child
// is killed (SIGKILL, by its id: this process started it) and reaped, and
// the result is kStoppedStatus. `stop` must not throw. With
// `until_stopped`, a child that a signal stops ends the wait too: its wait
// status (WIFSTOPPED) is the result, and it is left as it is, unreaped.
inline constexpr int kStoppedStatus = -2;
int wait_for_unless(pid_t pid, int wake_fd, int interval_ms, const std::function<bool()>& stop,
                    bool until_stopped = false);
// The processes below `pid` (its children, theirs, and so on), read from
// /proc: parents before their children. Empty when there are none or /proc
// cannot tell.
std::vector<pid_t> descendants_of(pid_t pid);

// Ends the processes below `pid` the way a terminal's hang-up would:
// SIGHUP (and SIGCONT, for one that is stopped) to each by its id, then
// SIGKILL to any still there after `grace_ms`. `pid` itself is left to its
// parent, which may then kill and reap it.
void hang_up_descendants(pid_t pid, int grace_ms);

// A wait status as a shell gives it: the exit code, 128 + the signal for a
// program killed by one, -1 for a status of -1, kStoppedStatus for a child
// that wait_for_unless stopped.
int exit_code(int wait_status);

// This process's environment with `settings` ("NAME=VALUE") put over it:
// an entry of the same name is replaced, and entries whose name starts with
// one of `drop_prefixes` are left out.
std::vector<std::string> environment_with(
    const std::vector<std::string>& settings,
    std::initializer_list<std::string_view> drop_prefixes = {});

// The pointers an exec or spawn call takes: each word's, then a null one.
// `words` must outlive the result and stay unchanged.
std::vector<char*> c_pointers(std::vector<std::string>& words);

}  // namespace dos
