/*
 * Checks the clock against two absolute deadlines and counts output once time_end has passed.
 */
#include "door/terminal/call_clock.h"

#include <cmath>

namespace door {

std::optional<ExitReason> CallClock::limit_passed() const {
  const double now = clock_.seconds();
  if (now > call_.time_end) return ExitReason::time_expired;
  if (now > idle_deadline_) return ExitReason::idle;
  return std::nullopt;
}

int CallClock::minutes_left() const {
  // floor makes one second over -1, not 0.
  return static_cast<int>(std::floor((call_.time_end - clock_.seconds()) / 60.0));
}

bool CallClock::output_over_limit(int line_ends) {
  if (!output_checks_) return false;
  if (!past_time_end()) {
    line_ends_at_limit_.reset();  // the sysop gave time back: a new limit
    return false;
  }
  // First seen late at 100 line ends, it returns false through 147 and true at 148.
  if (!line_ends_at_limit_) line_ends_at_limit_ = line_ends;
  if (line_ends - *line_ends_at_limit_ < kLinesPastTimeEnd) return false;
  output_checks_ = false;
  return true;
}

}  // namespace door
