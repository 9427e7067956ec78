/*
 * Checks the parts that decide and word the end of a call: the exit texts, the error trap's choice
 * of where to resume, and the notice and hand-off texts left for a personal archive. The functions
 * are called directly and their results compared, so no file is written and no port is opened. The
 * notice and hand-off tests share the record of personal_call and split the text with crlf_lines.
 */
#include <gtest/gtest.h>

#include "door/menu/error_trap.h"
#include "door/menu/exit_reasons.h"
#include "door/menu/notice.h"

namespace door {
namespace {

// The archive name and the BBS name are put into the reason's fixed text; a reason that does not
// mention the archive ignores the name passed to it.
TEST(ExitText, EveryReasonEndsWithTheBbsName) {
  struct Case {
    ExitReason reason;
    const char* text;
    // False for a lost carrier, since there is no longer a line to send the text on.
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
    EXPECT_EQ(exit_reason_row(c.reason).sending, c.sending) << c.text;
  }
  // No argument at all: a blank, then the text directly.
  EXPECT_EQ(exit_text(ExitReason::not_archive, "", "BBS"), " , is not archive.  Returning to BBS");
}

// The place of the failure counts as much as its number. Error 53 means a lost carrier at
// key_input but is skipped elsewhere, and 62 has three outcomes: after_read_loop in the area list,
// damaged_member in a member, log_and_exit anywhere else.
TEST(ErrorTrap, ResumePoints) {
  struct Case {
    TrapPlace place;
    int error;
    TrapAction action;
  } cases[] = {
      {TrapPlace::key_input, 57, TrapAction::carrier_lost},
      {TrapPlace::key_input, 53, TrapAction::carrier_lost},
      {TrapPlace::work_dir_change, 76, TrapAction::create_work_dir},
      {TrapPlace::handoff_delete, 75, TrapAction::finish_clean_up},
      {TrapPlace::svvv_delete, 70, TrapAction::next_step},
      {TrapPlace::area_list_read, 62, TrapAction::after_read_loop},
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
  // The table above is keyed by place, while running code names a step; these two rows tie the
  // steps to the places that have their own resume points.
  EXPECT_EQ(step_row(Step::work_dir).place, TrapPlace::work_dir_change);
  EXPECT_EQ(step_row(Step::delete_handoff).place, TrapPlace::handoff_delete);
}

CallRecord personal_call() {
  CallRecord call;
  call.sysop_name = "JOHN SYSOP";
  call.caller_password = "Secret7";
  call.filespec_dir = "C:\\BBS\\";
  call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
  call.myfile_area = "M";
  return call;
}

// Splits at CR LF and drops the pair: "A\r\nB\r\n" gives "A" and "B", with start ending at 6, the
// text's size. Text after the last CR LF fails the check and is not returned; a lone CR or LF
// stays inside its line.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text does not end in CR LF";
  return lines;
}

TEST(Notice, BoxNamesTheArchiveAndHidesThePassword) {
  const std::string text = notice_text(personal_call());
  const auto lines = crlf_lines(text);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], " ");
  // A blank, the left edge, 70 characters inside and the right edge make 73, so the file name has
  // to be made up for with padding.
  for (int i = 2; i < 8; ++i) EXPECT_EQ(lines[i].size(), 73u) << i;
  EXPECT_EQ(lines[2], " \xC9" + std::string(70, '\xCD') + "\xBB");
  EXPECT_EQ(lines[3],
            " \xBA You created a file (MYFILE01.ZIP) which requires a password in order \xBA");
  EXPECT_NE(lines[4].find(".  You must download"), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this tests how the line
  // begins.
  EXPECT_EQ(lines[5].rfind(" \xBA MYFILE01.ZIP before terminating", 0), 0u);
  EXPECT_EQ(lines[7], " \xC8" + std::string(70, '\xCD') + "\xBC");
  EXPECT_EQ(text.find("Secret7"), std::string::npos);
}

// The values carry no labels, so their order alone tells them apart. The password does appear
// here, unlike in the notice.
TEST(Notice, HandOffLines) {
  const auto lines = crlf_lines(handoff_text(personal_call()));
  const std::vector<std::string> expected = {
      "JOHN SYSOP", "Secret7", "C:\\BBS\\FILESPEC.DAT", "C:\\BBS\\MYF\\MYFILE01.ZIP", "M", " "};
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace door
