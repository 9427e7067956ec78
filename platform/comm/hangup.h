#pragma once
// Process-wide signal set-up for the caller's line: SIGPIPE is ignored (a
// write to a closed socket fails with EPIPE instead of killing the door), and
// SIGHUP, which the kernel sends when the line that is the controlling
// terminal hangs up, counts as carrier loss.
//
// A signal handler can only reach process-wide state, so the SIGHUP count is
// the one global of the serial kit.

#include <cstdint>

namespace comm {

// Installs both dispositions; harmless when repeated.
void watch_hangup();
// How many SIGHUPs have arrived since the process started. A line notes the
// count when it opens and takes any increase as its carrier dropping.
std::uint64_t hangup_count();

}  // namespace comm
