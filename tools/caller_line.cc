/*
 * Reads the line's time limit and turns the outcome of a bounded write into what the host acts on,
 * hanging up only on a caller who ran out of time.
 */
#include "tools/caller_line.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/dos/time_limit.h"
#include "platform/dos/write_all.h"

namespace bbs {

int caller_time_limit_ms(std::string_view program) {
  std::string warning;
  const int ms = dos::time_limit_setting(dos::kLineTimeoutSetting, dos::kLineTimeoutMs, &warning);
  if (!warning.empty()) {
    const std::string line = std::string(program) + ": " + warning + "\n";
    (void)dos::write_all(2, line);
  }
  return ms;
}

CallerWrite write_to_caller(int fd, std::string_view bytes, int limit_ms) {
  switch (dos::write_within(fd, bytes, limit_ms)) {
    case dos::Written::all:
      return CallerWrite::sent;
    case dos::Written::failed:
      return CallerWrite::gone;
    case dos::Written::timed_out:
      // Only a timeout reaches the shutdown below, which ends the connection but leaves `fd` open,
      // so closing it remains the caller's job.
      break;
  }
  ::shutdown(fd, SHUT_RDWR);
  return CallerWrite::dropped;
}

std::string dropped_text(int limit_ms) {
  return "the caller did not read within " + dos::seconds_text(limit_ms);
}

}  // namespace bbs
