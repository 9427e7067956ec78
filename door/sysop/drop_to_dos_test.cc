// The drop to DOS over the fake terminal and a fake runner standing in for
// the shell: the caller's texts, the log lines, the local screens before and
// after, the terminal handed over and back, and the time it gives back.

#include "door/sysop/drop_to_dos.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "door/sysop/sysop_rig_for_test.h"

namespace door {
namespace {

using testing::SysopRig;

const std::string kWait = " JANE (SYSOP) HAS DROP TO DOS....please wait";
const std::string kBack = "                Thank you for waiting.........you may now resume";

// The sysop's shell is /bin/sh, the terminal /dev/pts/99; `events` records
// the hand-over, the shell's run and the taking back, in order.
struct ShellRig : SysopRig {
  std::vector<std::string> events;
  std::string shown_at_release;
  ShellRig() {
    ::unsetenv("COMSPEC");
    ::setenv("SHELL", "/bin/sh", 1);
    ft.term.console().set_console_hand_off({"/dev/pts/99",
                                            [this](const console::Screen& s) {
                                              events.push_back("release");
                                              shown_at_release = s.row_text(2);
                                            },
                                            [this] { events.push_back("retake"); }});
  }
  // Alt+D during a key wait that the caller's "q" at `quit_at` ends.
  Key drop_in_a_wait(double quit_at) {
    sysop_window();
    ft.keyboard.push(testing::kAltD);
    caller_at(quit_at, "q");
    return ft.term.wait_key();
  }
};

TEST(DropToDos, TheCallerWaitsTheShellRunsOnTheConsoleAndTheCallResumes) {
  ShellRig rig;
  rig.ft.term.set_colours_on();
  rig.ft.clock.now = 10 * 3600 + 5 * 60 + 7;  // 10:05:07
  rig.ft.call.time_end = rig.ft.clock.now + 3600;
  rig.runner.set_action([&rig](const dos::Command&) {
    rig.events.push_back("shell");
    rig.ft.clock.advance(125);  // the sysop is away 2 minutes 5 seconds
    return 0;
  });
  EXPECT_EQ(rig.drop_in_a_wait(1), "Q");

  ASSERT_EQ(rig.runner.interactive.size(), 1u);
  EXPECT_EQ(rig.runner.interactive[0].program, "/bin/sh");
  EXPECT_EQ(rig.runner.interactive[0].args, std::vector<std::string>{"/dev/pts/99"});
  EXPECT_EQ(rig.events, (std::vector<std::string>{"release", "shell", "retake"}));
  // The page the sysop sees over the shell.
  EXPECT_EQ(rig.shown_at_release.substr(0, 48), "                      Type  [EXIT]  to return to");

  const std::string& s = rig.sent();
  const std::size_t wait_at = s.find("\r\n\r\n\r\n" + kWait + "\r\n");
  const std::size_t back_at = s.find("\x1b[0;1;35;40m" + kBack + "\r\n");
  ASSERT_NE(wait_at, std::string::npos) << s;
  ASSERT_NE(back_at, std::string::npos) << s;
  EXPECT_LT(wait_at, back_at);

  EXPECT_EQ(rig.log(),
            "      Sysop drop to dos at 10:05:07\r\n"
            "      Sysop return to ARKSCOPE succesfully at 10:07:12\r\n");
  // The local screen: cleared, the message at the top, the status line back.
  EXPECT_EQ(rig.local_row(1), kBack);
  EXPECT_EQ(rig.ft.screen.cell(1, 20).attr, console::colour(13, 0));
  EXPECT_EQ(rig.local_row(2), "");
  EXPECT_EQ(rig.ft.screen.row_text(25).substr(0, 8), "[ALT+D] ");
  EXPECT_TRUE(rig.ft.term.keys().on(19));
}

TEST(DropToDos, TimeInTheShellCostsNothingAndTheNextWaitIsFresh) {
  ShellRig rig;
  rig.ft.call.time_end = rig.ft.clock.now + 3630;
  const int minutes = rig.ft.term.minutes_left();
  rig.runner.set_action([&rig](const dos::Command&) {
    rig.ft.clock.advance(600);
    return 0;
  });
  // The caller answers 100 seconds after the shell: the wait's own deadline
  // passed long ago, the fresh one has not.
  const double start = rig.ft.clock.now;
  EXPECT_EQ(rig.drop_in_a_wait(700), "Q");
  EXPECT_GE(rig.ft.clock.now - start, 700);
  // Only the 100 seconds after the shell count: 3630 - 100 seconds left.
  EXPECT_EQ(rig.ft.term.minutes_left(), minutes - 2);
}

TEST(DropToDos, ACallerWhoHungUpDuringTheShellEndsTheCallOnceItReturns) {
  ShellRig rig;
  rig.runner.set_action([&rig](const dos::Command&) {
    rig.ft.line->drop_carrier();
    return 0;
  });
  try {
    rig.drop_in_a_wait(1);
    FAIL() << "the call went on";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.text, " User drop carrier / Returning to THE DEMO BBS");
  }
  EXPECT_EQ(rig.events.back(), "retake");
  EXPECT_EQ(rig.sent().find(kBack), std::string::npos);
}

TEST(DropToDos, AShellThatThrowsStillGivesTheTerminalBack) {
  ShellRig rig;
  rig.runner.set_action([](const dos::Command&) -> int { throw dos::DosError(61, "disk full"); });
  EXPECT_THROW(rig.drop_in_a_wait(1), dos::DosError);
  EXPECT_EQ(rig.events, (std::vector<std::string>{"release", "retake"}));
}

}  // namespace
}  // namespace door
