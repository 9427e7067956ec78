#include "door/call/trap_guard.h"

namespace door {

bool TrapGuard::run(Step step, const std::function<void()>& work) {
  int number = 0;
  try {
    work();
    return true;
  } catch (const dos::DosError& e) {
    number = e.number();
  } catch (const std::exception&) {
    number = kInternalError;
  }
  // Only while the call runs: before the line is open there is no call to
  // end yet, and the steps of the end itself all run whatever happens.
  const bool call_running = step > Step::open_port && !is_end_step(step);
  if (call_running && hung_up_ && hung_up_() && carrier_lost_) carrier_lost_();
  switch (error_trap(step_place(step), number)) {
    case TrapAction::next_step:
    case TrapAction::finish_clean_up:
    case TrapAction::create_work_dir:  // the start-up creates it (step 18)
      return false;
    case TrapAction::damaged_member:
    case TrapAction::log_and_exit:
      break;
  }
  throw LogAndExit{number, step_number(step)};
}

}  // namespace door
