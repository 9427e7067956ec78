/*
 * Formats the log entry for a lost local screen and writes it if a log is open.
 */
#include "door/sysop/local_screen_lost.h"

#include "platform/dos/clock.h"
#include "platform/dos/time_limit.h"

namespace door {

std::string local_screen_lost_line(const std::string& time_text, int limit_ms) {
  return "      Local screen given up at " + time_text +
         ": the sysop's terminal took nothing for " + dos::seconds_text(limit_ms);
}

void log_local_screen_lost(Call& call, int limit_ms) {
  if (!call.log.is_open()) return;
  // Only DosError is swallowed; any other exception still leaves this function.
  try {
    call.log.line(local_screen_lost_line(call.clock.time_text(), limit_ms));
  } catch (const dos::DosError&) {
  }
}

}  // namespace door
