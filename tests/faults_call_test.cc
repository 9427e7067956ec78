// Faults in whole calls: the real door on a socket line or as a local call
// on a pseudo-terminal, the real stand-ins (or a stand-in that hangs or
// dies in their place), and the caller or the host walking away at each kind
// of wait. Every case ends with the right text and log line, no scratch
// file, no program of the door left running, and exit code 0.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kDropped = " User drop carrier / Returning to " + kBbsName;

// A PKUNZIP in the work directory, where the door looks for programs
// first: for the option `option` it runs `body` (a shell fragment), for
// any other it is the real stand-in.
void stand_in_for(const DemoBbs& bbs, const std::string& option, const std::string& body) {
  const std::string script = bbs.host("WORK/PKUNZIP");
  std::ofstream(script) << "#!/bin/sh\n"
                        << "if [ \"$1\" = \"" << option << "\" ]; then " << body << "; fi\n"
                        << "exec " << bin_dir() << "/pkunzip \"$@\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

// Sends `keys` until a `sleep` process shows below the door (a hanging
// stand-in has started), again every half second, since the door drops
// keys typed before it waits; gives those processes.
std::vector<pid_t> start_sleeper(Driven& door, const std::string& keys) {
  for (int i = 0; i < 800; ++i) {
    if (i % 20 == 0) door.send(keys);
    auto found = descendants_named(door.pid(), "sleep");
    if (!found.empty()) return found;
    door.drain(25);
  }
  return {};
}

// A call's door, remote (a socket line, no console) or local (this
// pseudo-terminal is the sysop's console).
struct Door {
  DemoBbs& bbs;
  bool remote;
  Driven door;
  Door(DemoBbs& bbs, const std::string& archive, bool remote)
      : bbs(bbs), remote(remote), door(launch(bbs, archive, remote)) {}
  static Launch launch(DemoBbs& bbs, const std::string& archive, bool remote) {
    if (!remote) bbs.change_caller([](bbs::Caller& caller) { caller.local_call = true; });
    return direct_door(bbs, archive, remote);
  }
};

// How the call is left: the caller hangs up (the line closes), or the host
// sends SIGTERM.
enum class Leave { hang_up, sigterm };

void leave(Door& d, Leave how) {
  if (how == Leave::hang_up) {
    d.door.hang_up();
  } else {
    kill(d.door.pid(), SIGTERM);
  }
}

// Sends `keys` one at a time, each again after five seconds while what it
// brings does not show (the door drops keys typed before it waits for one,
// even a moment before): the key itself (`echo` when given), and after the
// last key (Enter) `reaction`.
bool type_in(Driven& door, const std::string& keys, const std::string& reaction, char echo = 0) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool last = i + 1 == keys.size();
    const std::string shown = last ? reaction : std::string(1, echo != 0 ? echo : keys[i]);
    bool seen = false;
    for (int attempt = 0; attempt < 6 && !seen; ++attempt) {
      const std::size_t from = door.output().size();
      door.send(std::string(1, keys[i]));
      seen = door.wait_for(shown, 5000, from);
    }
    if (!seen) return false;
  }
  return true;
}

// One step towards a wait: keys, and what shows once the door waits there
// on a remote line and on the local console (which draws a word at a time,
// CP437 as UTF-8). `typed`: a key at a time (an entry field), else pressed
// whole.
struct Step {
  const char* keys;
  std::string remote;
  std::string local;
  bool typed = false;
};

// The caller at each kind of wait, then gone: the key wait at the menu, a
// paged display's page prompt (D, ?), the member grid (R, C), C's question,
// V's name and password entries, a running archiver that would never end on
// its own (T). Each by a hang-up and by SIGTERM, on a remote call and (SIGTERM,
// and the hang-up of the console's terminal) on a local one; after SIGTERM
// the local console's terminal is as it was before the call.
TEST(Faults, LeavingAtEveryKindOfWaitEndsTheCallCleanly) {
  struct Wait {
    const char* name;
    std::vector<Step> steps;  // none for the menu's own key wait
    bool hanging_test;        // T runs a stand-in that never ends
    bool transferred;         // a member went into the personal archive
  } waits[] = {
      {"menu key wait", {}, false, false},
      {"D page prompt", {{"D", kMorePrompt, "ENTER=Y"}}, false, false},
      {"? page prompt", {{"?", kMorePrompt, "ENTER=Y"}}, false, false},
      {"T, archiver running", {{"T", "", ""}}, true, false},
      {"R member grid", {{"R", kNumberPrompt, "NENU"}}, false, false},
      {"C member grid", {{"C", kNumberPrompt, "NENU"}}, false, false},
      {"C question", {{"C", kNumberPrompt, "NENU"}, {"1\r", kQuestion, "", true}}, false, true},
      {"V name entry", {{"V", "]ain menu \xcd\xcd\xcd\x10 ", "]ain"}}, false, false},
      {"V password entry",
       {{"V", "]ain menu \xcd\xcd\xcd\x10 ", "]ain"},
        {"PRIVATE.ZIP\r", "Please enter the password \xcd\xcd\xcd\x10 ",
         "Please enter the password", true}},
       false,
       false},
  };
  for (const Wait& w : waits) {
    // A step typed a key at a time is remote only: the console draws only
    // the cells that change, so a key's echo may never show there.
    const bool typed =
        std::any_of(w.steps.begin(), w.steps.end(), [](const Step& s) { return s.typed; });
    for (bool remote : {true, false}) {
      if (typed && !remote) continue;
      for (Leave how : {Leave::hang_up, Leave::sigterm}) {
        SCOPED_TRACE(std::string(w.name) + (remote ? " remote" : " local") +
                     (how == Leave::hang_up ? " hang-up" : " SIGTERM"));
        DemoBbs bbs;
        const std::string archive = make_zip(bbs, "MANY.ZIP", 25);
        if (w.hanging_test) stand_in_for(bbs, "-T", "exec sleep 1000");
        Door d(bbs, archive, remote);
        ASSERT_TRUE(d.door.wait_for(kPrompt, 20000)) << tail(d.door.output());
        std::vector<pid_t> sleepers;
        for (const Step& step : w.steps) {
          if (w.hanging_test) {
            sleepers = start_sleeper(d.door, step.keys);
            ASSERT_FALSE(sleepers.empty()) << tail(d.door.output());
          } else if (step.typed) {
            ASSERT_TRUE(type_in(d.door, step.keys, remote ? step.remote : step.local))
                << tail(d.door.output());
          } else {
            ASSERT_TRUE(d.door.press(step.keys, remote ? step.remote : step.local, 20000))
                << tail(d.door.output());
          }
        }
        const std::size_t before = d.door.output().size();
        leave(d, how);
        // Promptly: well before the hanging stand-in's 1000 seconds.
        EXPECT_EQ(d.door.wait_exit(30000), 0);
        for (pid_t p : sleepers)
          EXPECT_FALSE(process_running(p)) << "stand-in " << p << " still runs";
        if (w.transferred) {
          // The notice names the personal archive; the rest as every call ends.
          const auto log = bbs.log_lines();
          ASSERT_GE(log.size(), 3u);
          EXPECT_EQ(log[log.size() - 2].substr(5), kDropped);
          EXPECT_NE(read_host_file(bbs.host("BBS/VIEWCOMP.DAT")).find("MYFILE01.ZIP"),
                    std::string::npos);
          EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
        } else {
          bbs.expect_clean_end(kDropped);
        }
        if (remote) {
          EXPECT_EQ(d.door.output().find("User drop carrier", before), std::string::npos);
        } else if (how == Leave::sigterm) {
          // The console's screen left and its terminal given back.
          EXPECT_NE(d.door.output().find("\x1b[?1049l", before), std::string::npos);
          EXPECT_TRUE(d.door.line_is_sane());
        }
        if (w.hanging_test) {
          // A test that never finished logs no test line: the start-up
          // line, then the exit line and the separator.
          const auto log = bbs.log_lines();
          ASSERT_EQ(log.size(), 3u);
          EXPECT_NE(log[0].find(" Executed Arkscope with MANY.ZIP on "), std::string::npos);
        }
      }
    }
  }
}

// A local call, the sysop in the shell (Home, then Alt+D at the console,
// which is this pseudo-terminal) running a program of its own, and SIGTERM
// to the door: the program and the shell end with the call, the call ends
// as a carrier loss, and the terminal is left in its ordinary modes.
TEST(Faults, SigtermWhileTheSysopsShellRunsOnALocalCall) {
  DemoBbs bbs;
  bbs.change_caller([](bbs::Caller& caller) { caller.local_call = true; });
  Launch l = direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", false);
  l.env.push_back("COMSPEC=");
  l.env.push_back("SHELL=/bin/sh");
  Driven door(l);
  ASSERT_TRUE(door.wait_for("ENTER=Y", 20000) || door.wait_for("(D/R/C", 20000))
      << tail(door.output());
  // Home once (each press switches the window), then Alt+D.
  std::size_t from = door.output().size();
  door.send("\x1b[H");
  ASSERT_TRUE(door.wait_for("Window", 20000, from)) << tail(door.output());
  from = door.output().size();
  door.send(std::string("\x1b") + "d");
  ASSERT_TRUE(door.wait_for("EXIT", 20000, from)) << tail(door.output());
  std::vector<pid_t> shells;
  for (int i = 0; i < 400 && shells.empty(); ++i) {
    shells = descendants_named(door.pid(), "sh");
    door.drain(25);
  }
  ASSERT_FALSE(shells.empty()) << tail(door.output());
  std::vector<pid_t> programs;
  for (int i = 0; i < 40 && programs.empty(); ++i) {
    if (i % 8 == 0) door.send("sleep 1000\r");
    for (int j = 0; j < 25 && programs.empty(); ++j) {
      programs = descendants_named(door.pid(), "sleep");
      door.drain(20);
    }
  }
  ASSERT_FALSE(programs.empty()) << tail(door.output());
  programs.insert(programs.end(), shells.begin(), shells.end());
  kill(door.pid(), SIGTERM);
  EXPECT_EQ(door.wait_exit(30000), 0);
  for (pid_t p : programs) {
    for (int i = 0; i < 100 && process_running(p); ++i) door.drain(50);
    EXPECT_FALSE(process_running(p)) << "program " << p << " still runs";
  }
  EXPECT_TRUE(door.line_is_sane());
  bbs.expect_clean_end(kDropped);
  const std::string log = read_host_file(bbs.host("BBS/ARKSCOPE.LOG"));
  EXPECT_NE(log.find("      Sysop drop to dos at "), std::string::npos) << log;
}

// An archiver that cannot be found: the listing at the start of the call is
// no listing (the archive is not available). A test whose archiver dies in
// the middle of its run is told as not tested, and the menu goes on.
TEST(Faults, AnArchiverMissingOrKilledMidRun) {
  {
    SCOPED_TRACE("no stand-ins on the path");
    DemoBbs bbs;
    Launch l = direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true);
    for (std::string& e : l.env)
      if (e.rfind("PATH=", 0) == 0) e = "PATH=/usr/bin:/bin";
    Driven door(l);
    const std::string text = " DEMO.ZIP is not available.  Returning to " + kBbsName;
    EXPECT_TRUE(door.wait_for(text, 20000)) << tail(door.output());
    EXPECT_EQ(door.wait_exit(), 0);
    bbs.expect_clean_end(text);
  }
  {
    SCOPED_TRACE("the test's archiver killed");
    DemoBbs bbs;
    stand_in_for(bbs, "-T", "kill -KILL $$");
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true));
    ASSERT_TRUE(door.wait_for(kPrompt, 20000)) << tail(door.output());
    ASSERT_TRUE(door.press("T", " DEMO.ZIP could not be tested", 20000)) << tail(door.output());
    ASSERT_TRUE(door.press("\r", kPrompt, 20000)) << tail(door.output());
    ASSERT_TRUE(door.press("Q", "Returning to " + kBbsName)) << tail(door.output());
    EXPECT_EQ(door.wait_exit(), 0);
    bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
    const auto log = bbs.log_lines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 3], "      DEMO.ZIP could not be tested");
  }
}

// A door killed outright (no clean-up of its own at all) in the middle of a
// paged listing: its host still ends, and the next call on the node finds
// neither the scratch files nor the notice of the one before, and ends
// cleanly.
TEST(Faults, ADoorKilledOutrightThenTheNextCallOnTheNode) {
  DemoBbs bbs;
  const std::string archive = make_zip(bbs, "MANY.ZIP", 25);
  {
    Driven host(host_call(bbs, {archive}));
    ASSERT_TRUE(host.wait_for(kPrompt, 20000)) << tail(host.output());
    ASSERT_TRUE(host.press("D", kMorePrompt, 20000)) << tail(host.output());
    ASSERT_FALSE(files_starting_with(bbs.host("WORK"), "QX!").empty());
    std::ofstream(bbs.host("BBS/VIEWCOMP.DAT")) << "an earlier caller's notice\r\n";
    pid_t door = -1;
    for (int i = 0; i < 200 && door < 0; ++i) {
      auto found = descendants_named(host.pid(), "arkscope");
      if (!found.empty()) door = found.front();
    }
    ASSERT_GT(door, 0);
    kill(door, SIGKILL);
    EXPECT_GE(host.wait_exit(30000), 0);  // the host ends; the door's code is lost
  }
  Driven next(host_call(bbs, {archive}));
  ASSERT_TRUE(next.wait_for(kPrompt, 20000)) << tail(next.output());
  EXPECT_EQ(next.output().find("an earlier caller's notice"), std::string::npos);
  ASSERT_TRUE(next.press("D", kMorePrompt, 20000)) << tail(next.output());
  ASSERT_TRUE(next.press("N", kPrompt, 20000)) << tail(next.output());
  ASSERT_TRUE(next.press("Q", "Returning to " + kBbsName)) << tail(next.output());
  EXPECT_EQ(next.wait_exit(), 0);
  EXPECT_EQ(next.output().find("an earlier caller's notice"), std::string::npos);
  bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
}

}  // namespace
}  // namespace e2e
