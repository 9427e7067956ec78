// What a call that dies leaves behind: the real door on a socket line, the
// real stand-ins, and tools of the test's own in front of the real ones on
// the PATH that stop at a chosen wait. A caller who hangs up during R leaves
// nothing in TMPDIR; a door killed outright (SIGKILL, with every program it
// started) at a wait of R, C or Q leaves files that the next call on the
// node removes, while a live door's folders stay; and R works past a
// thousand stale folders, or says why when every name is taken.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/dos/open_file.h"
#include "platform/dos/owned_folder.h"
#include "platform/dos/spawn.h"
#include "tests/demo_call.h"
#include "tests/process_driver.h"
#include "tools/host_node.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kDropped = " User drop carrier / Returning to " + kBbsName;
const std::string kThanks = " Thank's for using ARKSCOPE / Returning to " + kBbsName;

// A program of the test's own named `name` in `dir`: a shell script.
void tool(const std::string& dir, const std::string& name, const std::string& body) {
  fs::create_directories(dir);
  std::ofstream(dir + "/" + name) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(dir + "/" + name, fs::perms::owner_all);
}

// The door of node `node` (1: the demo's C:\BBS; others made as a host
// makes them, C:\NODEn with C:\WORKn, the file areas and the personal
// archives' folder shared), with `tools` first on its PATH and TMPDIR `temp`.
Launch node_door(const DemoBbs& bbs, int node, const std::string& archive, const std::string& tools,
                 const std::string& temp) {
  Launch l = direct_door(bbs, archive, true);
  if (node != 1) l.cwd = bbs.host("NODE" + std::to_string(node));
  for (std::string& e : l.env)
    if (e.rfind("PATH=", 0) == 0) e = "PATH=" + tools + ":" + e.substr(5);
  l.env.push_back("TMPDIR=" + temp);
  return l;
}

void make_node(const DemoBbs& bbs, int node) {
  dos::DriveMap drives;
  drives.set('C', bbs.root());
  dos::Dos dos(drives);
  auto read = bbs::read_back(dos, bbs::kHomeDir);
  ASSERT_TRUE(read) << read.reason();
  bbs::Bbs b = *read;
  bbs::make_node(dos, b, node);
}

// The processes below the door named `name`, once one shows (the door is
// at that wait), waiting up to a minute.
std::vector<pid_t> wait_for_below(Driven& door, const std::string& name) {
  for (int i = 0; i < 2400; ++i) {
    auto found = descendants_named(door.pid(), name);
    if (!found.empty()) return found;
    door.drain(25);
  }
  return {};
}

// Kills the door and every program below it outright, as a node that dies.
void kill_outright(Driven& door) {
  const std::vector<pid_t> below = dos::descendants_of(door.pid());
  kill(door.pid(), SIGKILL);
  for (pid_t p : below) kill(p, SIGKILL);
  door.wait_exit(30000);
}

// Ends the tools of the test's own that outlived their door.
void end_all(const std::vector<pid_t>& pids) {
  for (pid_t p : pids) kill(p, SIGKILL);
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  return names;
}

std::vector<std::string> new_archive_folders(const DemoBbs& bbs) {
  return files_starting_with(bbs.host("BBS/MYF"), ".arks-new-");
}

// A file of `size` bytes of text lines, at `path`.
void big_text(const std::string& path, std::size_t size) {
  std::ofstream out(path);
  const std::string line = "a line of a member too big for memory\r\n";
  for (std::size_t done = 0; done < size; done += line.size()) out << line;
}

// Marks every member of the ZIP archive at `path` as needing version 4.6
// (bzip2's) to extract: the stand-in leaves such a member to unzip, where
// it tests and extracts stored and deflated members of 4.5 and below
// itself. The members' data hold no header signature.
void leave_to_unzip(const std::string& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const auto& [signature, at] :
       {std::pair{std::string("PK\x03\x04", 4), 4}, std::pair{std::string("PK\x01\x02", 4), 6}}) {
    for (std::size_t p = bytes.find(signature); p != std::string::npos;
         p = bytes.find(signature, p + 1)) {
      bytes[p + at] = 46;
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Marks the one member of the ARC archive at `path` as crunched (method 8),
// which only unar decodes: the stand-in tests and extracts stored members
// itself.
void crunched(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(1);
  file.put(8);
}

// R of a member that the archiver's tool takes a copy of more than 32 MiB
// for (so the copy is a file in TMPDIR, not in memory), the tool stopping
// at its start; the caller hangs up there. The door kills its stand-in, so
// nothing of the stand-in's own runs after: the copy must go by itself.
TEST(Leftovers, AHangUpDuringROfABigMemberLeavesNothingInTmpdir) {
  struct Case {
    const char* what;
    const char* tool;     // the reference tool the stand-in runs
    const char* archive;  // under FILES/GENERAL
  };
  for (const Case& c : {Case{"PAK", "unar", "BIG.PAK"}, Case{"ZIP", "unzip", "BIG.ZIP"}}) {
    SCOPED_TRACE(c.what);
    DemoBbs bbs;
    const std::string tools = bbs.host("TOOLS"), temp = bbs.host("TEMP");
    fs::create_directories(temp);
    const std::string src = bbs.host("BIG.TXT");
    big_text(src, 34u << 20);
    const std::string archive = bbs.host(std::string("FILES/GENERAL/") + c.archive);
    Driven make(
        program(std::string(c.what) == "PAK"
                    ? std::vector<std::string>{bin_dir() + "/pak", "u", archive, src}
                    : std::vector<std::string>{"/usr/bin/zip", "-q", "-0", "-j", archive, src}));
    ASSERT_EQ(make.wait_exit(60000), 0) << make.output();
    if (std::string(c.what) == "ZIP") leave_to_unzip(archive);
    if (std::string(c.what) == "PAK") crunched(archive);
    fs::remove(src);
    // The tool holds what it was given (its descriptor 3) and waits.
    tool(tools, c.tool, "exec /bin/sleep 120");

    DoorCaller caller(
        node_door(bbs, 1, std::string("C:\\FILES\\GENERAL\\") + c.archive, tools, temp));
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
    ASSERT_TRUE(caller.key('r', kNumberPrompt));
    ASSERT_TRUE(caller.choose("1", "Please wait"));
    const std::vector<pid_t> waiting = wait_for_below(caller.line, "sleep");
    ASSERT_FALSE(waiting.empty()) << tail(caller.line.output());
    caller.line.hang_up();
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    EXPECT_EQ(entries(temp), std::vector<std::string>{});
    bbs.expect_clean_end(kDropped);
    EXPECT_EQ(files_starting_with(bbs.host("WORK"), "QX!"), std::vector<std::string>{});
    end_all(waiting);
    EXPECT_EQ(entries(temp), std::vector<std::string>{});
  }
}

// A door killed outright at a wait of R (its archiver's tool writing the
// member), of C (zip writing the new personal archive) and of Q (ARKS.EXE
// waiting for FILESPEC.DAT, which another program holds locked), while the
// door of node 2 waits in C with its own new archive in the shared personal
// archives' folder. The next call on node 1 finds no file of the dead call
// (its extraction folder, zip's half-made archive, ARKS.DAT) once it has
// started, node 2's folders are whole, and TMPDIR holds nothing.
TEST(Leftovers, ADoorKilledAtEachWaitOfRCAndQThenTheNextCallOnTheNode) {
  enum class Wait { r, c, q };
  for (Wait wait : {Wait::r, Wait::c, Wait::q}) {
    SCOPED_TRACE(wait == Wait::r ? "R" : wait == Wait::c ? "C" : "Q");
    DemoBbs bbs;
    make_node(bbs, 2);
    const std::string tools = bbs.host("TOOLS"), temp = bbs.host("TEMP");
    fs::create_directories(temp);
    const std::string archive = make_zip(bbs, "FIVE.ZIP", 5);
    leave_to_unzip(bbs.host("FILES/GENERAL/FIVE.ZIP"));
    // unzip writes part of the member and waits; zip writes part of its
    // temporary archive into the folder it is given (-b) and waits.
    const std::string slow_unzip = "printf 'half of the member'; exec /bin/sleep 120";
    const std::string slow_zip = "printf 'half an archive' > \"$5/zi123456\"; exec /bin/sleep 120";
    const std::string other_tools = bbs.host("TOOLS2");
    tool(other_tools, "zip", slow_zip);
    if (wait == Wait::r) tool(tools, "unzip", slow_unzip);
    if (wait == Wait::c) tool(tools, "zip", slow_zip);
    std::vector<pid_t> leftover_tools;

    // Node 2: C, its zip waiting, its new archive's folder in BBS/MYF.
    DoorCaller other(node_door(bbs, 2, archive, other_tools, temp));
    ASSERT_TRUE(other.line.wait_for(kPrompt, 20000)) << tail(other.line.output());
    ASSERT_TRUE(other.key('c', kNumberPrompt));
    ASSERT_TRUE(other.choose("2", "transfering"));
    const std::vector<pid_t> other_zip = wait_for_below(other.line, "sleep");
    ASSERT_FALSE(other_zip.empty()) << tail(other.line.output());
    const std::vector<std::string> live = new_archive_folders(bbs);
    ASSERT_EQ(live.size(), 1u);
    const std::string live_work = bbs.host("WORK2/QX!-X000");
    ASSERT_TRUE(fs::exists(live_work + "/M0002.TXT"));

    std::optional<dos::OpenFile> holder;
    {
      DoorCaller caller(node_door(bbs, 1, archive, tools, temp));
      ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
      if (wait == Wait::r) {
        ASSERT_TRUE(caller.key('r', kNumberPrompt));
        ASSERT_TRUE(caller.choose("1", "Please wait"));
        leftover_tools = wait_for_below(caller.line, "sleep");
        ASSERT_FALSE(leftover_tools.empty()) << tail(caller.line.output());
        ASSERT_TRUE(fs::exists(bbs.host("WORK/QX!-X000/M0001.TXT")));
      } else if (wait == Wait::c) {
        ASSERT_TRUE(caller.key('c', kNumberPrompt));
        ASSERT_TRUE(caller.choose("1", "transfering"));
        leftover_tools = wait_for_below(caller.line, "sleep");
        ASSERT_FALSE(leftover_tools.empty()) << tail(caller.line.output());
        ASSERT_EQ(new_archive_folders(bbs).size(), 2u);
      } else {
        // The real zip makes the personal archive; FILESPEC.DAT is then held.
        ASSERT_TRUE(caller.key('c', kNumberPrompt));
        ASSERT_TRUE(caller.choose("1", kQuestion));
        ASSERT_TRUE(caller.key('n', kPrompt));
        dos::DriveMap drives;
        drives.set('C', bbs.root());
        dos::Dos dos(drives);
        holder.emplace(dos, "C:\\BBS\\FILESPEC.DAT", dos::OpenFile::Mode::update);
        ASSERT_TRUE(holder->lock(std::chrono::milliseconds(1000)));
        ASSERT_TRUE(caller.key('q', "Returning to"));
        // The demo's ARKS.EXE is a link to `arks`: its process goes by the link's name.
        ASSERT_FALSE(wait_for_below(caller.line, "ARKS.EXE").empty()) << tail(caller.line.output());
        // ARKS.EXE has read the hand-off and waits for FILESPEC.DAT, which
        // it cannot get: the hand-off must be gone by then.
        for (int i = 0; i < 2400 && host_file_exists(bbs.host("BBS/ARKS.DAT")); ++i)
          caller.line.drain(25);
        ASSERT_FALSE(wait_for_below(caller.line, "ARKS.EXE").empty()) << "it no longer waits";
      }
      kill_outright(caller.line);
    }
    if (wait == Wait::q) {
      // ARKS.EXE deleted the hand-off once read, before it waited; one that a
      // door killed before ARKS.EXE read it left is the next call's.
      EXPECT_FALSE(host_file_exists(bbs.host("BBS/ARKS.DAT")));
      std::ofstream(bbs.host("BBS/ARKS.DAT")) << "left by a door killed before ARKS.EXE ran\r\n";
      holder.reset();
    }
    if (wait != Wait::q) {
      EXPECT_FALSE(files_starting_with(bbs.host("WORK"), "QX!-X").empty());
    }
    if (wait == Wait::c) {
      EXPECT_EQ(new_archive_folders(bbs).size(), 2u);
    }

    // The next call on node 1: once it has started, nothing of the dead
    // call's is left, and node 2's folders are as they were.
    DoorCaller next(node_door(bbs, 1, archive, bbs.host("NOTOOLS"), temp));
    ASSERT_TRUE(next.line.wait_for(kPrompt, 20000)) << tail(next.line.output());
    EXPECT_EQ(files_starting_with(bbs.host("WORK"), "QX!-X"), std::vector<std::string>{});
    EXPECT_EQ(new_archive_folders(bbs), live);
    EXPECT_FALSE(host_file_exists(bbs.host("BBS/ARKS.DAT")));
    EXPECT_TRUE(fs::exists(live_work + "/M0002.TXT"));
    EXPECT_TRUE(fs::exists(bbs.host("BBS/MYF/" + live.front() + "/zi123456")));
    ASSERT_TRUE(next.key('q', "Returning to"));
    EXPECT_EQ(next.line.wait_exit(30000), 0);
    bbs.expect_clean_end(kThanks);

    // Node 2's caller hangs up: its door and its archiver take their
    // folders with them.
    other.line.hang_up();
    EXPECT_EQ(other.line.wait_exit(30000), 0);
    end_all(other_zip);
    end_all(leftover_tools);
    // Its archiver, killed by the door at the hang-up, left its folder with
    // the lock free: the next call's to remove, as above.
    EXPECT_EQ(dos::remove_dead_folders(bbs.host("BBS/MYF"), dos::new_archive_folder_name), 1);
    EXPECT_EQ(new_archive_folders(bbs), std::vector<std::string>{});
    EXPECT_EQ(files_starting_with(bbs.host("WORK2"), "QX!"), std::vector<std::string>{});
    EXPECT_EQ(entries(temp), std::vector<std::string>{});
  }
}

// A thousand folders that killed doors left in the work folder: the call's
// start removes them, and R reads a member. A thousand names taken by files
// that are no folder of a door: R says in red that the member could not be
// extracted, the log says why, and the call goes on.
TEST(Leftovers, AThousandStaleNamesAndRStillWorks) {
  DemoBbs bbs;
  const std::string archive = make_zip(bbs, "FIVE.ZIP", 5);
  const std::string empty = bbs.host("NOTOOLS"), temp = bbs.host("TEMP");
  fs::create_directories(temp);
  char name[16];
  for (int n = 0; n < 1000; ++n) {
    std::snprintf(name, sizeof name, "QX!-X%03d", n);
    fs::create_directories(bbs.host("WORK/") + name);
    std::ofstream(bbs.host("WORK/") + name + "/M0001.TXT") << "a dead call's member";
  }
  {
    DoorCaller caller(node_door(bbs, 1, archive, empty, temp));
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 30000)) << tail(caller.line.output());
    EXPECT_EQ(files_starting_with(bbs.host("WORK"), "QX!-X"), std::vector<std::string>{});
    ASSERT_TRUE(caller.key('r', kNumberPrompt));
    const std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.choose("1", "C/R "));
    EXPECT_NE(caller.since(from).find("member 1\r\n"), std::string::npos) << caller.since(from);
    ASSERT_TRUE(caller.key('\r', kNumberPrompt));
    ASSERT_TRUE(caller.choose("999", kPrompt));
    ASSERT_TRUE(caller.key('q', "Returning to"));
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    bbs.expect_clean_end(kThanks);
  }
  for (int n = 0; n < 1000; ++n) {
    std::snprintf(name, sizeof name, "QX!-X%03d", n);
    std::ofstream(bbs.host("WORK/") + name) << "not a folder";
  }
  {
    DoorCaller caller(node_door(bbs, 1, archive, empty, temp));
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 30000)) << tail(caller.line.output());
    ASSERT_TRUE(caller.key('r', kNumberPrompt));
    const std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.choose("1", "C/R "));
    EXPECT_NE(caller.since(from).find("\x1b[0;1;31;40mM0001.TXT could not be extracted"),
              std::string::npos)
        << caller.since(from);
    ASSERT_TRUE(caller.key('\r', kNumberPrompt));
    ASSERT_TRUE(caller.choose("999", kPrompt));
    ASSERT_TRUE(caller.key('q', "Returning to"));
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    bbs.expect_clean_end(kThanks);
    EXPECT_NE(read_host_file(bbs.host("BBS/ARKSCOPE.LOG"))
                  .find("      M0001.TXT could not be extracted: no extraction folder "
                        "QX!-X000 to QX!-X999 is free in C:\\WORK\r\n"),
              std::string::npos)
        << read_host_file(bbs.host("BBS/ARKSCOPE.LOG"));
  }
}

}  // namespace
}  // namespace e2e
