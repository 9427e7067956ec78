/*
 * Checks the two tables that decide how a call stops. The first test compares each exit reason's
 * text and sending flag with its row, then throws through end_call to see that the same values
 * arrive in CallEnd. The second feeds pairs of place and error number to error_trap and checks
 * which action comes back, then that the steps with a special place are tied to it.
 */
#include "door/call/call_end.h"

#include <gtest/gtest.h>

#include "door/call/error_trap.h"

namespace door {
namespace {

TEST(ExitText, EveryReasonEndsWithTheBbsName) {
  struct Case {
    ExitReason reason;
    const char* text;
    bool sending;
  } cases[] = {
      {ExitReason::quit, " Thank's for using ARKSCOPE / Returning to BBS", true},
      {ExitReason::time_expired, " Time expired, returning to BBS", true},
      {ExitReason::idle, " 5 minutes without activity / Returning to BBS", true},
      {ExitReason::sysop_closed, " SYSOP closed ARKSCOPE......returning to BBS", true},
      {ExitReason::not_available, " A.ZIP is not available.  Returning to BBS", true},
      {ExitReason::not_archive, " A.ZIP, is not archive.  Returning to BBS", true},
      {ExitReason::carrier_lost, " User drop carrier / Returning to BBS", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exit_text(c.reason, "A.ZIP", "BBS"), c.text);
    // Only the carrier loss must not send, since there is no line left to send on.
    EXPECT_EQ(exit_reason_row(c.reason).sending, c.sending) << c.text;
  }
  // end_call takes the text and the entry from the row.
  CallRecord record;
  record.archive_name = "A.ZIP";
  record.bbs_name = "BBS";
  for (const Case& c : cases) {
    try {
      end_call(c.reason, record);
      // Reached only if end_call returned without throwing, which would otherwise let the case
      // pass unnoticed.
      ADD_FAILURE() << "no call end";
    } catch (const CallEnd& end) {
      EXPECT_EQ(end.text, c.text);
      EXPECT_EQ(end.entry, c.sending ? ExitEntry::sending : ExitEntry::local) << c.text;
    }
  }
  // No argument at all: a blank, then the text directly.
  EXPECT_EQ(exit_text(ExitReason::not_archive, "", "BBS"), " , is not archive.  Returning to BBS");
}

// The pairs matter as much as the numbers: 62 gives the damaged-member report while a member is
// read but ends the call elsewhere, and 53 goes on to the next step in both places.
TEST(ErrorTrap, ResumePoints) {
  struct Case {
    TrapPlace place;
    int error;
    TrapAction action;
  } cases[] = {
      {TrapPlace::work_dir_change, 76, TrapAction::create_work_dir},
      {TrapPlace::handoff_delete, 75, TrapAction::finish_clean_up},
      {TrapPlace::anywhere, 53, TrapAction::next_step},
      {TrapPlace::anywhere, 6, TrapAction::next_step},
      {TrapPlace::member_read, 53, TrapAction::next_step},
      {TrapPlace::anywhere, 3, TrapAction::log_and_exit},
      {TrapPlace::anywhere, 5, TrapAction::log_and_exit},
      {TrapPlace::anywhere, 52, TrapAction::damaged_member},
      {TrapPlace::member_read, 62, TrapAction::damaged_member},
      {TrapPlace::anywhere, 62, TrapAction::log_and_exit},
      {TrapPlace::anywhere, 61, TrapAction::log_and_exit},
      {TrapPlace::anywhere, kInternalError, TrapAction::log_and_exit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_trap(c.place, c.error), c.action)
        << static_cast<int>(c.place) << " error " << c.error;
  EXPECT_EQ(trap_number_text(75), " 75 ");
  EXPECT_EQ(step_row(Step::work_dir).place, TrapPlace::work_dir_change);
  EXPECT_EQ(step_row(Step::delete_handoff).place, TrapPlace::handoff_delete);
}

}  // namespace
}  // namespace door
