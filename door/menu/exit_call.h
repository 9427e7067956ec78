#pragma once
// The end of every call: telling the caller, the local screen and the log
// why, then the clean-up that removes the scratch files, leaves the notice
// (and hands a personal archive on), returns to the BBS directory and
// closes the port and the log.

#include "door/call/call.h"
#include "door/call/call_end.h"
#include "door/call/error_trap.h"

namespace door {

// The separator line at the end of each call's log entries: 77 characters 196.
std::string separator_line();

// exit_call from the entry the call end names: the sending entry first
// sends the text to the caller unchanged (a carrier lost meanwhile turns
// it into the carrier-loss end, local entry); then the text on the local
// screen with a line end, whatever local_display is; the log line (hh:mm
// directly followed by the text) and the separator; then clean_up.
void exit_call(Call& call, CallEnd end);

// The log-and-exit: the error number and the step number as two log lines
// (each with a blank before and after), then clean_up. No message to the
// caller and no separator.
void log_and_exit(Call& call, const LogAndExit& failure);

// The clean-up. Each of its steps runs once, in order: delete "QX!*.*" in
// the work directory, return to bbs_dir, create VIEWCOMP.DAT empty, and
// only when a personal archive was made write the notice into it, write
// ARKS.DAT, run ARKS.EXE from bbs_dir and delete ARKS.DAT; finally put the
// caller's colours back (ESC[0m, only after a call that sent colour), close
// the port and the log. A step that fails by the error trap's decision is
// logged as the log-and-exit does and the clean-up goes on with its next
// step, so it always reaches its end exactly once.
void clean_up(Call& call);

}  // namespace door
