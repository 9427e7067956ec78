#pragma once
// Writing a whole buffer to a descriptor: the one loop every layer uses, and
// its bounded form for a peer that may stop reading.

#include <string_view>

namespace dos {

// Writes all of `bytes` to `fd`, going on after a short write or an
// interrupted one, and waiting (in poll) while a non-blocking descriptor is
// full. False when a write fails (errno tells why) or writes nothing.
// Async-signal-safe: it calls only write and poll, so a signal handler may
// use it. It waits as long as the reader takes: for files and pipes of our
// own; a terminal or a line whose reader may stop needs write_within.
bool write_all(int fd, std::string_view bytes);

enum class Written {
  all,        // every byte went out
  timed_out,  // the reader took no more within the time limit
  failed,     // a write failed (errno tells why): the reader is gone
};

// Writes `bytes` to `fd` within `timeout_ms` in all (0 or less: only what
// the descriptor takes at once), whether `fd` blocks or not: it waits in
// poll, never in write. A socket is sent to without waiting (MSG_DONTWAIT,
// and MSG_NOSIGNAL: a gone peer fails the write, no SIGPIPE); another
// blocking descriptor is made non-blocking for the call and put back after
// it (its open file's flags are shared: give a private one where others
// write to it meanwhile). `sent`, when given, gets how many bytes went out.
// Async-signal-safe (send, write, poll, fcntl and clock_gettime only).
Written write_within(int fd, std::string_view bytes, int timeout_ms, std::size_t* sent = nullptr);

}  // namespace dos
