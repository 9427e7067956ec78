// The start-up sequence on a BBS written to a temporary drive, where the
// door's own log is what goes wrong.

#include "door/start/startup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "door/call/trap_guard.h"
#include "door/start/call_signals.h"
#include "door/terminal/call_fakes.h"
#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"
#include "shared/bbs_writer.h"

namespace door {
namespace {

// Lets every failure through, so a test sees exactly what a step threw.
class PassThroughGuard : public StepGuard {
 public:
  bool run(Step, const std::function<void()>& work) override {
    work();
    return true;
  }
};

// A local call on a small BBS at C:\BBS.
struct StartupRig : FakeCall {
  PassThroughGuard pass_through;
  dos::AppendLog& start_log() { return call->log; }

  explicit StartupRig(const std::string& caller_name = "JOHN DOE") {
    // Start-up's own steps, each failure as it was thrown.
    call = std::make_unique<Call>(ft.call, ft.term, *dos, runner, ft.clock, ft.port, pass_through);
    bbs::Bbs b;
    b.bbs_name = "THE TEST BOARD";
    b.bbs_phone = "555-1234";
    b.areas = {{"General", "C:\\FILES\\", {}}};
    b.levels = {{10, 25, "A"}};
    b.caller.name = caller_name;
    b.caller.security_level = 10;
    b.caller.local_call = true;
    b.myfile_path = "C:\\BBS\\MYF\\MYFILE01.";
    b.myfile_area = "A";
    bbs::write_bbs(*dos, b);
    dos->change_directory("C:\\BBS");
  }

  // The failure start-up ended with, or nothing when it ran through.
  std::optional<StartupFailure> start(bool has_console = true,
                                      const std::string& archive = "C:\\FILES\\DEMO.ZIP") {
    call->has_console = has_console;
    try {
      run_startup({archive}, *call);
    } catch (const StartupFailure& failure) {
      return failure;
    }
    return std::nullopt;
  }
};

TEST(Startup, ALogThatCannotBeOpenedOrWrittenEndsTheStartWithItsName) {
  struct Case {
    const char* what;
    void (*damage)(const dos::testing::TempDir&);
    const char* message;
  };
  const Case cases[] = {
      {"a directory", [](const dos::testing::TempDir& t) { t.mkdir("BBS/ARKSCOPE.LOG"); },
       "ARKSCOPE.LOG: cannot be opened for appending ("},
      {"a pipe nobody reads",
       [](const dos::testing::TempDir& t) {
         ASSERT_EQ(::mkfifo((t / "BBS/ARKSCOPE.LOG").c_str(), 0600), 0);
       },
       "ARKSCOPE.LOG: cannot be opened for appending ("},
      {"a full disk",
       [](const dos::testing::TempDir& t) {
         ASSERT_EQ(::symlink("/dev/full", (t / "BBS/ARKSCOPE.LOG").c_str()), 0);
       },
       "ARKSCOPE.LOG: cannot be written ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartupRig rig;
    c.damage(rig.tmp);
    const std::optional<StartupFailure> failure = rig.start();
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->no_level);
    EXPECT_EQ(failure->message.rfind(c.message, 0), 0u) << failure->message;
    // Nothing more is written to a log that failed; the end writes its
    // notice instead.
    EXPECT_FALSE(rig.start_log().is_open());
  }
}

// The door's own trap, with the steps it ran in order.
class RecordingTrap : public StepGuard {
 public:
  bool run(Step step, const std::function<void()>& work) override {
    steps.push_back(step_number(step));
    return trap.run(step, work);
  }
  TrapGuard trap;
  std::vector<int> steps;
};

TEST(Startup, AMissingWorkDirectoryIsCreatedThroughTheTrap) {
  StartupRig rig;
  RecordingTrap trap;
  rig.call = std::make_unique<Call>(rig.ft.call, rig.ft.term, *rig.dos, rig.runner, rig.ft.clock,
                                    rig.ft.port, trap);
  std::filesystem::remove_all(rig.tmp / "WORK");
  EXPECT_FALSE(rig.start().has_value());
  EXPECT_TRUE(std::filesystem::is_directory(rig.tmp / "WORK"));
  EXPECT_EQ(rig.dos->current_directory(), "C:\\WORK");
  // Step 15 failed, and the trap's resume point ran as step 18.
  const std::vector<int> tail(trap.steps.end() - 5, trap.steps.end());
  EXPECT_EQ(tail, (std::vector<int>{14, 15, 18, 16, 17})) << ::testing::PrintToString(trap.steps);

  // A work directory that cannot be made either ends the call in step 18.
  StartupRig blocked;
  RecordingTrap blocked_trap;
  blocked.call =
      std::make_unique<Call>(blocked.ft.call, blocked.ft.term, *blocked.dos, blocked.runner,
                             blocked.ft.clock, blocked.ft.port, blocked_trap);
  std::filesystem::remove_all(blocked.tmp / "WORK");
  blocked.tmp.write("WORK", "a file in the way");
  try {
    blocked.start();
    ADD_FAILURE() << "the start-up went on without a work directory";
  } catch (const LogAndExit& exit) {
    EXPECT_EQ(exit.step_number, 18);
  }
}

TEST(Startup, AGoodLogTakesTheStartLine) {
  StartupRig rig;
  EXPECT_FALSE(rig.start().has_value());
  EXPECT_EQ(rig.tmp.read("BBS/ARKSCOPE.LOG"), "10:00 JOHN DOE Executed Arkscope with DEMO.ZIP on " +
                                                  rig.ft.clock.date_text() + "\r\n");
}

TEST(Startup, ControlBytesInTheArchiveNameAreShownAndLoggedAsUnderscores) {
  StartupRig rig;
  EXPECT_FALSE(rig.start(true, "C:\\FILES\\A\x1b[2J\r\nB.ZIP").has_value());
  EXPECT_EQ(rig.call->record.archive_name, "A_[2J__B.ZIP");
  EXPECT_EQ(rig.call->record.archive_path, "C:\\FILES\\A\x1b[2J\r\nB.ZIP");
  // One log line.
  EXPECT_EQ(
      rig.tmp.read("BBS/ARKSCOPE.LOG"),
      "10:00 JOHN DOE Executed Arkscope with A_[2J__B.ZIP on " + rig.ft.clock.date_text() + "\r\n");
}

// A caller's name that a host wrote with control bytes in it (a screen
// clear, a window title, CRs): one log line, the bytes as "_"; a CP437
// letter from 128 stays.
TEST(Startup, ControlBytesInTheCallersNameAreLoggedAsUnderscores) {
  StartupRig rig(
      "\x1b[2J\x1b]0;PWN\x07"
      "EVIL\r5\rGUY\x9b"
      "5m");
  EXPECT_FALSE(rig.start().has_value());
  EXPECT_EQ(rig.call->record.caller_name,
            "_[2J_]0;PWN_EVIL_5_GUY\x9b"
            "5m");
  EXPECT_EQ(rig.tmp.read("BBS/ARKSCOPE.LOG"),
            "10:00 _[2J_]0;PWN_EVIL_5_GUY\x9b"
            "5m Executed Arkscope with DEMO.ZIP on " +
                rig.ft.clock.date_text() + "\r\n");
}

TEST(Startup, TheNoticeOfAnEarlierCallIsEmptiedFirst) {
  // A door killed at the end of a call left its caller's notice.
  StartupRig rig;
  rig.tmp.write("BBS/VIEWCOMP.DAT", "an earlier caller's personal archive\r\n");
  EXPECT_FALSE(rig.start().has_value());
  EXPECT_EQ(rig.tmp.read("BBS/VIEWCOMP.DAT"), "");
  // Emptied even when start-up goes no further than ARKSCOPE.CFG.
  StartupRig failing;
  failing.tmp.write("BBS/VIEWCOMP.DAT", "notice");
  failing.tmp.write("BBS/CALLINFO.BBS", "");
  EXPECT_TRUE(failing.start().has_value());
  EXPECT_EQ(failing.tmp.read("BBS/VIEWCOMP.DAT"), "");
}

// A log at the file-size limit: the write fails as a full disk, and the door
// lives on to clean up (by default SIGXFSZ would kill it on the spot). Runs
// in a child process: the exit code tells how the second line went.
[[noreturn]] void write_past_the_size_limit(const std::string& path) {
  watch_call_signals();
  struct rlimit limit {};
  limit.rlim_cur = limit.rlim_max = 16;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
  dos::AppendLog log(path);
  log.line("short");
  try {
    log.line("a line longer than the limit");
  } catch (const dos::DosError& e) {
    std::_Exit(e.number() == dos::kDiskFull ? 0 : 3);
  }
  std::_Exit(4);
}

TEST(Startup, AWritePastTheFileSizeLimitFailsInsteadOfKillingTheDoor) {
  dos::testing::TempDir tmp;
  EXPECT_EXIT(write_past_the_size_limit(tmp / "ARKSCOPE.LOG"), ::testing::ExitedWithCode(0), "");
}

TEST(Startup, ALocalCallWithoutAConsoleHasNobodyToServe) {
  StartupRig rig;
  const auto failure = rig.start(false);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->message, "a local call needs the sysop's console, and there is none");
  EXPECT_FALSE(failure->no_level);
  StartupRig with_console;
  EXPECT_FALSE(with_console.start(true).has_value());
}

}  // namespace
}  // namespace door
