#pragma once
// Writing a whole buffer to a descriptor: the one loop every layer uses.

#include <string_view>

namespace dos {

// Writes all of `bytes` to `fd`, going on after a short write or an
// interrupted one, and waiting (in poll) while a non-blocking descriptor is
// full. False when a write fails (errno tells why) or writes nothing.
// Async-signal-safe: it calls only write and poll, so a signal handler may
// use it.
bool write_all(int fd, std::string_view bytes);

}  // namespace dos
