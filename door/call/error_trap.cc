/*
 * Turns a failed step into a decision on how the call goes on. A step number is first mapped to a
 * place, and the place and the error number are then matched against an ordered table that yields
 * the action. Both tables are constant and nothing is kept between calls, so the same pair gives
 * the same action every time.
 */
#include "door/call/error_trap.h"

#include <stdexcept>

#include "platform/dos/dos.h"

namespace door {
namespace {

// Wildcard for the error column, so no row can be written for an error numbered -1 alone.
constexpr int kAnyError = -1;

struct TrapRow {
  TrapPlace place;  // anywhere matches every place
  int error;        // kAnyError matches every number
  TrapAction action;
};

// The first matching row wins, so the order is part of the rules. The two place rows on top take
// every error there, even file not found, which elsewhere means going on. The rows for return
// without call and illegal function call give the same action as the last row, but they must stay
// above the member_read row: below it, those errors would become a damaged-member report while a
// member is read.
constexpr TrapRow kTrapTable[] = {
    {TrapPlace::work_dir_change, kAnyError, TrapAction::create_work_dir},
    {TrapPlace::handoff_delete, kAnyError, TrapAction::finish_clean_up},
    {TrapPlace::anywhere, dos::kFileNotFound, TrapAction::next_step},
    {TrapPlace::anywhere, dos::kOverflow, TrapAction::next_step},
    {TrapPlace::anywhere, dos::kReturnWithoutCall, TrapAction::log_and_exit},
    {TrapPlace::anywhere, dos::kIllegalFunctionCall, TrapAction::log_and_exit},
    {TrapPlace::anywhere, dos::kBadFileNameOrNumber, TrapAction::damaged_member},
    {TrapPlace::member_read, kAnyError, TrapAction::damaged_member},
    {TrapPlace::anywhere, kAnyError, TrapAction::log_and_exit},
};

// Three steps have a place of their own: work_dir, delete_handoff and member_read. A new Step
// value needs a row here, or step_row throws for it while step_place quietly treats it as
// anywhere.
constexpr StepRow kSteps[] = {
    {Step::command_tail, TrapPlace::anywhere, "take the command tail"},
    {Step::read_config, TrapPlace::anywhere, "read ARKSCOPE.CFG"},
    {Step::open_log, TrapPlace::anywhere, "open ARKSCOPE.LOG"},
    {Step::read_host_files, TrapPlace::anywhere, "read CONFIGWC.BBS, NODEINFO.DAT, CALLINFO.BBS"},
    {Step::open_port, TrapPlace::anywhere, "open the port"},
    {Step::arm_carrier, TrapPlace::anywhere, "arm the carrier watch"},
    {Step::archive_name, TrapPlace::anywhere, "derive the archive name"},
    {Step::retrieving_text, TrapPlace::anywhere, "show the Retrieving text"},
    {Step::startup_log_line, TrapPlace::anywhere, "write the start-up log line"},
    {Step::level_lookup, TrapPlace::anywhere, "look up the security level"},
    {Step::caller_modes, TrapPlace::anywhere, "set colour and expert mode"},
    {Step::files_left, TrapPlace::anywhere, "work out the files left"},
    {Step::work_dir, TrapPlace::work_dir_change, "move to the work directory"},
    {Step::delete_old_myfile, TrapPlace::anywhere, "delete the previous personal archive"},
    {Step::sysop_keys, TrapPlace::anywhere, "arm the sysop keys, paint the status line"},
    {Step::create_work_dir, TrapPlace::anywhere, "create the work directory"},
    {Step::list_archive, TrapPlace::anywhere, "list the archive"},
    {Step::status_line, TrapPlace::anywhere, "repaint the status line"},
    {Step::myfile_state, TrapPlace::anywhere, "set the personal-archive state"},
    {Step::apply_colours, TrapPlace::anywhere, "apply the colour mode"},
    {Step::show_banner, TrapPlace::anywhere, "show the banner"},
    {Step::show_menu, TrapPlace::anywhere, "show the menu"},
    {Step::prompt, TrapPlace::anywhere, "show the prompt and read a command"},
    {Step::exit_send, TrapPlace::anywhere, "send the exit text"},
    {Step::exit_local_text, TrapPlace::anywhere, "write the exit text locally"},
    {Step::exit_log_line, TrapPlace::anywhere, "write the exit log line"},
    {Step::exit_separator, TrapPlace::anywhere, "write the separator line"},
    {Step::close_working_file, TrapPlace::anywhere, "close the working file"},
    {Step::delete_scratch, TrapPlace::anywhere, "delete the QX! scratch files"},
    {Step::return_to_bbs_dir, TrapPlace::anywhere, "return to the BBS directory"},
    {Step::create_notice, TrapPlace::anywhere, "create VIEWCOMP.DAT"},
    {Step::write_notice, TrapPlace::anywhere, "write the notice lines"},
    {Step::write_handoff, TrapPlace::anywhere, "write ARKS.DAT"},
    {Step::run_companion, TrapPlace::anywhere, "run ARKS.EXE"},
    {Step::delete_handoff, TrapPlace::handoff_delete, "delete ARKS.DAT"},
    {Step::close_port, TrapPlace::anywhere, "close the port"},
    {Step::member_read, TrapPlace::member_read, "show the lines of a member"},
};

}  // namespace

TrapAction error_trap(TrapPlace place, int error_number) {
  for (const TrapRow& row : kTrapTable) {
    // A row is passed over only when it names a place or an error that differs; `anywhere` and
    // kAnyError fit whatever is asked.
    if (row.place != TrapPlace::anywhere && row.place != place) continue;
    if (row.error != kAnyError && row.error != error_number) continue;
    return row.action;
  }
  // The last row matches everything, so this is reached only if that row is taken out; the outcome
  // would then stay the same.
  return TrapAction::log_and_exit;
}

// Accepts steps without a row, such as the numbers made by command_step, and gives them the
// general rules.
TrapPlace step_place(Step step) {
  for (const StepRow& row : kSteps)
    if (row.step == step) return row.place;
  return TrapPlace::anywhere;
}

// Unlike step_place this throws for a step without a row, so menu command numbers should not be
// passed in. The reference points into the constant table and stays valid for the whole run.
const StepRow& step_row(Step step) {
  for (const StepRow& row : kSteps)
    if (row.step == step) return row;
  throw std::logic_error("step without a row");
}

// The blank on each side is part of the result: 75 gives " 75 ", so callers need not add their
// own.
std::string trap_number_text(int number) { return " " + std::to_string(number) + " "; }

}  // namespace door
