// The work folder failing under a call that is under way: it fills up, or
// turns read-only, while the caller is at the menu, then the caller reads a
// member (R) or copies one into the personal archive (C). The door runs in
// a mount namespace of its own, its work folder a small tmpfs (full) or a
// bind mount of itself (read-only), so the fault is real and touches
// nothing outside the call.

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kReturn = "C/R ";
const std::string kBigLine = "a line of the big member, long enough to fill a disk quickly\r\n";
constexpr int kBigLines = 8000;  // about 500 KB extracted

enum class Fault { full, read_only };

// The door, as VIEWCOMP.BAT starts it on a socket line, below a shell in a
// mount namespace of its own in which the folder `folder` (the work folder
// by default) is mounted over: a tmpfs of 24 MiB (to be filled; the
// stand-ins keep 16 MiB of a disk free) or the folder itself (to be made
// read-only). When the door has exited the shell lists what the folder
// still holds into BBS/LEFT and copies it to the folder's name + ".AFTER"
// (a tmpfs goes with the namespace).
Launch door_in_own_namespace(const DemoBbs& bbs, const std::string& archive, Fault fault,
                             const std::string& folder = "WORK") {
  Launch l = direct_door(bbs, archive, true);
  const std::string mount = fault == Fault::full ? "mount -t tmpfs -o size=24m tmpfs \"$1\""
                                                 : "mount --bind \"$1\" \"$1\"";
  const std::string script = mount +
                             " || exit 97\n"
                             "dir=$1; left=$2; shift 2\n"
                             "\"$@\"; rc=$?\n"
                             "ls -A \"$dir\" > \"$left\"\n"
                             "mkdir -p \"$dir.AFTER\" && cp -a \"$dir\"/. \"$dir.AFTER\"/\n"
                             "exit $rc\n";
  std::vector<std::string> argv = {"/usr/bin/unshare",
                                   "-m",
                                   "--propagation",
                                   "private",
                                   "/bin/sh",
                                   "-c",
                                   script,
                                   "sh",
                                   bbs.host(folder),
                                   bbs.host("BBS/LEFT")};
  argv.insert(argv.end(), l.argv.begin(), l.argv.end());
  l.argv = argv;
  return l;
}

// Runs a program to its end; its exit code.
int run(std::vector<std::string> argv) {
  Driven p(program(std::move(argv)));
  return p.wait_exit(30000);
}

// A folder as the door sees it.
std::string seen(pid_t door, const DemoBbs& bbs, const std::string& folder = "WORK") {
  return "/proc/" + std::to_string(door) + "/root" + bbs.host(folder);
}

// Fills the door's tmpfs folder but for `keep` bytes.
void fill_but(pid_t door, const DemoBbs& bbs, std::size_t keep,
              const std::string& folder = "WORK") {
  const std::string path = seen(door, bbs, folder);
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(path.c_str(), &fs), 0);
  const std::size_t avail = fs.f_bavail * fs.f_frsize;
  ASSERT_GT(avail, keep);
  std::ofstream filler(path + "/FILLER", std::ios::binary);
  const std::string block(4096, 'f');
  for (std::size_t n = 0; n + block.size() <= avail - keep; n += block.size()) filler << block;
  filler.close();
  ASSERT_TRUE(filler);
}

void make_read_only(pid_t door, const DemoBbs& bbs, bool ro, const std::string& folder = "WORK") {
  ASSERT_EQ(run({"/usr/bin/nsenter", "-t", std::to_string(door), "-m", "/usr/bin/mount", "-o",
                 std::string("remount,bind,") + (ro ? "ro" : "rw"), bbs.host(folder)}),
            0);
}

// The door below the namespace's shell.
pid_t door_below(Driven& line) {
  for (int i = 0; i < 400; ++i) {
    auto found = descendants_named(line.pid(), "arkscope");
    if (!found.empty()) return found.front();
    line.drain(25);
  }
  return -1;
}

// Waits for the log to hold `text`; gives the log.
std::string log_with(const DemoBbs& bbs, Driven& line, const std::string& text) {
  std::string log;
  for (int waited = 0; waited < 20000; waited += 50) {
    log = read_host_file(bbs.host("BBS/ARKSCOPE.LOG"));
    if (log.find(text) != std::string::npos) break;
    line.drain(50);
  }
  return log;
}

// A ZIP of four members: BIG.TXT (about 500 KB once extracted) and three
// small ones.
std::string make_four(const DemoBbs& bbs) {
  const std::string dir = bbs.host("make");
  std::filesystem::create_directories(dir);
  {
    std::ofstream big(dir + "/BIG.TXT", std::ios::binary);
    for (int i = 0; i < kBigLines; ++i) big << kBigLine;
  }
  for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"})
    std::ofstream(dir + "/" + name, std::ios::binary) << "the text of " << name << "\r\n";
  Driven zip(program({"/usr/bin/zip", "-q", "-j", bbs.host("FILES/GENERAL/FOUR.ZIP"),
                      dir + "/BIG.TXT", dir + "/ONE.TXT", dir + "/TWO.TXT", dir + "/THREE.TXT"}));
  EXPECT_EQ(zip.wait_exit(), 0) << zip.output();
  std::filesystem::remove_all(dir);
  return "C:\\FILES\\GENERAL\\FOUR.ZIP";
}

// The work folder fills up or turns read-only while the caller is at the
// menu; then R (BIG.TXT) and C (BIG.TXT). The caller is told the member
// could not be extracted, no part of it is shown or transferred, the log
// names the folder's fault, the call goes on; once the folder is whole
// again the same member reads and transfers in full, and nothing of the
// failed attempt counted (the half rule of four members would otherwise
// close C after the first success). No scratch file is left.
TEST(FaultsFolder, AWorkFolderFullOrReadOnlyAtReadAndCopy) {
  if (run({"/usr/bin/unshare", "-m", "/bin/true"}) != 0)
    GTEST_SKIP() << "no mount namespace of our own here (it needs root)";
  for (Fault fault : {Fault::full, Fault::read_only}) {
    for (char command : {'R', 'C'}) {
      SCOPED_TRACE(std::string(fault == Fault::full ? "full" : "read-only") + " at " + command);
      DemoBbs bbs;
      const std::string archive = make_four(bbs);
      DoorCaller caller(door_in_own_namespace(bbs, archive, fault));
      ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
      const pid_t door = door_below(caller.line);
      ASSERT_GT(door, 0);
      if (fault == Fault::full) {
        ASSERT_NO_FATAL_FAILURE(fill_but(door, bbs, 4096));
      } else {
        ASSERT_NO_FATAL_FAILURE(make_read_only(door, bbs, true));
      }
      ASSERT_TRUE(caller.key(command, kNumberPrompt)) << tail(caller.line.output());
      std::size_t from = caller.line.output().size();
      const std::string failed = command == 'R' ? "BIG.TXT could not be extracted"
                                                : "Transfer failed: BIG.TXT could not be extracted";
      ASSERT_TRUE(caller.choose("1", failed)) << tail(caller.line.output());
      std::string shown = caller.since(from);
      EXPECT_EQ(shown.find("a line of the big member"), std::string::npos) << tail(shown);
      EXPECT_EQ(shown.find("Transfer was successfully."), std::string::npos) << tail(shown);
      const std::string why = fault == Fault::full ? "the work folder C:\\WORK is full"
                                                   : "the work folder C:\\WORK is read-only";
      // The log line follows what the caller sees.
      const std::string log = log_with(bbs, caller.line, failed + ": ");
      EXPECT_NE(log.find(failed + ": " + why + "\r\n"), std::string::npos) << log;
      EXPECT_EQ(log.find("BIG.TXT WAS READ"), std::string::npos) << log;
      EXPECT_EQ(log.find("BIG.TXT is added to"), std::string::npos) << log;

      // The folder whole again: the same member, in full.
      if (fault == Fault::full) {
        std::filesystem::remove(seen(door, bbs) + "/FILLER");
      } else {
        ASSERT_NO_FATAL_FAILURE(make_read_only(door, bbs, false));
      }
      if (command == 'R') {
        ASSERT_TRUE(caller.key('\r', kNumberPrompt)) << tail(caller.line.output());
        from = caller.line.output().size();
        ASSERT_TRUE(caller.choose("1", kMorePrompt)) << tail(caller.line.output());
        EXPECT_NE(caller.since(from).find(kBigLine), std::string::npos);
        ASSERT_TRUE(caller.key('N', kReturn)) << tail(caller.line.output());
        ASSERT_TRUE(caller.key('\r', kNumberPrompt)) << tail(caller.line.output());
        ASSERT_TRUE(caller.type("999", kPrompt)) << tail(caller.line.output());
      } else {
        ASSERT_TRUE(caller.key('Y', kNumberPrompt)) << tail(caller.line.output());
        ASSERT_TRUE(caller.choose("1", "Transfer was successfully." + kQuestion))
            << tail(caller.line.output());
        ASSERT_TRUE(caller.key('N', kPrompt)) << tail(caller.line.output());
      }
      ASSERT_TRUE(caller.key('Q', "Returning to " + kBbsName)) << tail(caller.line.output());
      EXPECT_EQ(caller.line.wait_exit(30000), 0);
      const std::string thanks = " Thank's for using ARKSCOPE / Returning to " + kBbsName;
      EXPECT_EQ(read_host_file(bbs.host("BBS/LEFT")), "");
      if (command == 'R') {
        bbs.expect_clean_end(thanks);
      } else {
        // The notice names the personal archive; the rest as every call ends.
        const auto lines = bbs.log_lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 2].substr(5), thanks);
        EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
        // The whole member went into the personal archive.
        Driven list(program({"/usr/bin/unzip", "-l", bbs.host("BBS/MYF/MYFILE01.ZIP")}));
        EXPECT_EQ(list.wait_exit(), 0);
        EXPECT_NE(list.output().find(std::to_string(kBigLines * kBigLine.size()) + "  "),
                  std::string::npos)
            << list.output();
      }
    }
  }
}

// A call under a file-size limit (256 KiB) that lets the door and the
// work folder's probe write all they need, but not the 500 KB member: the
// stand-in refuses BIG.TXT for want of room and says so by its exit
// status. R and C tell it as a full work folder, though a probe would find
// room; the small members read and transfer as ever.
TEST(FaultsFolder, AMemberOverTheFileSizeLimitIsAFullWorkFolderAtReadAndCopy) {
  for (char command : {'R', 'C'}) {
    SCOPED_TRACE(command);
    DemoBbs bbs;
    const std::string archive = make_four(bbs);
    Launch limited = direct_door(bbs, archive, true);
    limited.argv.insert(limited.argv.begin(), {"/usr/bin/prlimit", "--fsize=262144"});
    DoorCaller caller(limited);
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
    ASSERT_TRUE(caller.key(command, kNumberPrompt)) << tail(caller.line.output());
    const std::size_t from = caller.line.output().size();
    const std::string failed = command == 'R' ? "BIG.TXT could not be extracted"
                                              : "Transfer failed: BIG.TXT could not be extracted";
    ASSERT_TRUE(caller.choose("1", failed)) << tail(caller.line.output());
    // R ends on the press-return prompt, C on its question.
    ASSERT_TRUE(caller.line.wait_for(command == 'R' ? kReturn : kQuestion, 10000, from))
        << tail(caller.line.output());
    const std::string log = log_with(bbs, caller.line, failed + ": ");
    EXPECT_NE(log.find("      " + failed + ": the work folder C:\\WORK is full\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("BIG.TXT WAS READ"), std::string::npos) << log;
    EXPECT_EQ(caller.since(from).find("is currupted"), std::string::npos)
        << tail(caller.since(from));
    EXPECT_EQ(caller.since(from).find("a line of the big member"), std::string::npos);
    if (command == 'R') {
      ASSERT_TRUE(caller.key('\r', kNumberPrompt)) << tail(caller.line.output());
      const std::size_t small = caller.line.output().size();
      ASSERT_TRUE(caller.choose("2", "the text of ONE.TXT")) << tail(caller.line.output());
      ASSERT_TRUE(caller.line.wait_for(kReturn, 10000, small)) << tail(caller.line.output());
      ASSERT_TRUE(caller.key('\r', kNumberPrompt)) << tail(caller.line.output());
      ASSERT_TRUE(caller.type("999", kPrompt)) << tail(caller.line.output());
    } else {
      ASSERT_TRUE(caller.key('Y', kNumberPrompt)) << tail(caller.line.output());
      ASSERT_TRUE(caller.choose("2", "Transfer was successfully." + kQuestion))
          << tail(caller.line.output());
      ASSERT_TRUE(caller.key('N', kPrompt)) << tail(caller.line.output());
    }
    ASSERT_TRUE(caller.key('Q', "Returning to " + kBbsName)) << tail(caller.line.output());
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
  }
}

// C under a file-size limit (256 KiB) that takes each of two 150 KB members
// and the personal archive with one of them, not with both: zip fails the
// second add for want of room, and the door names the personal archives'
// folder full on the stand-in's word, though a probe would find room. The
// archive keeps its first member.
TEST(FaultsFolder, AnAddOverTheFileSizeLimitIsAFullPersonalArchivesFolder) {
  DemoBbs bbs;
  const std::string dir = bbs.host("make");
  std::filesystem::create_directories(dir);
  std::vector<std::string> argv = {"/usr/bin/zip", "-q", "-j", "-0",
                                   bbs.host("FILES/GENERAL/TWO.ZIP")};
  unsigned seed = 12345;
  for (const char* name : {"A.BIN", "B.BIN", "C.TXT", "D.TXT"}) {
    std::string bytes;
    const std::size_t size = name[2] == 'B' ? 150000 : 10;
    for (std::size_t i = 0; i < size; ++i) {
      seed = seed * 1103515245u + 12345u;
      bytes.push_back(static_cast<char>(seed >> 16));
    }
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    argv.push_back(dir + "/" + name);
  }
  Driven zip(program(argv));
  ASSERT_EQ(zip.wait_exit(), 0) << zip.output();
  std::filesystem::remove_all(dir);
  Launch limited = direct_door(bbs, "C:\\FILES\\GENERAL\\TWO.ZIP", true);
  limited.argv.insert(limited.argv.begin(), {"/usr/bin/prlimit", "--fsize=262144"});
  DoorCaller caller(limited);
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
  ASSERT_TRUE(caller.key('C', kNumberPrompt)) << tail(caller.line.output());
  ASSERT_TRUE(caller.choose("1", "Transfer was successfully." + kQuestion))
      << tail(caller.line.output());
  ASSERT_TRUE(caller.key('Y', kNumberPrompt)) << tail(caller.line.output());
  const std::string failed = "Transfer failed: B.BIN could not be added to MYFILE01.ZIP";
  const std::size_t from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("2", failed)) << tail(caller.line.output());
  ASSERT_TRUE(caller.line.wait_for(kQuestion, 10000, from)) << tail(caller.line.output());
  const std::string log = log_with(bbs, caller.line, failed + ": ");
  EXPECT_NE(
      log.find("      " + failed + ": the personal archives' folder C:\\BBS\\MYF is full\r\n"),
      std::string::npos)
      << log;
  EXPECT_EQ(log.find("B.BIN is added"), std::string::npos) << log;
  ASSERT_TRUE(caller.key('N', kPrompt)) << tail(caller.line.output());
  ASSERT_TRUE(caller.key('Q', "Returning to " + kBbsName)) << tail(caller.line.output());
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
  Driven list(program({"/usr/bin/zipinfo", "-1", bbs.host("BBS/MYF/MYFILE01.ZIP")}));
  EXPECT_EQ(list.wait_exit(), 0);
  EXPECT_EQ(list.output(), "A.BIN\r\n");
}

// Three callers read one 24 MiB member at the same time, their work folder
// a tmpfs of 68 MiB (in a mount namespace that a holder process keeps, the
// three doors entering it): the member fits on the disk once or twice, not
// three times. Each caller either reads the member or is told it could not
// be extracted, the log saying the work folder is full; none is told it is
// damaged, and no "WAS READ" line stands for a member nobody saw.
TEST(FaultsFolder, ThreeCallersReadingABigMemberAtOnceOnASmallDisk) {
  if (run({"/usr/bin/unshare", "-m", "/bin/true"}) != 0)
    GTEST_SKIP() << "no mount namespace of our own here (it needs root)";
  DemoBbs bbs;
  const std::string dir = bbs.host("make");
  std::filesystem::create_directories(dir);
  constexpr std::size_t kLength = 24u << 20;
  {
    std::ofstream big(dir + "/BIG.TXT", std::ios::binary);
    for (std::size_t n = 0; n < kLength; n += kBigLine.size()) big << kBigLine;
    std::ofstream(dir + "/SMALL.TXT", std::ios::binary) << "small\r\n";
  }
  Driven zip(program({"/usr/bin/zip", "-q", "-j", bbs.host("FILES/GENERAL/BIG.ZIP"),
                      dir + "/BIG.TXT", dir + "/SMALL.TXT"}));
  ASSERT_EQ(zip.wait_exit(), 0) << zip.output();
  std::filesystem::remove_all(dir);
  Driven holder(program({"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                         "mount -t tmpfs -o size=68m tmpfs \"$0\" || exit 97; echo mounted; "
                         "exec sleep 600",
                         bbs.host("WORK")}));
  ASSERT_TRUE(holder.wait_for("mounted", 20000)) << holder.output();

  std::vector<std::unique_ptr<DoorCaller>> callers;
  for (int i = 0; i < 3; ++i) {
    Launch l = direct_door(bbs, "C:\\FILES\\GENERAL\\BIG.ZIP", true);
    l.argv.insert(l.argv.begin(),
                  {"/usr/bin/nsenter", "-t", std::to_string(holder.pid()), "-m", "--wd=" + l.cwd});
    callers.push_back(std::make_unique<DoorCaller>(l));
    DoorCaller& c = *callers.back();
    ASSERT_TRUE(c.line.wait_for(kPrompt, 20000)) << tail(c.line.output());
    ASSERT_TRUE(c.key('R', kNumberPrompt)) << tail(c.line.output());
    ASSERT_TRUE(c.key('1', "1")) << tail(c.line.output());
  }
  std::vector<std::size_t> from;
  for (auto& c : callers) from.push_back(c->line.output().size());
  for (auto& c : callers) c->line.send("\r");  // the three extractions at once
  // A door drops a key typed before it waits for one: Enter goes again to a
  // door that has not taken it.
  for (std::size_t i = 0; i < callers.size(); ++i) {
    bool taken = false;
    for (int attempt = 0; attempt < 10 && !taken; ++attempt) {
      taken = callers[i]->line.wait_for("Please wait", 3000, from[i]);
      if (!taken) callers[i]->line.send("\r");
    }
    ASSERT_TRUE(taken) << tail(callers[i]->line.output());
  }
  int read = 0, refused = 0;
  for (std::size_t i = 0; i < callers.size(); ++i) {
    DoorCaller& c = *callers[i];
    SCOPED_TRACE(i);
    for (int waited = 0; waited < 60000; waited += 50) {
      const std::string shown = c.since(from[i]);
      if (shown.find(kMorePrompt) != std::string::npos || shown.find(kReturn) != std::string::npos)
        break;
      c.line.drain(50);
    }
    const std::string shown = c.since(from[i]);
    EXPECT_EQ(shown.find("is currupted"), std::string::npos) << tail(shown);
    if (shown.find(kMorePrompt) != std::string::npos) {
      ++read;
      EXPECT_NE(shown.find(kBigLine), std::string::npos) << tail(shown);
      ASSERT_TRUE(c.key('N', kReturn)) << tail(c.line.output());
    } else {
      ++refused;
      EXPECT_NE(shown.find("BIG.TXT could not be extracted\r\n"), std::string::npos) << tail(shown);
    }
    ASSERT_TRUE(c.key('\r', kNumberPrompt)) << tail(c.line.output());
    ASSERT_TRUE(c.type("999", kPrompt)) << tail(c.line.output());
    ASSERT_TRUE(c.key('Q', "Returning to " + kBbsName)) << tail(c.line.output());
    EXPECT_EQ(c.line.wait_exit(30000), 0);
  }
  EXPECT_EQ(read + refused, 3);
  EXPECT_LE(read, 2);
  const std::string log = read_host_file(bbs.host("BBS/ARKSCOPE.LOG"));
  EXPECT_EQ(count_of(log, "      BIG.TXT WAS READ\r\n"), static_cast<std::size_t>(read)) << log;
  EXPECT_EQ(count_of(log,
                     "      BIG.TXT could not be extracted: the work folder C:\\WORK is "
                     "full\r\n"),
            static_cast<std::size_t>(refused))
      << log;
}

// The personal archives' folder fills up or turns read-only after a first
// transfer: the next one fails as not added, the log names the folder's
// fault, and the personal archive keeps its first member whole, handed on
// at the end of the call as ever.
TEST(FaultsFolder, APersonalArchiveFolderFullOrReadOnlyKeepsWhatItHas) {
  if (run({"/usr/bin/unshare", "-m", "/bin/true"}) != 0)
    GTEST_SKIP() << "no mount namespace of our own here (it needs root)";
  for (Fault fault : {Fault::full, Fault::read_only}) {
    SCOPED_TRACE(fault == Fault::full ? "full" : "read-only");
    DemoBbs bbs;
    const std::string archive = make_four(bbs);
    DoorCaller caller(door_in_own_namespace(bbs, archive, fault, "BBS/MYF"));
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
    const pid_t door = door_below(caller.line);
    ASSERT_GT(door, 0);
    ASSERT_TRUE(caller.key('C', kNumberPrompt)) << tail(caller.line.output());
    ASSERT_TRUE(caller.choose("2", "Transfer was successfully." + kQuestion))
        << tail(caller.line.output());
    if (fault == Fault::full) {
      ASSERT_NO_FATAL_FAILURE(fill_but(door, bbs, 0, "BBS/MYF"));
    } else {
      ASSERT_NO_FATAL_FAILURE(make_read_only(door, bbs, true, "BBS/MYF"));
    }
    ASSERT_TRUE(caller.key('Y', kNumberPrompt)) << tail(caller.line.output());
    const std::string failed = "Transfer failed: THREE.TXT could not be added to MYFILE01.ZIP";
    ASSERT_TRUE(caller.choose("3", failed)) << tail(caller.line.output());
    ASSERT_TRUE(caller.line.wait_for(kQuestion, 10000, caller.line.output().rfind(failed)));
    const std::string why = std::string("the personal archives' folder C:\\BBS\\MYF is ") +
                            (fault == Fault::full ? "full" : "read-only");
    const std::string log = log_with(bbs, caller.line, failed + ": ");
    EXPECT_NE(log.find("      " + failed + ": " + why + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("      ONE.TXT is added to MYFILE01.ZIP\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("THREE.TXT is added"), std::string::npos) << log;
    ASSERT_TRUE(caller.key('N', kPrompt)) << tail(caller.line.output());
    ASSERT_TRUE(caller.key('Q', "Returning to " + kBbsName)) << tail(caller.line.output());
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
    EXPECT_NE(read_host_file(bbs.host("BBS/VIEWCOMP.DAT")).find("MYFILE01.ZIP"), std::string::npos);
    // The folder holds the personal archive (and the filler), nothing half
    // written; the archive is whole and holds the first member only.
    const std::string left = read_host_file(bbs.host("BBS/LEFT"));
    EXPECT_EQ(left, fault == Fault::full ? "FILLER\nMYFILE01.ZIP\n" : "MYFILE01.ZIP\n");
    const std::string personal = bbs.host("BBS/MYF.AFTER/MYFILE01.ZIP");
    Driven test(program({"/usr/bin/unzip", "-t", personal}));
    EXPECT_EQ(test.wait_exit(), 0) << test.output();
    Driven list(program({"/usr/bin/zipinfo", "-1", personal}));
    EXPECT_EQ(list.wait_exit(), 0);
    EXPECT_EQ(list.output(), "ONE.TXT\r\n");
  }
}

// The work folder read-only until the call ends: the call still ends as it
// should (its exit line and separator last in the log, exit code 0) though
// the scratch files cannot go; the next call on the node removes them.
TEST(FaultsFolder, AWorkFolderReadOnlyToTheEndLeavesTheScratchFilesToTheNextCall) {
  if (run({"/usr/bin/unshare", "-m", "/bin/true"}) != 0)
    GTEST_SKIP() << "no mount namespace of our own here (it needs root)";
  DemoBbs bbs;
  const std::string archive = make_four(bbs);
  {
    DoorCaller caller(door_in_own_namespace(bbs, archive, Fault::read_only));
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
    const pid_t door = door_below(caller.line);
    ASSERT_GT(door, 0);
    ASSERT_NO_FATAL_FAILURE(make_read_only(door, bbs, true));
    ASSERT_TRUE(caller.key('Q', "Returning to " + kBbsName)) << tail(caller.line.output());
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    const auto log = bbs.log_lines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(
        log[log.size() - 2].ends_with(" Thank's for using ARKSCOPE / Returning to " + kBbsName))
        << log[log.size() - 2];
    EXPECT_EQ(log.back(), kSeparator);
    EXPECT_FALSE(files_starting_with(bbs.host("WORK"), "QX!").empty());
  }
  DoorCaller next(bbs.root(), archive);
  ASSERT_TRUE(next.line.wait_for(kPrompt, 20000)) << tail(next.line.output());
  ASSERT_TRUE(next.key('Q', "Returning to " + kBbsName)) << tail(next.line.output());
  EXPECT_EQ(next.line.wait_exit(30000), 0);
  bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
}

}  // namespace
}  // namespace e2e
