#pragma once
// The caller's side of a call played on this terminal: the door's line is
// one end of a socket pair, and the host relays between it and its own
// standard input and output until the door is done.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace bbs {

struct RelayOptions {
  int in_fd = 0;          // the caller's keys
  int out_fd = 1;         // the caller's screen
  bool translate = true;  // through comm::cp437_to_terminal (platform/comm/charset_link.h); false
                          // passes the bytes unchanged
  // Each write to the caller's screen (and of the caller's keys to the
  // door) goes out within this or is dropped (caller_line.h).
  int write_limit_ms = 30000;
};

// Relays between the caller (in_fd/out_fd) and `line` (the host's end of
// the door's line) until the door process `child` has exited and the line
// is drained. End of input, or SIGHUP, SIGTERM or SIGINT to this process,
// hangs the line up, which the door takes as a carrier loss; the relay then
// waits for the door to finish. A screen that takes nothing of the door's
// output within write_limit_ms hangs the line up the same way (said on
// standard error), and a door that takes none of the caller's keys within it
// loses them. While in_fd is a terminal it is in raw mode,
// restored before returning. Returns the child's wait status; `screen_dropped`,
// when given, says whether the caller's screen was given up.
int relay_call(int line, pid_t child, const RelayOptions& options, bool* screen_dropped = nullptr);

// Waits for `child` and gives its exit code (128 + signal when killed).
int exit_code_of(int wait_status);

}  // namespace bbs
