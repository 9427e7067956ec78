#pragma once
// The error trap at work: runs each numbered step and, when one fails,
// decides by the trap table where the call goes on.

#include <functional>

#include "door/call/error_trap.h"

namespace door {

class TrapGuard : public StepGuard {
 public:
  // The trap's carrier-loss resume point: the terminal's carrier-loss
  // handler (which ends the call), hooked once the terminal exists.
  void on_carrier_lost(std::function<void()> carrier_lost) {
    carrier_lost_ = std::move(carrier_lost);
  }
  // Tells whether the line has been hung up by a signal (SIGHUP, SIGTERM,
  // SIGINT) that the terminal has not seen yet. A signal sent to the door's
  // whole process group also kills the archiver it is running, so the step
  // fails because of the hang-up: such a failure, once the line is open and
  // before the call's end, ends the call as the carrier loss it is, not by
  // the trap's table.
  void watch_hang_up(std::function<bool()> hung_up) { hung_up_ = std::move(hung_up); }

  // A dos::DosError carries its DOS error number, any other std::exception
  // counts as kInternalError; the call end (CallEnd), the log-and-exit and a
  // start-up failure pass through untouched. By the trap's decision the step
  // is skipped (false: the work directory's own resume point is its
  // creation, which the start-up runs as step 18), or LogAndExit is thrown
  // with the error and step numbers. A resume point that belongs to other
  // work than the door's own steps (a damaged member) ends the call by the
  // log-and-exit when a numbered step fails there.
  bool run(Step step, const std::function<void()>& work) override;

 private:
  std::function<void()> carrier_lost_;
  std::function<bool()> hung_up_;
};

}  // namespace door
