#pragma once
// The numbered steps of a call and the guard that runs each one under the
// door's error trap. The numbers identify the failing step in the log when
// the trap ends the call; docs/call.md lists them. The menu's commands are
// not listed here: each command's row in the menu's table gives its step
// number (command_step), and the command numbers its own inner steps from
// there.

#include <functional>

namespace door {

enum class Step : int {
  // Start-up, in its order.
  command_tail = 3,
  read_config = 4,
  open_log = 5,
  read_host_files = 6,
  open_port = 7,
  arm_carrier = 8,
  archive_name = 9,
  retrieving_text = 10,
  startup_log_line = 11,
  level_lookup = 12,
  caller_modes = 13,
  files_left = 14,
  work_dir = 15,
  delete_old_myfile = 16,
  sysop_keys = 17,
  create_work_dir = 18,
  // The archive check.
  list_archive = 21,
  status_line = 22,
  myfile_state = 23,
  // The menu.
  apply_colours = 31,
  show_banner = 32,
  show_menu = 33,
  prompt = 34,
  // The call end.
  exit_send = 41,
  exit_local_text = 42,
  exit_log_line = 43,
  exit_separator = 44,
  // The clean-up.
  close_working_file = 51,
  delete_scratch = 52,
  return_to_bbs_dir = 53,
  create_notice = 54,
  write_notice = 56,
  write_handoff = 57,
  run_companion = 58,
  delete_handoff = 59,
  close_port = 60,
  // Menu R: the lines of the member being shown (any failure there is the
  // damaged-member report).
  member_read = 87,
};

inline constexpr int step_number(Step step) { return static_cast<int>(step); }

// The step a menu command runs under: the number its row gives.
inline constexpr Step command_step(int number) { return static_cast<Step>(number); }

// The steps of the call's end (exit_call and the clean-up), which all run
// whatever happens.
inline constexpr bool is_end_step(Step step) {
  return step >= Step::exit_send && step <= Step::close_port;
}

// Runs one step of the call under the error trap. Abstract so that the
// start-up sequence does not depend on the menu layer that owns the trap.
class StepGuard {
 public:
  virtual ~StepGuard() = default;
  // Runs `work` as `step`. True when it completed; false when it failed and
  // the trap chose to go on with the next step. When the trap ends the call
  // instead, this throws (the call end, or the log-and-exit).
  virtual bool run(Step step, const std::function<void()>& work) = 0;
};

}  // namespace door
