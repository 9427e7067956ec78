// Whole calls, end to end: bbshost plays the host, dos runs VIEWCOMP.BAT,
// arkscope talks to the caller over a socket or a pseudo-terminal, the
// archiver stand-ins list the archives, and a real telnet client and tmux
// stand in for the people at either end.

#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "platform/dos/dos.h"
#include "shared/bbs_writer.h"
#include "tests/demo_call.h"
#include "tests/process_driver.h"
#include "tools/host_node.h"

namespace e2e {
namespace {

// The whole number that ends just before `at` (with its sign), or nothing.
std::optional<int> number_before(const std::string& text, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start == at) return std::nullopt;
  const int value = std::stoi(text.substr(start, at - start));
  return start > 0 && text[start - 1] == '-' ? -value : value;
}

TEST(Call, QuitFromAnArchiveOfEachFamily) {
  for (const std::string name : {"DEMO.ZIP", "DEMO.PAK", "GAMES.ICE"}) {
    SCOPED_TRACE(name);
    DemoBbs bbs;
    // The work directory is made when missing; the node's personal archive
    // of an earlier call goes, another node's stays.
    std::filesystem::remove_all(bbs.host("WORK"));
    for (const char* old : {"MYFILE01.ZIP", "MYFILE01.PAK", "MYFILE02.ZIP"})
      std::ofstream(bbs.host("BBS/MYF/") + old) << "old";
    Driven caller(host_call(bbs, {name}));
    ASSERT_TRUE(caller.wait_for(kPrompt)) << caller.output();
    const std::string shown = caller.output();
    EXPECT_TRUE(std::filesystem::is_directory(bbs.host("WORK")));
    EXPECT_EQ(files_starting_with(bbs.host("BBS/MYF"), "MYFILE"),
              std::vector<std::string>{"MYFILE02.ZIP"});

    // The banner: twelve framed lines of 78 characters with the demo's names.
    const std::size_t ff = shown.find('\x0c');
    ASSERT_NE(ff, std::string::npos);
    const auto lines = screen_lines(shown.substr(ff + 1));
    ASSERT_GE(lines.size(), 24u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(lines[i].size(), 78u) << i << ": " << lines[i];
    EXPECT_NE(lines[1].find(" Presented by:  JANE SYSOP ]"), std::string::npos);
    EXPECT_NE(lines[10].find("[ " + kBbsName + "   555-1234 ]"), std::string::npos);
    // The menu, then the prompt with the minutes left.
    EXPECT_EQ(lines[13], "                [ D ] ...... Display files in " + name);
    EXPECT_EQ(lines[21], "                [ Q ] ...... Return to " + kBbsName);
    const std::string prompt_line = lines.back();
    const std::size_t unit = prompt_line.find(" minute(s) left");
    ASSERT_NE(unit, std::string::npos) << prompt_line;
    EXPECT_EQ(prompt_line[0], ' ');
    const auto minutes = number_before(prompt_line, unit);
    ASSERT_TRUE(minutes.has_value()) << prompt_line;
    EXPECT_GE(*minutes, 58);
    EXPECT_LE(*minutes, 60);

    EXPECT_TRUE(
        caller.press("q", "Q\r\n\r\n Thank's for using ARKSCOPE / Returning to " + kBbsName));
    EXPECT_EQ(caller.wait_exit(), 0);

    const auto log = bbs.log_lines();
    ASSERT_GE(log.size(), 3u);
    const std::string& start = log[log.size() - 3];
    const std::string expected = " JOHN DOE Executed Arkscope with " + name + " on ";
    EXPECT_TRUE(starts_with_time(start) && start.compare(5, expected.size(), expected) == 0 &&
                start.size() == 5 + expected.size() + 10 &&
                is_digits(start, 5 + expected.size(), 2) && is_digits(start, start.size() - 4, 4))
        << start;
    bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
  }
}

TEST(Call, ArchivesThatCannotBeViewedEndTheCallAtOnce) {
  struct Case {
    std::string arg;
    std::string text;
  } cases[] = {
      {"C:\\FILES\\GENERAL\\NOPE.ZIP", " NOPE.ZIP is not available.  Returning to " + kBbsName},
      {"C:\\BBS\\AREA-A.BBS", " AREA-A.BBS, is not archive.  Returning to " + kBbsName},
      {"--no-archive", " , is not archive.  Returning to " + kBbsName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    DemoBbs bbs;
    Driven caller(host_call(bbs, {c.arg}));
    EXPECT_TRUE(caller.wait_for(c.text)) << caller.output();
    EXPECT_EQ(caller.wait_exit(), 0);
    EXPECT_EQ(caller.output().find("minute(s) left"), std::string::npos);
    EXPECT_EQ(caller.output().find('\x0c'), std::string::npos);
    bbs.expect_clean_end(c.text);
  }
  // Without an argument the name is empty everywhere.
  DemoBbs bbs;
  Driven caller(host_call(bbs, {"--no-archive"}));
  EXPECT_TRUE(caller.wait_for("Retrieving... This might take long depending on the size of \r\n"));
  caller.wait_exit();
  const auto log = bbs.log_lines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_NE(log[log.size() - 3].find(" Executed Arkscope with  on "), std::string::npos);
}

TEST(Call, ABbsThatCannotStartEndsTheCallCleanly) {
  // No ARKSCOPE.CFG: the door does not know it is in a BBS; it leaves nothing.
  {
    DemoBbs bbs;
    std::filesystem::remove(bbs.host("BBS/ARKSCOPE.CFG"));
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true));
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_FALSE(host_file_exists(bbs.host("BBS/ARKSCOPE.LOG")));
    EXPECT_FALSE(host_file_exists(bbs.host("BBS/VIEWCOMP.DAT")));
    EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
  }
  // A short CALLINFO.BBS: logged, and an old notice does not survive.
  {
    DemoBbs bbs;
    std::ofstream(bbs.host("BBS/CALLINFO.BBS"), std::ios::binary | std::ios::trunc) << "1\r\n2\r\n";
    std::ofstream(bbs.host("BBS/VIEWCOMP.DAT"), std::ios::binary) << "an old notice\r\n";
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true));
    EXPECT_EQ(door.wait_exit(), 0);
    const auto log = bbs.log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(starts_with_time(log[0]) &&
                log[0].compare(5, 24, " ARKSCOPE cannot start: ") == 0 &&
                log[0].find("CALLINFO.BBS") != std::string::npos)
        << log[0];
    EXPECT_EQ(log[1], kSeparator);
    EXPECT_EQ(read_host_file(bbs.host("BBS/VIEWCOMP.DAT")), "");
  }
  // A caller's line that cannot be opened: nobody to talk to, logged.
  {
    DemoBbs bbs;
    Launch launch = direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true);
    for (std::string& e : launch.env)
      if (e.rfind("DOS_COM1=", 0) == 0) e = "DOS_COM1=" + bbs.host("no-such-tty");
    Driven door(launch);
    EXPECT_EQ(door.wait_exit(), 0);
    const auto log = bbs.log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(" ARKSCOPE cannot start: the caller's line cannot be opened (DOS_COM1: "),
              std::string::npos)
        << log[0];
    EXPECT_EQ(log[1], kSeparator);
    EXPECT_EQ(read_host_file(bbs.host("BBS/VIEWCOMP.DAT")), "");
    EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
  }
  // The same, with the door's output closed by the host: writing the
  // message there must not kill the door before its log line and notice.
  {
    DemoBbs bbs;
    std::ofstream(bbs.host("BBS/CALLINFO.BBS"), std::ios::binary | std::ios::trunc) << "1\r\n";
    std::ofstream(bbs.host("BBS/VIEWCOMP.DAT"), std::ios::binary) << "an old notice\r\n";
    Launch launch = direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true);
    launch.broken_output = true;
    Driven door(launch);
    EXPECT_EQ(door.wait_exit(), 0);
    const auto log = bbs.log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], kSeparator);
    EXPECT_EQ(read_host_file(bbs.host("BBS/VIEWCOMP.DAT")), "");
  }
  // A security level below every level of the BBS's table (5, 10, 100):
  // the caller is told.
  {
    DemoBbs bbs;
    bbs.change_caller([](bbs::Caller& c) { c.security_level = 4; });
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true));
    const std::string text =
        " Your security level has no access to ARKSCOPE / Returning to " + kBbsName;
    EXPECT_TRUE(door.wait_for(text)) << door.output();
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_EQ(door.output().find('\x0c'), std::string::npos);
    bbs.expect_clean_end(text);
  }
}

TEST(Call, APersonalArchiveSettingThatMatchesNothingIsNoObstacle) {
  // The personal-archive directory is missing: there is no old archive to
  // delete, and the call goes on to the menu.
  {
    DemoBbs bbs;
    std::filesystem::remove_all(bbs.host("BBS/MYF"));
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true));
    ASSERT_TRUE(door.wait_for(kPrompt)) << door.output();
    EXPECT_TRUE(door.press("Q", "Returning to " + kBbsName)) << door.output();
    EXPECT_EQ(door.wait_exit(), 0);
    bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
  }
  // An empty personal-archive line deletes nothing of the work directory.
  {
    DemoBbs bbs;
    std::ofstream(bbs.host("BBS/ARKSCOPE.CFG"), std::ios::binary | std::ios::trunc)
        << "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\n\r\nE\r\nEXTRA\r\n";
    std::filesystem::create_directories(bbs.host("WORK"));
    std::ofstream(bbs.host("WORK/KEEPME"), std::ios::binary) << "mine\r\n";
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true));
    ASSERT_TRUE(door.wait_for(kPrompt)) << door.output();
    EXPECT_TRUE(door.press("Q", "Returning to " + kBbsName)) << door.output();
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_TRUE(host_file_exists(bbs.host("WORK/KEEPME")));
  }
}

TEST(Call, TimeExpiredAtTheFirstKeyWait) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (local.tm_hour == 0 && local.tm_min < 5)
    GTEST_SKIP() << "a log-off in the past would be yesterday's";
  DemoBbs bbs;
  bbs.change_caller([](bbs::Caller& c) { bbs::give_minutes(c, -2); });
  Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true));
  const std::string text = " Time expired, returning to " + kBbsName;
  EXPECT_TRUE(door.wait_for("\r\n\r\n" + text)) << door.output();
  // The time gone by the prompt: the call ends there, no negative count shown.
  EXPECT_EQ(door.output().find(" minute(s) left"), std::string::npos) << door.output();
  EXPECT_EQ(door.wait_exit(), 0);
  bbs.expect_clean_end(text);
}

TEST(Call, CallerHangsUpWhileTheBannerGoesOut) {
  DemoBbs bbs;
  Driven caller(host_call(bbs, {"DEMO.ZIP"}));
  ASSERT_TRUE(caller.wait_for("Retrieving..."));
  caller.hang_up();
  EXPECT_EQ(caller.wait_exit(), 0);
  bbs.expect_clean_end(" User drop carrier / Returning to " + kBbsName);
}

// A hostile line, with a fixed seed: bytes of every kind (NULs, stray and
// cut escape sequences, telnet commands and a subnegotiation that never
// ends) sent at a random point of the banner or the prompt, then a hang-up
// there. Small socket buffers make the door's writes wait on our reads, so
// the hang-up lands where we stopped reading. Every call must end at once
// as a carrier loss, cleanly.
TEST(Call, AHostileLineHangsUpAtManyOffsets) {
  DemoBbs bbs;
  std::mt19937 random(20261223);
  const std::string commands = "DRCTV?GEQdrctvgeq";
  for (int round = 0; round < 16; ++round) {
    const bool telnet = round % 2 == 1;
    const std::size_t offset = random() % 3600;
    std::string junk;
    const std::size_t length = 1 + random() % 300;
    while (junk.size() < length) {
      const char c = static_cast<char>(random() % 256);
      if (commands.find(c) == std::string::npos) junk += c;
      if (random() % 16 == 0) junk += "\x1b[";
      if (telnet && random() % 16 == 0) junk += "\xff\xfa\x18";  // IAC SB, no SE
      if (telnet && random() % 16 == 0)
        junk += std::string("\xff") + static_cast<char>(251 + random() % 4);
    }
    SCOPED_TRACE("round " + std::to_string(round) + " at byte " + std::to_string(offset));
    Launch launch = direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", true);
    if (telnet)
      for (std::string& e : launch.env)
        if (e == "DOS_COM1=fd:3") e = "DOS_COM1=telnet:3";
    launch.line_buffer = 1;
    Driven door(launch);
    door.wait_bytes(offset / 2);
    door.send(junk);
    door.wait_bytes(offset);
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    bbs.expect_clean_end(" User drop carrier / Returning to " + kBbsName);
  }
}

TEST(Call, TheHostReportsANoticeItCannotRead) {
  // VIEWCOMP.DAT is a directory: the door cannot write it, the host cannot
  // read it; the host says so and still gives the door's exit code.
  DemoBbs bbs;
  std::filesystem::create_directory(bbs.host("BBS/VIEWCOMP.DAT"));
  Driven caller(host_call(bbs, {"C:\\FILES\\GENERAL\\NOPE.ZIP"}));
  EXPECT_EQ(caller.wait_exit(), 0) << caller.output();
  EXPECT_NE(caller.output().find("VIEWCOMP.DAT: cannot be read"), std::string::npos)
      << caller.output();
}

// The caller's screen is this terminal, and nobody reads it (the test never
// does): the relay gives it up after DOS_LINE_TIMEOUT, hangs the door's
// line up, and bbshost ends instead of waiting on the terminal for good.
TEST(Call, ACallersScreenThatNobodyReadsIsDroppedAfterTheTimeLimit) {
  DemoBbs bbs;
  Launch launch = host_call(bbs, {"DEMO.ZIP"});
  launch.env.push_back("DOS_LINE_TIMEOUT=2");
  Driven caller(launch);
  // E (expert mode on, off) draws the front again each time, until the
  // terminal holds all it takes.
  for (int waited = 0; waited < 60000 && process_running(caller.pid()); waited += 300) {
    caller.send("E");
    usleep(300000);
  }
  EXPECT_FALSE(process_running(caller.pid()));
  const std::string log = read_host_file(bbs.host("BBS/ARKSCOPE.LOG"));
  EXPECT_NE(log.find(" User drop carrier"), std::string::npos) << log;
  EXPECT_EQ(caller.wait_exit(), 0);
}

TEST(Call, TheHostWithoutTheDosProgramSaysSo) {
  DemoBbs bbs;
  Scratch alone;  // bbshost by itself, with no dos beside it
  const std::string host = alone.path() + "/bbshost";
  std::filesystem::copy_file(bin_dir() + "/bbshost", host);
  Driven caller(program({host, "call", bbs.root(), "DEMO.ZIP"}));
  EXPECT_EQ(caller.wait_exit(), 1);
  EXPECT_NE(caller.output().find("/dos: No such file or directory"), std::string::npos)
      << caller.output();
}

TEST(Call, HangUpSignalsEndTheCallAsACarrierLoss) {
  struct Case {
    int signal;
    bool remote;
  } cases[] = {{SIGHUP, true},   {SIGTERM, true}, {SIGINT, true},
               {SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.remote ? " remote" : " local"));
    DemoBbs bbs;
    if (!c.remote) bbs.change_caller([](bbs::Caller& caller) { caller.local_call = true; });
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", c.remote));
    ASSERT_TRUE(door.wait_for("ENTER ARKSCOPE command")) << door.output();
    const std::size_t before = door.output().size();
    kill(door.pid(), c.signal);
    EXPECT_EQ(door.wait_exit(), 0);
    if (c.remote) {
      EXPECT_EQ(door.output().find("User drop carrier", before), std::string::npos);
    }
    bbs.expect_clean_end(" User drop carrier / Returning to " + kBbsName);
  }
}

// A console setting that names the caller's own line (here /dev/tty, the
// caller's pseudo-terminal) is refused: the sysop's screen would go to the
// caller and the caller's bytes would count as the sysop's keys.
TEST(Call, TheCallersLineIsNeverTheConsole) {
  DemoBbs bbs;
  Launch launch = direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", false);
  launch.env.push_back("DOS_COM1=fd:0");
  launch.env.push_back("DOS_CONSOLE=/dev/tty");
  Driven door(launch);
  ASSERT_TRUE(door.wait_for(kPrompt)) << door.output();
  EXPECT_NE(door.output().find("arkscope: no local console: /dev/tty is the caller's line"),
            std::string::npos);
  EXPECT_EQ(door.output().find("\x1b[?1049h"), std::string::npos);  // no console drawn here
  EXPECT_TRUE(door.press("Q", " Thank's for using ARKSCOPE / Returning to " + kBbsName));
  EXPECT_EQ(door.wait_exit(), 0);
  bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
}

// A signal to the door's whole process group (a Ctrl+C at a serving host)
// also ends the archiver the door is running, so the listing step fails;
// the call still ends as the hang-up it is, not by the error trap's
// log-and-exit. The archiver here is a script in the work directory, where
// the door looks for programs first, that signals the door and dies.
TEST(Call, AHangUpSignalThatEndsTheArchiverToo) {
  for (bool remote : {true, false}) {
    SCOPED_TRACE(remote ? "remote" : "local");
    DemoBbs bbs;
    if (!remote) bbs.change_caller([](bbs::Caller& caller) { caller.local_call = true; });
    const std::string script = bbs.host("WORK/PKUNZIP");
    std::ofstream(script) << "#!/bin/sh\nkill -TERM $PPID\nexit 1\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    Driven door(direct_door(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP", remote));
    EXPECT_EQ(door.wait_exit(), 0);
    bbs.expect_clean_end(" User drop carrier / Returning to " + kBbsName);
  }
}

TEST(Call, SignalsToTheHostOfALocalCallEndItThroughTheDoor) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    DemoBbs bbs;
    Launch l = program({bin_dir() + "/bbshost", "call", bbs.root(), "DEMO.ZIP", "--local"});
    Driven host(l);
    ASSERT_TRUE(host.wait_for("ENTER ARKSCOPE command")) << host.output();
    kill(host.pid(), sig);
    EXPECT_EQ(host.wait_exit(), 0);
    EXPECT_NE(host.output().find("--- what the door left ---"), std::string::npos);
    bbs.expect_clean_end(" User drop carrier / Returning to " + kBbsName);
  }
}

TEST(Call, ALocalDoorKilledMidCallLeavesTheTerminalRestored) {
  DemoBbs bbs;
  const std::string stty = bbs.host("stty.txt");
  Driven host(program({"/bin/sh", "-c",
                       bin_dir() + "/bbshost call " + bbs.root() + " DEMO.ZIP --local; stty -a > " +
                           stty + "; echo HOST-DONE"}));
  ASSERT_TRUE(host.wait_for("ENTER ARKSCOPE command")) << host.output();
  const pid_t door = door_of(bbs.root());
  ASSERT_GT(door, 0);
  kill(door, SIGKILL);  // no clean-up of its own at all
  ASSERT_TRUE(host.wait_for("HOST-DONE")) << host.output();
  const std::string settings = read_host_file(stty);
  EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
  EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
  EXPECT_NE(host.output().find("\x1b[?1049l"), std::string::npos);
}

TEST(Call, ASignalToTheHostOfALocalCallReachesOnlyTheDoor) {
  // The host runs inside a shell script's job: the script goes on after the call.
  DemoBbs bbs;
  Driven shell(program(
      {"/bin/sh", "-c",
       bin_dir() + "/bbshost call " + bbs.root() + " DEMO.ZIP --local; echo SHELL-GOES-ON"}));
  ASSERT_TRUE(shell.wait_for("ENTER ARKSCOPE command")) << shell.output();
  const pid_t host = process_of("bbshost", "cmdline", bbs.root());
  ASSERT_GT(host, 0);
  kill(host, SIGTERM);
  EXPECT_TRUE(shell.wait_for("SHELL-GOES-ON")) << shell.output();
  EXPECT_EQ(shell.wait_exit(), 0);
  bbs.expect_clean_end(" User drop carrier / Returning to " + kBbsName);
}

TEST(Call, ColourOffSendsNoEscapeByteAtAll) {
  DemoBbs bbs;
  bbs.change_caller([](bbs::Caller& c) { c.colour = false; });
  Driven caller(host_call(bbs, {"TOOLS.ICE"}));
  ASSERT_TRUE(caller.wait_for(kPrompt));
  EXPECT_TRUE(caller.press("Q", "Returning to " + kBbsName));
  EXPECT_EQ(caller.wait_exit(), 0);
  EXPECT_NE(caller.output().find("Presented by:  JANE SYSOP"), std::string::npos);
  EXPECT_EQ(caller.output().find('\x1b'), std::string::npos);
}

TEST(Call, TelnetClientCallsTheServer) {
  DemoBbs bbs;
  Driven server(program(
      {bin_dir() + "/bbshost", "serve", bbs.root(), "--listen", "127.0.0.1:0", "DEMO.ZIP"}));
  ASSERT_TRUE(server.wait_for("\n")) << server.output();
  const std::string banner = server.output();
  const std::string listening = "listening on 127.0.0.1:";
  const std::size_t at = banner.find(listening);
  ASSERT_NE(at, std::string::npos) << banner;
  const std::string port = std::to_string(std::stoi(banner.substr(at + listening.size())));

  // Two callers at once, each on a node of its own.
  Driven first(program({"/usr/bin/telnet", "127.0.0.1", port}));
  ASSERT_TRUE(first.wait_for("Presented by:  JANE SYSOP")) << first.output();
  ASSERT_TRUE(first.wait_for(kPrompt)) << first.output();
  Driven second(program({"/usr/bin/telnet", "127.0.0.1", port}));
  ASSERT_TRUE(second.wait_for(kPrompt)) << second.output();
  for (Driven* telnet : {&second, &first}) {
    EXPECT_TRUE(telnet->press("Q", " Thank's for using ARKSCOPE / Returning to " + kBbsName))
        << telnet->output();
    EXPECT_TRUE(telnet->wait_for("Connection closed")) << telnet->output();
    EXPECT_EQ(telnet->wait_exit(), 0);
  }
  for (const char* node : {"NODE1", "NODE2"}) {
    const std::string log = read_host_file(bbs.host(std::string(node) + "/ARKSCOPE.LOG"));
    EXPECT_NE(log.find(" Thank's for using ARKSCOPE / Returning to " + kBbsName), std::string::npos)
        << node;
  }
  EXPECT_TRUE(files_starting_with(bbs.host("WORK1"), "QX!").empty());
  EXPECT_TRUE(files_starting_with(bbs.host("WORK2"), "QX!").empty());
}

// ./run demo itself, on this build (it finds nothing to build) and a demo
// BBS of the test's own.
TEST(Demo, RunDemoInTmuxShowsTheBannerAndQRestoresTheTerminal) {
  Scratch scratch;
  Tmux tmux;
  const std::string build_dir = bin_dir().substr(0, bin_dir().rfind('/'));
  const std::string stty = scratch.path() + "/stty.txt";
  ASSERT_EQ(tmux.run({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "25",
                      "cd " + std::string(ARKS_SOURCE_DIR) + " && ARKS_BUILD_DIR=" + build_dir +
                          " ARKS_DEMO_DIR=" + scratch.path() + "/demo ./run demo; stty -a > " +
                          stty + "; echo DEMO-DONE; sleep 30"}),
            0);
  ASSERT_TRUE(tmux.wait_screen("Presented by:  JANE SYSOP", 60000)) << tmux.screen();
  EXPECT_TRUE(tmux.wait_screen("ENTER ARKSCOPE command", 5000)) << tmux.screen();
  tmux.run({"send-keys", "-t", "demo", "q"});
  ASSERT_TRUE(tmux.wait_screen("DEMO-DONE", 10000)) << tmux.screen();
  const std::string settings = read_host_file(stty);
  EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
  EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
  EXPECT_NE(tmux.screen().find("Thank's for using ARKSCOPE"), std::string::npos) << tmux.screen();
}

}  // namespace
}  // namespace e2e
