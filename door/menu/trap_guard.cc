#include "door/menu/trap_guard.h"

#include "door/terminal/terminal.h"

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
  const bool call_running = step > Step::open_port && step < Step::exit_send;
  if (call_running && hung_up_ && hung_up_() && term_) term_->carrier_lost();
  switch (error_trap(step_row(step).place, number)) {
    case TrapAction::next_step:
    case TrapAction::finish_clean_up:
    case TrapAction::create_work_dir:  // the step creates it itself
      return false;
    case TrapAction::carrier_lost:
      if (term_) term_->carrier_lost();
      break;
    case TrapAction::after_read_loop:
    case TrapAction::damaged_member:
    case TrapAction::log_and_exit:
      break;
  }
  throw LogAndExit{number, step_number(step)};
}

}  // namespace door
