// A board made from the sysop's text file (`bbshost board`, its areas
// outside the board's folder), whose BBS starts the door with a drop file:
// DOOR32.SYS, DOOR.SYS or DORINFO1.DEF written as the boards write them,
// the caller's socket as descriptor 3, each adapter making a whole call of
// it. The levels of today's boards, the host's own path of an archive, and
// the lines the adapters refuse.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos.h"
#include "tests/demo_call.h"
#include "tests/process_driver.h"
#include "tools/door_sys_sample_for_test.h"
#include "tools/host_node.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kMinutesLeft = " minute(s) left, ENTER ARKSCOPE ";
const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";
const std::string kAreaPrompt = "] for previous menu \xcd\xcd\xcd\x10 ";
const std::string kNoAccess =
    " Your security level has no access to ARKSCOPE / Returning to THE HARBOUR";

// The Harbour: levels 10 (area A only) and 100 (A and B), areas on drive F.
struct Harbour {
  Scratch scratch;
  std::string srv = scratch.path() + "/srv";
  std::string dir = scratch.path() + "/board";
  Harbour() {
    fs::create_directories(srv + "/general");
    fs::create_directories(srv + "/games");
    const std::string data = std::string(ARKS_SOURCE_DIR) + "/tests/data/";
    fs::copy_file(data + "IMPLODE1.ZIP", srv + "/general/small.zip");
    fs::copy_file(data + "IMPLODE5.ZIP", srv + "/games/GAMES.ZIP");
    std::ofstream(scratch.path() + "/board.txt")
        << "bbs name = The Harbour\nsysop = Jane Sysop\nphone = 555-0199\nnodes = 4\n"
        << "area A = General Files, " << srv << "/general\n"
        << "area B = Games, " << srv << "/games\n"
        << "level 10 = A, 25\nlevel 100 = AB, 99\n";
    Launch l = program({bin_dir() + "/bbshost", "board", scratch.path() + "/board.txt", dir});
    l.env = {drive_f()};
    Driven board(l);
    EXPECT_EQ(board.wait_exit(), 0) << board.output();
  }
  std::string drive_f() const { return "DOS_DRIVE_F=" + srv; }
  std::string errors_path() const { return scratch.path() + "/stderr.txt"; }
  std::string errors() const { return read_host_file(errors_path()); }

  // A drop file in the board's folder, CR LF as the boards write them.
  std::string write_drop(const std::string& name, const std::vector<std::string>& lines) const {
    const std::string path = scratch.path() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    return path;
  }
  // `bbshost COMMAND DIR DROP args...` with the caller's socket as
  // descriptor 3 and its standard error kept in errors().
  Launch adapter(const std::string& command, const std::string& drop,
                 std::vector<std::string> args = {}) const {
    Launch l;
    l.argv = {"/bin/sh", "-c", "exec \"$@\" 2>\"$ERRORS\"", "sh", bin_dir() + "/bbshost", command,
              dir,       drop};
    l.argv.insert(l.argv.end(), args.begin(), args.end());
    l.env = {drive_f(), "ERRORS=" + errors_path()};
    l.socket_line = true;
    return l;
  }
  bbs::Bbs node(int n) const {
    dos::DriveMap drives;
    drives.set('C', dir);
    dos::Dos dos(drives);
    auto read = bbs::read_back(dos, "C:\\NODE" + std::to_string(n));
    EXPECT_TRUE(read) << read.reason();
    bbs::Bbs b = read ? *read : bbs::Bbs{};
    return b;
  }
};

std::vector<std::string> door32_lines(const std::string& level, const std::string& node) {
  return {"2",  "3", "38400", "Mystic BBS v1.12", "7", "Ada Lovelace", "ada", level,
          "45", "1", node};
}

// The areas the caller may list, from the FILE AREAS screen (V, then L).
std::string caller_areas(DoorCaller& caller) {
  EXPECT_TRUE(caller.key('v', kNamePrompt));
  const std::size_t from = caller.line.output().size();
  EXPECT_TRUE(caller.type("L", kAreaPrompt));
  std::string text;
  for (const std::string& line : screen_lines(caller.since(from))) text += line + "\n";
  const std::size_t at = text.find("Enter [");
  return at == std::string::npos ? text : text.substr(at + 7, text.find(']', at) - at - 7);
}

// Level 50 on a board whose table has 10 and 100: the row of 10 (area A
// only); NODEINFO.DAT keeps the caller's own 50.
TEST(DropFiles, ALevelBetweenTwoRowsGetsTheRowBelowIt) {
  Harbour board;
  DoorCaller caller(
      board.adapter("door32", board.write_drop("door32.sys", door32_lines("50", "2"))));
  ASSERT_TRUE(caller.line.wait_for(kMinutesLeft, 20000)) << caller.line.output();
  EXPECT_EQ(caller_areas(caller), "A");
  ASSERT_TRUE(caller.key('\r', kNamePrompt));
  ASSERT_TRUE(caller.type("M", kMinutesLeft));
  ASSERT_TRUE(caller.key('q', "Returning to THE HARBOUR"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0) << board.errors();
  EXPECT_EQ(board.errors(), "");
  EXPECT_EQ(board.node(2).caller.security_level, 50);
}

// Level 5, below every row: the door tells the caller and ends the call
// (its own exit code 0); the adapter tells the BBS on standard error and
// exits 3.
TEST(DropFiles, ALevelBelowEveryRowIsRefusedAndTheBbsIsTold) {
  Harbour board;
  Driven call(board.adapter("door32", board.write_drop("door32.sys", door32_lines("5", "2")),
                            {"--charset", "cp437"}));
  EXPECT_TRUE(call.wait_for(kNoAccess, 20000)) << call.output();
  EXPECT_EQ(call.wait_exit(), 3) << board.errors();
  EXPECT_EQ(board.errors(),
            "bbshost door32: node 2: the door refused the caller: security level 5 is below "
            "every level of CONFIGWC.BBS's table (10, 100)\n");
  EXPECT_EQ(call.output().find(kMinutesLeft), std::string::npos);
  const std::string log = read_host_file(board.dir + "/NODE2/ARKSCOPE.LOG");
  EXPECT_NE(log.find(kNoAccess), std::string::npos) << log;

  // A later call on the node that the door takes is no refusal: the log's
  // earlier lines are not read again.
  Driven again(board.adapter("door32", board.write_drop("door32.sys", door32_lines("10", "2")),
                             {"--charset", "cp437"}));
  ASSERT_TRUE(again.wait_for(kMinutesLeft, 20000)) << again.output();
  ASSERT_TRUE(again.press("Q", "Returning to THE HARBOUR")) << again.output();
  EXPECT_EQ(again.wait_exit(), 0) << board.errors();
  EXPECT_EQ(board.errors(), "");
}

// The BBS names the archive by its host path: the adapter gives the door
// its DOS path through the drive map (F:\GENERAL\SMALL.ZIP).
TEST(DropFiles, TheHostPathOfAnArchiveIsItsDosPath) {
  Harbour board;
  Driven call(board.adapter("door32", board.write_drop("door32.sys", door32_lines("100", "1")),
                            {board.srv + "/general/small.zip", "--charset", "cp437"}));
  ASSERT_TRUE(call.wait_for(kMinutesLeft, 20000)) << call.output();
  EXPECT_NE(call.output().find("SMALL.ZIP"), std::string::npos) << call.output();
  EXPECT_EQ(call.output().find("is not available"), std::string::npos) << call.output();
  ASSERT_TRUE(call.press("Q", "Returning to THE HARBOUR")) << call.output();
  EXPECT_EQ(call.wait_exit(), 0) << board.errors();
  const std::string log = read_host_file(board.dir + "/NODE1/ARKSCOPE.LOG");
  EXPECT_NE(log.find(" Executed Arkscope with SMALL.ZIP"), std::string::npos) << log;

  // With every other letter mapped elsewhere, a path on none of the drives
  // is refused before anything starts.
  Launch outside = board.adapter("door32", board.write_drop("door32.sys", door32_lines("100", "4")),
                                 {board.scratch.path() + "/elsewhere/small.zip"});
  fs::create_directories(board.scratch.path() + "/other");
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter != 'C' && letter != 'F')
      outside.env.push_back(std::string("DOS_DRIVE_") + letter + "=" + board.scratch.path() +
                            "/other");
  }
  Driven refused(outside);
  EXPECT_EQ(refused.wait_exit(), 1);
  EXPECT_NE(board.errors().find("bbshost door32: " + board.scratch.path() +
                                "/elsewhere/small.zip is on none of the door's drives"),
            std::string::npos)
      << board.errors();
  EXPECT_FALSE(fs::exists(board.dir + "/NODE4/ARKSCOPE.LOG"));
}

// DOOR.SYS, all 52 lines as a board writes them, the socket named by
// --handle: a whole call on node 3 for the caller of lines 10 and 15.
std::vector<std::string> door_sys_lines(const std::string& level) {
  return bbs::door_sys_sample(level);
}

std::vector<std::string> dorinfo_lines(const std::string& level) {
  return {"THE HARBOUR", "JANE", "SYSOP",    "COM1",   "38400 BAUD,N,8,1",
          "0",           "ADA",  "LOVELACE", "London", "1",
          level,         "45",   "-1"};
}

TEST(DropFiles, DoorSysAndDorinfoEachRunAWholeCall) {
  struct Row {
    std::string command, file;
    std::vector<std::string> lines;
    int node;
  } rows[] = {{"doorsys", "DOOR.SYS", door_sys_lines("100"), 3},
              {"dorinfo", "DORINFO2.DEF", dorinfo_lines("100"), 2}};
  for (const Row& row : rows) {
    Harbour board;
    DoorCaller caller(board.adapter(row.command, board.write_drop(row.file, row.lines),
                                    {"GAMES.ZIP", "--handle", "3", "--charset", "cp437"}));
    ASSERT_TRUE(caller.line.wait_for(kMinutesLeft, 20000))
        << row.command << "\n"
        << caller.line.output() << board.errors();
    const std::size_t prompt = caller.line.output().find(kMinutesLeft);
    const std::string before = caller.line.output().substr(prompt - 20, 20);
    EXPECT_TRUE(before.find(" 45\x1b") != std::string::npos ||
                before.find(" 44\x1b") != std::string::npos)
        << before;
    EXPECT_EQ(caller_areas(caller), "AB") << row.command;
    ASSERT_TRUE(caller.key('\r', kNamePrompt));
    ASSERT_TRUE(caller.type("M", kMinutesLeft));
    ASSERT_TRUE(caller.key('q', " Thank's for using ARKSCOPE / Returning to THE HARBOUR"));
    EXPECT_EQ(caller.line.wait_exit(30000), 0) << board.errors();
    EXPECT_EQ(board.errors(), "") << row.command;
    const bbs::Bbs node = board.node(row.node);
    EXPECT_EQ(node.caller.name, "ADA LOVELACE") << row.command;
    EXPECT_EQ(node.caller.security_level, 100);
    EXPECT_FALSE(node.caller.local_call);
    EXPECT_TRUE(node.caller.colour);
    EXPECT_EQ(node.caller.connection, "38400");
    const std::string log =
        read_host_file(board.dir + "/NODE" + std::to_string(row.node) + "/ARKSCOPE.LOG");
    EXPECT_NE(log.find(" ADA LOVELACE Executed Arkscope with GAMES.ZIP"), std::string::npos) << log;

    // Below every row: refused as for DOOR32.SYS.
    Driven low(
        board.adapter(row.command,
                      board.write_drop(row.file, row.command == "doorsys" ? door_sys_lines("5")
                                                                          : dorinfo_lines("5")),
                      {"--handle", "3", "--charset", "cp437"}));
    EXPECT_TRUE(low.wait_for(kNoAccess, 20000)) << low.output();
    EXPECT_EQ(low.wait_exit(), 3) << board.errors();
    EXPECT_NE(board.errors().find("bbshost " + row.command + ": node " + std::to_string(row.node) +
                                  ": the door refused the caller"),
              std::string::npos)
        << board.errors();
  }
}

TEST(DropFiles, ABadLineOrAMissingHandleStartsNothing) {
  std::vector<std::string> bad_level = door_sys_lines("abc");
  std::vector<std::string> escape_name = dorinfo_lines("10");
  escape_name[7] = "LOVE\x1b[2JLACE";
  struct Row {
    std::string command, file;
    std::vector<std::string> lines, args;
    std::string message;
  } rows[] = {
      {"doorsys",
       "DOOR.SYS",
       bad_level,
       {"--handle", "3"},
       "DOOR.SYS line 15 (security level): \"abc\" is not a number"},
      {"doorsys",
       "DOOR.SYS",
       door_sys_lines("10"),
       {},
       "DOOR.SYS line 1 names COM1, a caller's line: name its descriptor with --handle N"},
      {"doorsys",
       "DOOR.SYS",
       door_sys_lines("10"),
       {"--handle", "9"},
       "--handle 9: descriptor 9 is not open in this process"},
      {"dorinfo",
       "DORINFO1.DEF",
       escape_name,
       {"--handle", "3"},
       "DORINFO1.DEF line 8 (caller's last name): \"LOVE\\x1B[2JLACE\" holds a control byte at "
       "character 5"},
      {"dorinfo",
       "drop.def",
       dorinfo_lines("10"),
       {"--handle", "3"},
       "the name is not DORINFOn.DEF (n the node, 1 to 9): name the node with --node N"},
  };
  for (const Row& row : rows) {
    Harbour board;
    Driven call(board.adapter(row.command, board.write_drop(row.file, row.lines), row.args));
    EXPECT_EQ(call.wait_exit(), 1) << row.message;
    EXPECT_NE(board.errors().find("bbshost " + row.command + ": "), std::string::npos);
    EXPECT_NE(board.errors().find(row.message), std::string::npos) << board.errors();
    EXPECT_EQ(board.errors().find('\x1b'), std::string::npos);
    for (int n = 1; n <= 4; ++n)
      EXPECT_FALSE(fs::exists(board.dir + "/NODE" + std::to_string(n) + "/ARKSCOPE.LOG"))
          << row.message;
  }
}

}  // namespace
}  // namespace e2e
