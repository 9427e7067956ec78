// The door's flow from the archive check to the end of the call, over the
// fake terminal (scripted caller, fake clock), a DOS drive in a temporary
// directory and a runner that plays the archiver.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "door/archive/archive_check.h"
#include "door/menu/door.h"
#include "door/menu/exit_call.h"
#include "door/menu/front.h"
#include "door/start/startup.h"
#include "door/sysop/hot_keys.h"
#include "door/terminal/call_fakes.h"
#include "shared/arkscope_cfg.h"
#include "shared/bbs_writer.h"
#include "shared/day_count.h"

namespace door {
namespace {

// The stand-in's verbose ZIP listing up to its first member.
const std::string kListingHead =
    "PKUNZIP  ZIP extract utility  version 1.10 for this host\r\n"
    "Lists, tests and extracts ZIP archives of PKZIP 1.x and 2.x.\r\n"
    "\r\n"
    "Searching ZIP: DEMO.ZIP\r\n"
    "\r\n"
    "  Length Method    Size  Ratio Date      Time    CRC-32 Attr Name\r\n"
    " ------  ------  ------ -----  --------  ----- -------- ---- ------------\r\n"
    "     120 Stored     120     0% 11-16-90  00:09 c5ac76b6 --w- README.TXT\r\n";

const std::string kZipListing =
    kListingHead +
    "    2028 Implode    673    67% 10-17-90  03:46 5fa4c7ac --w- MAPDEF\r\n"
    " ------          ------  ----                                -----\r\n"
    "    2148            793    63%                                    2\r\n";

const std::string kOneMemberListing =
    kListingHead +
    " ------          ------  ----                                -----\r\n"
    "     120            120     0%                                    1\r\n";

// One call's parts: the fake terminal (its line attached to the port, which
// start-up keeps), C: in a temporary directory with a BBS written at C:\BBS
// from `bbs`, and a runner that plays the archiver. run() writes the BBS and
// runs the whole door as the program does: run_door, from start-up to the
// end of the call. Tests change `bbs`, `args` or `listing` first.
struct Rig : FakeCall {
  bbs::Bbs bbs;
  std::vector<std::string> args = {"C:\\FILES\\DEMO.ZIP"};
  std::string listing = kZipListing;
  // The rows the prompt answers.
  std::span<const MenuCommand> commands = menu_commands();
  std::ostringstream problems;  // what the door says with no console to say it on
  int exit_code = -1;

  Rig() {
    bbs.sysop_first_name = "JANE";
    bbs.sysop_last_name = "SYSOP";
    bbs.bbs_name = "THE DEMO BBS";
    bbs.bbs_phone = "555-1234";
    bbs.areas = {{"General", "C:\\FILES\\", {}}};
    bbs.levels = {{10, 20, "A"}};
    bbs.caller.name = "JOHN DOE";
    bbs.caller.password = "Secret7";
    bbs.caller.security_level = 10;
    bbs.myfile_path = "C:\\BBS\\MYF\\MYFILE01.";
    bbs.myfile_area = "A";
    seconds_left(3600);
    runner.set_action([this](const dos::Command& c) {
      if (c.program == "PKUNZIP" && !listing.empty()) dos->write_file(c.output_file, listing);
      return 0;
    });
  }

  // The caller's log-off time: `seconds` after the fake clock's now, today.
  void seconds_left(double seconds) {
    bbs.caller.logoff_day = shared::date_to_day(*shared::parse_date(ft.clock.date_text()));
    bbs.caller.logoff_time = static_cast<std::int32_t>(ft.clock.now + seconds);
  }
  // The BBS on drive C, the door in the BBS directory, as the host leaves it.
  void write_board() {
    bbs::write_bbs(*dos, bbs);
    dos->change_directory("C:\\BBS");
  }
  // The whole door.
  void run() {
    write_board();
    exit_code = run_door(*call, args, problems, commands);
  }
  // Start-up only: the call record filled, the log open, the door in the
  // work directory.
  void start() {
    write_board();
    run_startup(args, *call);
  }
  void keys(double after, const std::string& bytes) {
    ft.caller_types_at(ft.clock.now + after, bytes);
  }
  bool ends_with(const std::string& text) const {
    return sent().size() >= text.size() &&
           sent().compare(sent().size() - text.size(), text.size(), text) == 0;
  }
};

bool log_ends_with_exit(const std::string& log, const std::string& text) {
  // hh:mm, the text, then the separator of 77 characters 196.
  const std::string tail = text + "\r\n" + std::string(77, '\xC4') + "\r\n";
  return log.size() >= tail.size() + 5 &&
         log.compare(log.size() - tail.size(), tail.size(), tail) == 0 &&
         log[log.size() - tail.size() - 3] == ':';
}

TEST(Flow, QuitThanksTheCallerAndCleansUp) {
  Rig rig;
  rig.keys(1, "q");
  rig.run();
  const std::string text = " Thank's for using ARKSCOPE / Returning to THE DEMO BBS";
  // The caller's own colours come back last.
  EXPECT_TRUE(rig.ends_with("Q\r\n\r\n" + text + "\x1b[0m"))
      << rig.sent().substr(rig.sent().size() - 100);
  EXPECT_EQ(count_of(rig.sent(), "\x0c"), 1u);
  EXPECT_NE(rig.sent().find(" 60\x1b[0;1;33;40m minute(s) left"), std::string::npos);
  EXPECT_TRUE(log_ends_with_exit(rig.log(), text)) << rig.log();
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-VVV"));
  EXPECT_TRUE(rig.tmp.has("BBS/VIEWCOMP.DAT"));
  EXPECT_EQ(rig.tmp.read("BBS/VIEWCOMP.DAT"), "");
  EXPECT_TRUE(rig.ft.line->closed());
  EXPECT_EQ(rig.dos->current_directory(), "C:\\BBS");
  EXPECT_EQ(rig.ft.call.myfile_path, "C:\\BBS\\MYF\\MYFILE01.ZIP");
  EXPECT_TRUE(rig.ft.call.myfile_typed);
  EXPECT_EQ(rig.exit_code, 0);
  // Start-up's text and log line came first.
  EXPECT_EQ(
      rig.sent().rfind("Retrieving... This might take long depending on the size of DEMO.ZIP", 0),
      0u);
  EXPECT_EQ(rig.log().find(" JOHN DOE Executed Arkscope with DEMO.ZIP on "), 5u) << rig.log();
}

TEST(Flow, IdleAndExpiryEndTheCallFromTheKeyWait) {
  // Nobody types: 240 seconds after the wait began.
  {
    Rig rig;
    const double start = rig.ft.clock.now;
    rig.run();
    const std::string text = " 5 minutes without activity / Returning to THE DEMO BBS";
    EXPECT_TRUE(rig.ends_with("\r\n\r\n" + text + "\x1b[0m"));
    EXPECT_TRUE(log_ends_with_exit(rig.log(), text));
    EXPECT_GT(rig.ft.clock.now - start, 240);
    EXPECT_LT(rig.ft.clock.now - start, 241);
  }
  // The time limit comes first, and is checked before idleness.
  {
    Rig rig;
    const double start = rig.ft.clock.now;
    rig.seconds_left(150);
    rig.run();
    const std::string text = " Time expired, returning to THE DEMO BBS";
    EXPECT_NE(rig.sent().find(" TWO MINUTES BEFORE ARKSCOPE EXPIRE !"), std::string::npos);
    EXPECT_NE(rig.sent().find(" 2\x1b[0;1;33;40m minute(s) left"), std::string::npos);
    EXPECT_TRUE(rig.ends_with("\r\n\r\n" + text + "\x1b[0m"));
    EXPECT_TRUE(log_ends_with_exit(rig.log(), text));
    EXPECT_GT(rig.ft.clock.now - start, 150);
    EXPECT_LT(rig.ft.clock.now - start, 151);
  }
}

// Time that has run out before the prompt (a drop file's 0 minutes, the
// front drawn past the limit) ends the call at once: no prompt and no
// negative count go out, only the expiry.
TEST(Flow, TimeGoneByThePromptEndsTheCallWithoutANegativeCount) {
  for (double seconds_left : {0.0, -1.0, -61.0}) {
    Rig rig;
    rig.bbs.caller.colour = false;
    rig.seconds_left(seconds_left);
    rig.ft.clock.now += 0.5;  // the start-up's own moment
    rig.keys(0, "Q");
    rig.run();
    const std::string text = " Time expired, returning to THE DEMO BBS";
    EXPECT_EQ(rig.sent().find(" minute(s) left"), std::string::npos) << seconds_left;
    EXPECT_TRUE(rig.ends_with("\r\n\r\n" + text)) << seconds_left;
    EXPECT_TRUE(log_ends_with_exit(rig.log(), text)) << seconds_left;
  }
}

TEST(Flow, TimeWarningsAboveThePrompt) {
  struct Case {
    double seconds_left;
    const char* warning;  // "" for none
    const char* minutes;
  } cases[] = {
      {150, " TWO MINUTES BEFORE ARKSCOPE EXPIRE !", " 2"},
      {90, " ONE MINUTE BEFORE ARKSCOPE EXPIRE !", " 1"},
      {59, " ARKSCOPE WILL EXPIRE IN LESS THAN A MINUTE !!!", " 0"},
      {200, "", " 3"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.bbs.caller.colour = false;
    rig.seconds_left(c.seconds_left);
    rig.keys(0, "Q");
    rig.run();
    const std::string prompt = std::string(c.minutes) + " minute(s) left, ENTER ARKSCOPE command";
    EXPECT_NE(rig.sent().find(prompt), std::string::npos) << c.seconds_left;
    for (const char* w : {"TWO MINUTES", "ONE MINUTE", "LESS THAN A MINUTE"}) {
      const bool expected = std::string(c.warning).find(w) != std::string::npos;
      EXPECT_EQ(rig.sent().find(w) != std::string::npos, expected) << c.seconds_left << " " << w;
    }
    if (*c.warning) {
      EXPECT_NE(rig.sent().find(std::string(c.warning) + "\r\n" + c.minutes), std::string::npos);
    }
  }
}

TEST(Flow, HangUpInTheMiddleOfTheBannerSendsNothingMore) {
  Rig rig;
  rig.ft.line->drop_after_sent(400);
  rig.run();
  EXPECT_EQ(rig.sent().size(), 400u);
  EXPECT_EQ(rig.sent().find("Thank"), std::string::npos);
  const std::string text = " User drop carrier / Returning to THE DEMO BBS";
  EXPECT_TRUE(log_ends_with_exit(rig.log(), text)) << rig.log();
  std::string screen;  // the text window's rows run together, as a line wraps
  for (int row = 1; row <= 24; ++row) screen += rig.ft.screen.row_text(row);
  EXPECT_NE(screen.find(text), std::string::npos);
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-VVV"));
  EXPECT_EQ(rig.tmp.read("BBS/VIEWCOMP.DAT"), "");
  EXPECT_TRUE(rig.ft.line->closed());
}

TEST(Flow, F10ClosesTheDoorOnlyOnceTheSysopWindowIsUp) {
  const console::KeyEvent home = console::extended_key(71), f10 = console::extended_key(68);
  {
    Rig rig;
    // The caller window of the status line: F10 is dead, an ordinary key.
    rig.ft.sysop_presses_at(rig.ft.clock.now + 0.5, f10);
    rig.keys(1, "Q");
    rig.run();
    EXPECT_TRUE(rig.ends_with(" Thank's for using ARKSCOPE / Returning to THE DEMO BBS\x1b[0m"));
  }
  {
    Rig rig;
    rig.ft.sysop_presses_at(rig.ft.clock.now + 0.5, home);
    rig.ft.sysop_presses_at(rig.ft.clock.now + 0.5, f10);
    rig.run();
    const std::string text = " SYSOP closed ARKSCOPE......returning to THE DEMO BBS";
    EXPECT_TRUE(rig.ends_with(text + "\x1b[0m"));
    EXPECT_TRUE(log_ends_with_exit(rig.log(), text));
  }
}

TEST(Flow, ColourOffSendsNoEscapeAndGTwiceComesBack) {
  {
    Rig rig;
    rig.bbs.caller.colour = false;
    rig.keys(1, "Q");
    rig.run();
    EXPECT_EQ(rig.sent().find('\x1b'), std::string::npos);
    EXPECT_NE(rig.sent().find("Presented by:  JANE SYSOP"), std::string::npos);
  }
  {
    Rig rig;
    rig.keys(1, "G");
    rig.keys(2, "g");
    rig.keys(3, "Q");
    rig.run();
    // One banner per colour step: on, off, on again.
    const std::string& s = rig.sent();
    const std::size_t first = s.find('\x0c'), second = s.find('\x0c', first + 1),
                      third = s.find('\x0c', second + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(s.find('\x0c', third + 1), std::string::npos);
    EXPECT_NE(s.substr(first, second - first).find('\x1b'), std::string::npos);
    EXPECT_EQ(s.substr(second, third - second).find('\x1b'), std::string::npos);
    EXPECT_NE(s.substr(third).find("\x1b[0;5;40m"), std::string::npos);
    EXPECT_NE(s.substr(0, second).rfind("ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): G"),
              std::string::npos);
    EXPECT_EQ(rig.ft.call.colour_mode, on_off(true));
  }
}

// The BBS's next line comes in the caller's own colours: a call that sent
// colour ends with one reset of the attributes, after everything else; a
// call that never did sends none.
TEST(Flow, TheCallsEndPutsTheCallersColoursBackOnlyAfterColour) {
  struct Case {
    bool colour;
    const char* keys;
    bool reset;
  } cases[] = {{true, "Q", true}, {false, "Q", false}, {true, "GQ", true}, {false, "GGQ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Rig rig;
    rig.bbs.caller.colour = c.colour;
    for (int i = 0; c.keys[i] != '\0'; ++i) rig.keys(i + 1, std::string(1, c.keys[i]));
    rig.run();
    const std::string text = " Thank's for using ARKSCOPE / Returning to THE DEMO BBS";
    EXPECT_TRUE(rig.ends_with(text + (c.reset ? "\x1b[0m" : "")))
        << rig.sent().substr(rig.sent().size() - 80);
    EXPECT_EQ(count_of(rig.sent(), "\x1b[0m"), c.reset ? 1u : 0u);
    EXPECT_TRUE(rig.ft.line->closed());
  }
}

TEST(Flow, ExpertModeSkipsTheFrontAndEBringsItBack) {
  Rig rig;
  rig.bbs.caller.expert = true;
  rig.keys(1, "E");
  rig.keys(2, "Q");
  rig.run();
  const std::string& s = rig.sent();
  const std::size_t echo = s.find("(D/R/C/T/V/G/E/?/Q): E");
  ASSERT_NE(echo, std::string::npos);
  const std::string before = s.substr(0, echo);
  EXPECT_EQ(before.find('\x0c'), std::string::npos);
  EXPECT_EQ(before.find("Presented by"), std::string::npos);
  EXPECT_EQ(before.find("[ D ]"), std::string::npos);
  const std::string after = s.substr(echo);
  EXPECT_NE(after.find('\x0c'), std::string::npos);
  EXPECT_NE(after.find("Presented by:  JANE SYSOP"), std::string::npos);
  EXPECT_NE(after.find("] ...... Display files in "), std::string::npos);
  EXPECT_EQ(rig.ft.call.expert_mode, on_off(false));
}

TEST(Flow, WithTheLocalDisplayOffOnlyTheMinutesChangeLocally) {
  Rig rig;
  rig.bbs.caller.local_screen = 0;
  rig.keys(1, "Q");
  rig.run();
  const console::Screen& screen = rig.ft.screen;
  EXPECT_EQ(screen.row_text(8).substr(25, 28), "LOCAL SCREEN WRITTING IS OFF");
  EXPECT_NE(screen.row_text(16).find("ARKSCOPE IN PROGRESS   [ DEMO.ZIP ]"), std::string::npos);
  // The prompt wrote its minutes over the status screen's, at row 17 column 28.
  EXPECT_EQ(screen.row_text(17).substr(27, 4), " 60 ");
  std::string all;
  for (int row = 1; row <= 24; ++row) all += screen.row_text(row);
  EXPECT_EQ(all.find("Presented by"), std::string::npos);
  EXPECT_NE(all.find(" Thank's for using ARKSCOPE / Returning to THE DEMO BBS"), std::string::npos);
  EXPECT_NE(rig.sent().find("Presented by:  JANE SYSOP"), std::string::npos);
}

TEST(Flow, KeysThatAreNoCommandOnlyRepeatThePrompt) {
  Rig rig;
  rig.bbs.myfile_path = shared::kPersonalOff;
  rig.bbs.caller.colour = false;
  rig.keys(1, "C");
  rig.keys(2, "7");
  rig.keys(3, "\r");
  rig.keys(4, "X");  // no command at all
  rig.keys(5, "Q");
  rig.run();
  EXPECT_EQ(count_of(rig.sent(), "ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q): "), 5u);
  EXPECT_EQ(count_of(rig.sent(), "\x0c"), 1u);
  EXPECT_EQ(count_of(rig.sent(), "[ C ]"), 0u);
  EXPECT_NE(rig.sent().find("(D/R/T/V/G/E/?/Q): \r\n 59"), std::string::npos);
  EXPECT_EQ(rig.ft.call.myfile_state, MyfileState::closed_for_call);
}

// The front as the caller gets it: from its form feed to the first prompt's
// own text.
std::string front_of(const std::string& sent) {
  const std::size_t start = sent.find('\x0c');
  return sent.substr(start, sent.find(" minute(s) left, ENTER", start) - start);
}

TEST(Flow, AFrontThatWouldOverflowTheCallersScreenLosesBlankLines) {
  struct Case {
    comm::WindowSize window;
    double seconds_left;
    std::size_t line_ends;  // from the form feed to the prompt's row
  } cases[] = {
      {{0, 0}, 3600, 24},   // told nothing: 25 rows, as always
      {{80, 0}, 3600, 24},  // columns only
      {{80, 25}, 3600, 24}, {{80, 50}, 90, 25},
      {{80, 24}, 3600, 23},  // the blank line after the menu goes
      {{80, 24}, 90, 23},    // and the one after the banner for the warning
      {{80, 20}, 3600, 21},  // all three go, and no more
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.bbs.caller.colour = false;
    rig.ft.memory_line.set_window(c.window);
    rig.seconds_left(c.seconds_left);
    rig.keys(1, "X");
    rig.keys(2, "Q");
    rig.run();
    const std::string front = front_of(rig.sent());
    EXPECT_EQ(count_of(front, "\r\n"), c.line_ends) << c.window.rows << " " << c.seconds_left;
    // The banner's top row starts the front whole, and a prompt that comes
    // again still starts on a line of its own.
    EXPECT_EQ(front.substr(0, 5), "\x0c\xdb\xdb\xdb\xdb");
    EXPECT_NE(rig.sent().find("(D/R/C/T/V/G/E/?/Q): \r\n"), std::string::npos);
  }
  // On 24 rows the front is the one of a caller who told nothing, less the
  // blank line after the menu.
  std::string fronts[2];
  for (int i = 0; i < 2; ++i) {
    Rig rig;
    rig.bbs.caller.colour = false;
    if (i == 1) rig.ft.memory_line.set_window({80, 24});
    rig.keys(1, "Q");
    rig.run();
    fronts[i] = front_of(rig.sent());
  }
  const std::string menu_end = "Return to THE DEMO BBS\r\n\r\n\r\n";
  ASSERT_NE(fronts[0].find(menu_end), std::string::npos) << fronts[0];
  EXPECT_EQ(fronts[1], fronts[0].replace(fronts[0].find(menu_end), menu_end.size(),
                                         "Return to THE DEMO BBS\r\n\r\n"));
}

TEST(Flow, EachCommandRunsUnderItsOwnStepOfTheTrap) {
  // Y fails with 53, which the trap skips: the prompt comes again, without
  // the front. X fails with 61, which ends the call: the log names X's step,
  // not the prompt's.
  const MenuCommand rows[] = {
      {'Y', "] ...... skipped", Tail::none, false, 98,
       [](Call&) { throw dos::DosError(dos::kFileNotFound, "C:\\GONE: file not found"); },
       Next::apply_colours},
      {'X', "] ...... failing", Tail::none, false, 99,
       [](Call&) { throw dos::DosError(dos::kDiskFull, "C:\\WORK: disk full"); }, Next::show_front},
  };
  Rig rig;
  rig.commands = rows;
  rig.keys(1, "Y");
  rig.keys(2, "X");
  rig.run();
  const std::string log = rig.log();
  EXPECT_NE(log.find(" 61 \r\n 99 \r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(" 34 "), std::string::npos) << log;
  EXPECT_EQ(log.find(" 98 "), std::string::npos) << log;
  EXPECT_EQ(count_of(rig.sent(), "\x0c"), 1u);
  EXPECT_EQ(count_of(rig.sent(), " minute(s) left"), 2u);
  EXPECT_TRUE(rig.ft.line->closed());
  EXPECT_EQ(rig.tmp.read("BBS/VIEWCOMP.DAT"), "");
}

TEST(Flow, EveryCommandRowHasAStepOfItsOwn) {
  std::set<int> steps;
  for (const MenuCommand& c : menu_commands()) {
    EXPECT_TRUE(steps.insert(c.step).second) << c.key << " shares step " << c.step;
    // No step of the door's own, and none of the call's end (whose steps
    // all run whatever happens).
    EXPECT_FALSE(is_end_step(command_step(c.step))) << c.key;
    EXPECT_THROW(step_row(command_step(c.step)), std::logic_error) << c.key;
    EXPECT_EQ(step_place(command_step(c.step)), TrapPlace::anywhere) << c.key;
    EXPECT_GT(c.step, step_number(Step::prompt)) << c.key;
  }
}

TEST(Flow, ArchivesThatCannotBeListedEndTheCall) {
  struct Case {
    std::string name;
    std::string listing;  // "" leaves no listing file (the archiver is missing)
    std::string text;
  } cases[] = {
      {"DEMO.ZIP",
       "PKUNZIP  ZIP extract utility\r\n\r\n\r\n\r\n\r\nPKUNZIP: can't find: "
       "C:\\FILES\\DEMO.ZIP\r\n",
       " DEMO.ZIP is not available.  Returning to THE DEMO BBS"},
      {"DEMO.ZIP", "", " DEMO.ZIP is not available.  Returning to THE DEMO BBS"},
      {"DEMO.PKA", kZipListing, " DEMO.PKA, is not archive.  Returning to THE DEMO BBS"},
      {"", kZipListing, " , is not archive.  Returning to THE DEMO BBS"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.args = c.name.empty() ? std::vector<std::string>{}
                              : std::vector<std::string>{"C:\\FILES\\" + c.name};
    rig.listing = c.listing;
    rig.run();
    EXPECT_TRUE(rig.ends_with("\r\n" + c.text)) << c.text;
    EXPECT_EQ(rig.sent().find('\x0c'), std::string::npos) << c.text;
    EXPECT_EQ(rig.sent().find("minute(s) left"), std::string::npos) << c.text;
    EXPECT_TRUE(log_ends_with_exit(rig.log(), c.text)) << rig.log();
    EXPECT_FALSE(rig.tmp.has("WORK/QX!-VVV"));
  }
}

TEST(Flow, AListingCutShortByAFullWorkFolderEndsTheCallSayingWhy) {
  Rig rig;
  // The archiver stopped in the middle of the listing; the work folder's
  // file-size limit is played by the runner, the probe by a full C:\WORK.
  rig.listing = kZipListing.substr(0, kZipListing.find("    2028"));
  rig.runner.set_action([&rig](const dos::Command& c) {
    rig.dos->write_file(c.output_file, rig.listing);
    rig.tmp.mkdir("WORK/QX!-DSK");  // the probe cannot be written either
    return 0;
  });
  rig.run();
  const std::string text = " DEMO.ZIP cannot be shown now.  Returning to THE DEMO BBS";
  EXPECT_TRUE(rig.ends_with("\r\n" + text)) << rig.sent();
  EXPECT_EQ(rig.sent().find("minute(s) left"), std::string::npos);
  EXPECT_TRUE(log_ends_with_exit(rig.log(), text)) << rig.log();
  EXPECT_NE(rig.log().find(" The listing of DEMO.ZIP was cut short: the work folder C:\\WORK "
                           "cannot be written ("),
            std::string::npos)
      << rig.log();
  EXPECT_EQ(rig.log().find("not available"), std::string::npos);
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-VVV"));
}

// The table has only 10: a caller of 9 is below every level of it.
TEST(Flow, ACallerWhoseLevelIsBelowTheTableIsToldAndTheCallEnds) {
  Rig rig;
  rig.bbs.caller.security_level = 9;
  rig.run();
  const std::string text =
      " Your security level has no access to ARKSCOPE / Returning to THE DEMO BBS";
  EXPECT_TRUE(rig.ends_with(text)) << rig.sent();
  EXPECT_EQ(rig.sent().find("minute(s) left"), std::string::npos);
  EXPECT_TRUE(log_ends_with_exit(rig.log(), text)) << rig.log();
  EXPECT_EQ(rig.tmp.read("BBS/VIEWCOMP.DAT"), "");
  EXPECT_EQ(rig.dos->current_directory(), "C:\\BBS");
  EXPECT_TRUE(rig.ft.line->closed());
  EXPECT_EQ(rig.exit_code, 0);
  EXPECT_EQ(rig.problems.str(), "");
}

TEST(Flow, AMissingHostFileEndsTheCallBeforeItStarts) {
  Rig rig;
  rig.write_board();
  rig.tmp.write("BBS/VIEWCOMP.DAT", "an earlier caller's notice");
  std::filesystem::remove(rig.tmp.path() + "/BBS/CALLINFO.BBS");
  rig.exit_code = run_door(*rig.call, rig.args, rig.problems);
  EXPECT_EQ(rig.exit_code, 0);
  EXPECT_EQ(rig.sent(), "");  // the line was never opened for the caller
  EXPECT_TRUE(rig.ft.line->closed());
  // Said locally and, with no console to show it, to the host.
  const std::string problems = rig.problems.str();
  EXPECT_EQ(problems.rfind("arkscope: ARKSCOPE cannot start: ", 0), 0u) << problems;
  EXPECT_NE(problems.find("CALLINFO.BBS"), std::string::npos) << problems;
  EXPECT_NE(rig.ft.screen.row_text(1).find("ARKSCOPE cannot start: "), std::string::npos);
  // The log takes the message and the separator; the old notice is gone.
  const std::string log = rig.log();
  EXPECT_NE(log.find(" ARKSCOPE cannot start: "), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 79), std::string(77, '\xC4') + "\r\n");
  EXPECT_EQ(rig.tmp.read("BBS/VIEWCOMP.DAT"), "");
  EXPECT_FALSE(rig.call->log.is_open());
}

TEST(Flow, PersonalArchiveStateForTheStartArchive) {
  using enum MyfileState;
  struct Case {
    std::string listing;
    std::string myfile_path;
    MyfileState state_before;
    MyfileState state_after;
  } cases[] = {
      {kOneMemberListing, "C:\\BBS\\MYF\\MYFILE01.", open, closed_for_archive},
      {kOneMemberListing, "C:\\BBS\\MYF\\MYFILE01.", closed_for_call, closed_for_call},
      {kZipListing, shared::kPersonalOff, open, closed_for_call},
      {kZipListing, "C:\\BBS\\MYF\\MYFILE01.", open, open},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.listing = c.listing;
    rig.bbs.myfile_path = c.myfile_path;
    if (c.state_before == open) {
      rig.keys(1, "Q");
      rig.run();
    } else {
      // A later archive of a call whose personal archive is closed already
      // (V): the check alone, after start-up.
      rig.start();
      rig.ft.call.myfile_state = c.state_before;
      check_archive(*rig.call);
    }
    EXPECT_EQ(rig.ft.call.myfile_state, c.state_after)
        << c.myfile_path << " " << static_cast<int>(c.state_before);
  }
  Rig rig;
  rig.keys(1, "Q");
  rig.run();
  EXPECT_EQ(rig.call->transferred_flags.size(), 4u);  // entries 0 to member_count
}

TEST(CleanUp, APersonalArchiveLeavesTheNoticeAndRunsTheCompanion) {
  Rig rig;
  rig.start();
  rig.ft.call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
  rig.call->myfile_made = true;
  rig.tmp.write("WORK/QX!-CCC");
  std::string handoff_seen, run_in;
  unsigned handoff_mode = 0;
  rig.runner.set_action([&](const dos::Command& c) {
    run_in = rig.dos->current_directory();
    handoff_seen = rig.tmp.read("BBS/ARKS.DAT");
    struct stat st {};
    if (::stat((rig.tmp / "BBS/ARKS.DAT").c_str(), &st) == 0) handoff_mode = st.st_mode & 0777;
    EXPECT_EQ(c.program, "ARKS.EXE");
    return 0;
  });
  clean_up(*rig.call);
  ASSERT_EQ(rig.runner.commands.size(), 1u);
  EXPECT_EQ(run_in, "C:\\BBS");
  EXPECT_NE(handoff_seen.find("Secret7\r\n"), std::string::npos);
  EXPECT_EQ(handoff_mode, 0600u) << "the password is readable by others";
  EXPECT_FALSE(rig.tmp.has("BBS/ARKS.DAT"));
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-CCC"));
  const std::string notice = rig.tmp.read("BBS/VIEWCOMP.DAT");
  EXPECT_NE(notice.find("(MYFILE01.ZIP)"), std::string::npos);
  EXPECT_EQ(notice.find("Secret7"), std::string::npos);
  EXPECT_TRUE(rig.ft.line->closed());
}

TEST(CleanUp, AFailingStepIsLoggedOnceAndTheEndStillComes) {
  Rig rig;
  rig.start();
  std::filesystem::remove(rig.tmp / "BBS/VIEWCOMP.DAT");  // emptied by the start
  rig.tmp.mkdir("BBS/VIEWCOMP.DAT");  // a directory: the notice cannot be created
  clean_up(*rig.call);
  const std::string log = rig.log();
  EXPECT_NE(log.find(" 54 \r\n"), std::string::npos) << log;
  EXPECT_EQ(count_of(log, " 54 \r\n"), 1u);
  EXPECT_TRUE(rig.ft.line->closed());
  EXPECT_FALSE(rig.call->log.is_open());
  EXPECT_TRUE(rig.runner.commands.empty());
}

// A disk that fills before ARKS.DAT is written (the file-size limit plays
// the full disk: the same error 61, in a child of its own): nothing is
// logged after the separator, the companion is not run (an earlier call's
// ARKS.DAT left behind is removed, not handed to it), and the end goes on.
// Exit codes: 0 as it should be; 3 something logged; 4 the companion ran;
// 5 an ARKS.DAT left; 6 the port still open; 7 no notice.
[[noreturn]] void hand_off_on_a_full_disk() {
  Rig rig;
  rig.start();
  rig.ft.call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
  rig.call->myfile_made = true;
  // ARKS.DAT past the limit, the notice and the log well within it.
  rig.ft.call.filespec_dir = "C:\\" + std::string(4000, 'F') + "\\";
  rig.tmp.write("BBS/ARKS.DAT", "AN EARLIER CALL'S HAND-OFF\r\n");
  const std::string before = rig.log();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  const struct rlimit limit = {2048, 2048};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
  clean_up(*rig.call);
  if (rig.log() != before) std::_Exit(3);
  if (!rig.runner.commands.empty()) std::_Exit(4);
  if (rig.tmp.has("BBS/ARKS.DAT")) std::_Exit(5);
  if (!rig.ft.line->closed()) std::_Exit(6);
  if (rig.tmp.read("BBS/VIEWCOMP.DAT").find("(MYFILE01.ZIP)") == std::string::npos) std::_Exit(7);
  std::_Exit(0);
}

TEST(CleanUp, AFullDiskAtTheHandOffLogsNothingAfterTheSeparatorAndRunsNoCompanion) {
  EXPECT_EXIT(hand_off_on_a_full_disk(), ::testing::ExitedWithCode(0), "");
}

TEST(CleanUp, AWorkDirectoryGoneByTheEndHoldsNothingToDelete) {
  Rig rig;
  rig.start();
  const std::string started = rig.log();
  rig.tmp.write("WORK/QX!-VVV");
  std::filesystem::remove_all(rig.tmp.path() + "/WORK");
  clean_up(*rig.call);
  EXPECT_EQ(rig.log(), started);  // nothing logged by the clean-up
  EXPECT_TRUE(rig.tmp.has("BBS/VIEWCOMP.DAT"));
  EXPECT_TRUE(rig.ft.line->closed());
}

}  // namespace
}  // namespace door
