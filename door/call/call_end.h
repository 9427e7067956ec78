#pragma once
// The one way a call ends.
//
// Whatever ends the call (the caller's Q, the time check, the idle check,
// the sysop's F10, the archive check, the carrier-loss handler) calls
// end_call with its exit reason. The reason's row (exit_reasons.h) gives the
// text (always ending in the BBS name) and the entry of exit_call to take:
//   sending: exit_call first sends the text to the caller, unchanged, in the
//            colour then in force and without a line end;
//   local:   nothing more goes to the caller (the line is gone).
// end_call throws CallEnd. The top of the door catches it exactly once and
// runs exit_call from the given entry, then clean_up. CallEnd deliberately
// does not derive from std::exception, so that no
// `catch (const std::exception&)` on the way up swallows it; code between
// must let it pass (no `catch (...)` without rethrowing).

#include <string>

#include "door/call/call_record.h"
#include "door/call/exit_reasons.h"

namespace door {

enum class ExitEntry { sending, local };

struct CallEnd {
  std::string text;
  ExitEntry entry;
};

// Ends the call for `reason`: the text and the entry come from the reason's
// row, the archive and BBS names from `record`.
[[noreturn]] inline void end_call(ExitReason reason, const CallRecord& record) {
  const ExitReasonRow& row = exit_reason_row(reason);
  throw CallEnd{exit_text(reason, record.archive_name, record.bbs_name),
                row.sending ? ExitEntry::sending : ExitEntry::local};
}

}  // namespace door
