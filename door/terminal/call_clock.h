#pragma once
// The call's clock: the time limit (the call record's time_end), the idle
// limit, and how far output may run past the time limit. It decides; the
// Terminal ends the call (its two line ends, then end_call) when it says so.

#include <optional>

#include "door/call/call_record.h"
#include "door/call/exit_reasons.h"
#include "platform/dos/clock.h"

namespace door {

inline constexpr double kIdleLimit = 240;  // seconds without a key; the message says 5 minutes
// Line ends of output past time_end at most: the screen under way when the
// limit passed (the front with its prompt is 25 lines), and not a page more.
inline constexpr int kLinesPastTimeEnd = 48;

class CallClock {
 public:
  CallClock(dos::Clock& clock, const CallRecord& call) : clock_(clock), call_(call) {}

  // The idle limit starts again from now (every key wait, the sysop's chat
  // and shell as they end).
  void restart_idle() { idle_deadline_ = clock_.seconds() + kIdleLimit; }
  double idle_deadline() const { return idle_deadline_; }
  // time_expired when the clock is past time_end, else idle when it is past
  // the idle deadline; equality is neither.
  std::optional<ExitReason> limit_passed() const;
  bool past_time_end() const { return clock_.seconds() > call_.time_end; }
  // floor((time_end - clock) / 60).
  int minutes_left() const;

  // While on, output_over_limit is asked before every print (see
  // Terminal::check_time_on_output).
  void check_on_output(bool on) { output_checks_ = on; }
  // Whether output, `line_ends` line ends into the call, has gone
  // kLinesPastTimeEnd line ends past the time limit; a limit the sysop
  // moved back starts the count again. Turns the checks off when it says
  // yes, so the call's end goes out.
  bool output_over_limit(int line_ends);

 private:
  dos::Clock& clock_;
  const CallRecord& call_;
  double idle_deadline_ = 0;
  bool output_checks_ = false;
  std::optional<int> line_ends_at_limit_;  // line ends when time_end was seen passed
};

}  // namespace door
