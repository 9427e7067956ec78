#pragma once
// The door's programs run under watch. An archiver that hangs, or takes
// longer than the caller stays, must not hold the node: while a program
// started during the call runs, the door still notices the caller hanging
// up, a hang-up or stop signal to the door, and the end of the caller's
// time (for a program started before it ran out). On any of them the
// program is killed by its id (the door started it), and the call ends as
// it would at a key wait: past `time_end` as the time limit says, else as a
// carrier loss. Programs of the clean-up (the
// companion) run unwatched to their end: the call has ended already.

#include <functional>
#include <string>

#include "platform/dos/runner.h"

namespace door {

struct Call;

class WatchedRunner : public dos::ProgramRunner {
 public:
  // `hung_up`: whether the door was told to end the call (call_signals.h).
  WatchedRunner(dos::SpawnRunner& inner, std::function<bool()> hung_up);
  // The call whose line, clock and end the watch follows; until then
  // programs run unwatched.
  void attach(Call& call) { call_ = &call; }
  int run(const dos::Command& command) override;
  // The sysop's shell: the sysop's own, never stopped for the caller (a
  // caller who hangs up meanwhile ends the call once the shell returns).
  // A hang-up or stop signal to the door ends it, and what it runs, at
  // once, and the call with it, as a carrier loss.
  int run_interactive(const std::string& host_program, const std::string& terminal) override;

 private:
  bool watching() const;
  bool should_stop();

  dos::SpawnRunner& inner_;
  std::function<bool()> hung_up_;
  Call* call_ = nullptr;
  bool time_watched_ = false;  // the running program started before time_end
};

}  // namespace door
