#pragma once
// The door's single run-time error trap: for a failure, where the door goes
// on, chosen by the place of the failing step and the DOS error number. The
// decision is a table; the steps that can fail carry numbers, written into
// the log when the trap ends the call.

#include <string>

#include "door/call/call_steps.h"
#include "platform/dos/dos.h"

namespace door {

// Places whose failures the trap resumes in their own way; each is the
// place of a step's row (step_row).
enum class TrapPlace {
  anywhere,
  work_dir_change,  // changing to the work directory at start-up
  handoff_delete,   // deleting ARKS.DAT at the end of the call
  member_read,      // reading the lines of an extracted text member
};

enum class TrapAction {
  create_work_dir,  // create the work directory, change to it, go on
  finish_clean_up,  // go on with the port close and the exit
  next_step,        // skip the failing step, go on with the next one
  damaged_member,   // report the member as damaged
  log_and_exit,     // log the error and step numbers, clean up, exit
};

// The trap's decision. Rows are tried in order: the places' own rows, then
// errors 53 (file not found) and 6 (overflow) skip the step, 3 and 5 end
// the call, 52 (bad file name or number) and any error while reading a
// member's lines report the member as damaged; anything else ends the call.
TrapAction error_trap(TrapPlace place, int error_number);

// The error number given to a failure that carries none of its own (an
// internal error of the door).
inline constexpr int kInternalError = dos::kInternalError;

struct StepRow {
  Step step;
  TrapPlace place;
  const char* name;
};

// The row of one of the door's own steps (its place and a short name for
// docs and messages); a step without a row is a logic error.
const StepRow& step_row(Step step);
// The place whose resume rule a step's failure takes: its row's, or
// anywhere for a step without one (a menu command's steps).
TrapPlace step_place(Step step);

// What the log-and-exit carries to the top of the door.
struct LogAndExit {
  int error_number;
  int step_number;
};

// The log-and-exit's two log lines: the error number and the step number,
// each with a leading and a trailing blank.
std::string trap_number_text(int number);

}  // namespace door
