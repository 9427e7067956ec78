// A board that writes DOOR32.SYS, as the Linux BBS packages do: the drop file
// in lower case, comm type 2 and the socket's handle, and `bbshost door32`
// making a whole call of it on one end of a socket pair.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/comm/charset_link.h"
#include "platform/comm/telnet.h"
#include "platform/dos/dos.h"
#include "tests/demo_call.h"
#include "tests/process_driver.h"
#include "tools/host_node.h"

namespace e2e {
namespace {

// The demo BBS as the board's set-up, written once by `bbshost init`.
struct Door32Board : DemoBbs {
  // door32.sys with the lines given, CR LF as the BBS packages write it.
  std::string write_drop(const std::vector<std::string>& lines) const {
    const std::string path = root() + "/door32.sys";
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    return path;
  }
  Launch door32(const std::string& drop) const {
    Launch l = program({bin_dir() + "/bbshost", "door32", root(), drop, "DEMO.ZIP"});
    l.socket_line = true;  // the BBS's socket is descriptor 3
    return l;
  }
};

std::vector<std::string> drop_lines(const std::string& handle, const std::string& level,
                                    const std::string& node) {
  return {"2",  handle, "38400", "Mystic BBS v1.12", "7", "Ada Lovelace", "ada", level,
          "45", "1",    node};
}

TEST(Door32, ADropFileOnASocketMakesAWholeCall) {
  Door32Board board;
  const std::string drop = board.write_drop(drop_lines("3", "10", "3"));
  Driven call(board.door32(drop));
  ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << call.output();
  // The minutes and the node (the personal archive is node 3's) come from
  // the drop file.
  const std::size_t prompt = call.output().find(" minute(s) left");
  const std::string before = call.output().substr(prompt - 20, 20);
  EXPECT_TRUE(before.find(" 45\x1b") != std::string::npos ||
              before.find(" 44\x1b") != std::string::npos)
      << before;
  EXPECT_NE(call.output().find("MYFILE03.ZIP"), std::string::npos);
  EXPECT_NE(call.output().find("\xdb\xdb"), std::string::npos);  // CP437, as given
  ASSERT_TRUE(call.press("Q", " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD"))
      << call.output();
  EXPECT_EQ(call.wait_exit(), 0) << call.output();

  const std::vector<std::string> lines = board.log_lines("NODE3/ARKSCOPE.LOG");
  ASSERT_EQ(lines.size(), 3u) << read_host_file(board.root() + "/NODE3/ARKSCOPE.LOG");
  EXPECT_EQ(lines[0].substr(5, 45), " ADA LOVELACE Executed Arkscope with DEMO.ZIP") << lines[0];
  EXPECT_EQ(lines[1].substr(5), " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD");
  EXPECT_EQ(lines[2], kSeparator);

  // The node's host files hold the drop file's caller.
  dos::DriveMap drives;
  drives.set('C', board.root());
  dos::Dos dos(drives);
  auto read = bbs::read_back(dos, "C:\\NODE3");
  ASSERT_TRUE(read) << read.reason();
  bbs::Bbs node = *read;
  EXPECT_EQ(node.node_number, 3);
  EXPECT_EQ(node.caller.name, "ADA LOVELACE");
  EXPECT_EQ(node.caller.security_level, 10);
  EXPECT_FALSE(node.caller.local_call);
  EXPECT_TRUE(node.caller.colour);
  EXPECT_EQ(node.caller.connection, "38400");
}

// A drop file with 0 minutes left: the caller is told the time is up, and
// never shown a negative count of minutes (the time is gone by the prompt).
TEST(Door32, NoMinutesLeftEndTheCallWithoutANegativeCount) {
  Door32Board board;
  std::vector<std::string> lines = drop_lines("3", "10", "3");
  lines[8] = "0";
  Driven call(board.door32(board.write_drop(lines)));
  ASSERT_TRUE(call.wait_for(" Time expired, returning to THE DEMO BOARD", 20000)) << call.output();
  EXPECT_EQ(call.wait_exit(), 0) << call.output();
  const std::size_t prompt = call.output().find(" minute(s) left");
  if (prompt != std::string::npos) {  // the start took less than a second: " 0"
    EXPECT_NE(call.output().substr(prompt - 20, 20).find(" 0\x1b"), std::string::npos)
        << call.output();
  }
}

// A board whose callers arrive on UTF-8 terminals: --charset utf8 gives the
// door's line the UTF-8 setting; the door itself still writes CP437.
TEST(Door32, CharsetUtf8TurnsTheDoorsBytesIntoUtf8) {
  Door32Board board;
  Launch launch = board.door32(board.write_drop(drop_lines("3", "10", "5")));
  launch.argv.push_back("--charset");
  launch.argv.push_back("utf8");
  Driven call(launch);
  ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << call.output();
  EXPECT_NE(call.output().find("\x1b[H\x1b[2J"), std::string::npos);  // the form feed
  EXPECT_NE(call.output().find("█"), std::string::npos);
  EXPECT_NE(call.output().find("╔══["), std::string::npos);
  EXPECT_EQ(call.output().find("\xdb\xdb"), std::string::npos);
  ASSERT_TRUE(call.press("Q", " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD"));
  EXPECT_EQ(call.wait_exit(), 0) << call.output();
}

// What a telnet caller received from the door's own greeting (the last
// one) up to the line of the prompt, whose minutes differ by the call.
std::string from_door_to_minutes(const std::string& seen) {
  const std::size_t door = seen.rfind(comm::telnet_greeting()) + comm::telnet_greeting().size();
  const std::size_t end = seen.rfind('\n', seen.find(" minute(s) left")) + 1;
  return seen.substr(door, end - door);
}

// What `bbshost serve --charset cp437` gives its first caller on the board.
std::string served_cp437(const Door32Board& board) {
  Driven server(program({bin_dir() + "/bbshost", "serve", board.root(), "--listen", "127.0.0.1:0",
                         "DEMO.ZIP", "--charset", "cp437"}));
  const std::string port = serve_port(server);
  EXPECT_FALSE(port.empty()) << server.output();
  TcpCaller caller(port);
  EXPECT_TRUE(caller.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << caller.output();
  const std::string seen = caller.output();
  EXPECT_TRUE(caller.press("Q", "Goodbye.")) << caller.output();
  EXPECT_TRUE(caller.wait_closed());
  return from_door_to_minutes(seen);
}

// One board, no --charset: a caller whose terminal moves one column for the
// probe's test character gets serve's bytes in UTF-8, one whose terminal
// moves three (a CP437 terminal program) serve's CP437 bytes.
TEST(Door32, EachCallersTerminalIsDetectedAsServeDetectsIt) {
  Door32Board board;
  const std::string cp437 = served_cp437(board);
  ASSERT_NE(cp437.find("\xdb\xdb"), std::string::npos);
  ASSERT_NE(cp437.find("\xc9\xcd\xcd"), std::string::npos);
  struct Row {
    int first, second;
    bool utf8;
  } rows[] = {{1, 2, true}, {1, 4, false}};
  for (const Row& row : rows) {
    Driven call(board.door32(board.write_drop(drop_lines("3", "10", "1"))));
    ASSERT_TRUE(call.wait_for("\xff\xfd\x1f", 10000)) << call.output();  // DO NAWS
    call.send("\xff\xfc\x18\xff\xfc\x1f");  // WONT TERMINAL-TYPE, WONT NAWS
    ASSERT_TRUE(call.wait_for("\x1b[6n"));
    const std::size_t second = call.output().find("\x1b[6n") + 4;
    ASSERT_TRUE(call.wait_for("\x1b[6n", 10000, second));
    call.send("\x1b[3;" + std::to_string(row.first) + "R\x1b[3;" + std::to_string(row.second) +
              "R");
    ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << call.output();
    EXPECT_EQ(from_door_to_minutes(call.output()),
              row.utf8 ? comm::cp437_to_terminal(cp437) : cp437)
        << row.first << " -> " << row.second;
    ASSERT_TRUE(call.press("Q", " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD"));
    EXPECT_EQ(call.wait_exit(), 0) << call.output();
  }
}

// Comm type 1, a serial line: the handle is a terminal (here the pty the
// test holds), taken as a plain line (fd:), not telnet.
TEST(Door32, ASerialLineHandleIsTheCallersTerminal) {
  Door32Board board;
  std::vector<std::string> lines = drop_lines("0", "10", "4");
  lines[0] = "1";
  Launch launch = board.door32(board.write_drop(lines));
  launch.socket_line = false;  // descriptor 0 is the pty
  Driven call(launch);
  ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << call.output();
  EXPECT_EQ(call.output().find("\xff\xfb"), std::string::npos);  // no telnet negotiation
  ASSERT_TRUE(call.press("Q", " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD"));
  EXPECT_EQ(call.wait_exit(), 0) << call.output();
  EXPECT_NE(read_host_file(board.root() + "/NODE4/ARKSCOPE.LOG").find("ADA LOVELACE"),
            std::string::npos);
}

TEST(Door32, ADoorKilledMidCallLeavesNoEarlierNoticeForTheCaller) {
  Door32Board board;
  std::filesystem::create_directories(board.root() + "/NODE3");
  std::ofstream(board.root() + "/NODE3/VIEWCOMP.DAT") << "AN EARLIER CALLER'S NOTICE\r\n";
  Driven call(board.door32(board.write_drop(drop_lines("3", "10", "3"))));
  ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << call.output();
  const auto doors = descendants_named(call.pid(), "arkscope");
  ASSERT_EQ(doors.size(), 1u);
  kill(doors[0], SIGKILL);
  EXPECT_NE(call.wait_exit(), -1);
  EXPECT_EQ(call.output().find("AN EARLIER CALLER'S NOTICE"), std::string::npos) << call.output();
}

// Sends `keys` every `every_ms` until `done` holds, for `timeout_ms` at most;
// whether it came to hold. For a program whose output the test must not read.
template <class Done>
bool keep_sending(Driven& call, std::string_view keys, Done done, int timeout_ms = 60000,
                  int every_ms = 300) {
  for (int waited = 0; waited < timeout_ms; waited += every_ms) {
    if (done()) return true;
    call.send(keys);
    usleep(every_ms * 1000);
  }
  return done();
}

// A caller who stops reading at once, on a socket with the kernel's
// smallest buffers: the door finds the line stalled after DOS_LINE_TIMEOUT,
// ends the call as a carrier loss, and the BBS gets its node back (bbshost
// exits) within seconds, not the default half minute or longer.
TEST(Door32, ACallerWhoStopsReadingFreesTheNodeWithinTheTimeLimit) {
  Door32Board board;
  Launch launch = board.door32(board.write_drop(drop_lines("3", "10", "7")));
  launch.line_buffer = 1;
  launch.env.push_back("DOS_LINE_TIMEOUT=2");
  const auto start = std::chrono::steady_clock::now();
  Driven call(launch);
  // Not a byte is read until bbshost has exited.
  for (int waited = 0; waited < 60000 && process_running(call.pid()); waited += 100) usleep(100000);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(process_running(call.pid()));
  EXPECT_LT(seconds, 25.0);  // the default limit alone is 30 seconds
  const std::string log = read_host_file(board.root() + "/NODE7/ARKSCOPE.LOG");
  EXPECT_NE(log.find(" User drop carrier"), std::string::npos) << log;
  EXPECT_EQ(call.wait_exit(), 0) << call.output();
}

// A local call (comm type 0) whose sysop terminal nobody reads: the pty the
// door draws on is never read by the test, so it fills. Within
// DOS_CONSOLE_TIMEOUT the local screen is given up, the log says so, and the
// call still takes its commands and Q, and ends.
TEST(Door32, ALocalCallGoesOnWhenNobodyReadsTheSysopsTerminal) {
  Door32Board board;
  std::vector<std::string> lines = drop_lines("0", "10", "6");
  lines[0] = "0";
  Launch launch = board.door32(board.write_drop(lines));
  launch.socket_line = false;
  launch.env.push_back("DOS_CONSOLE_TIMEOUT=1");
  Driven call(launch);
  const std::string log_path = board.root() + "/NODE6/ARKSCOPE.LOG";
  auto log_has = [&](const std::string& text) {
    return read_host_file(log_path).find(text) != std::string::npos;
  };
  // E (expert mode on, off) redraws the front each time, until the terminal
  // holds all it takes.
  ASSERT_TRUE(keep_sending(call, "E", [&] { return log_has("      Local screen given up at "); }))
      << read_host_file(log_path);
  EXPECT_TRUE(log_has(": the sysop's terminal took nothing for 1 second\r\n"))
      << read_host_file(log_path);
  // Every command still works: D lists the archive (it says so in the log).
  EXPECT_TRUE(keep_sending(call, "D", [&] { return log_has("      Display verbose listing"); }));
  EXPECT_TRUE(keep_sending(call, "\rQ", [&] { return !process_running(call.pid()); }))
      << read_host_file(log_path);
  const std::vector<std::string> logged = board.log_lines("NODE6/ARKSCOPE.LOG");
  ASSERT_GE(logged.size(), 3u);
  EXPECT_EQ(logged[logged.size() - 2].substr(5),
            " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD");
  EXPECT_EQ(call.wait_exit(), 0);
}

TEST(Door32, AMalformedDropFileStartsNothing) {
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
  } rows[] = {
      {"nine lines",
       {"2", "3", "38400", "Mystic", "7", "Ada Lovelace", "ada", "10", "45"},
       "DOOR32.SYS has 9 lines, 11 needed (line 10, emulation, is missing)"},
      {"a handle that is not open", drop_lines("9", "10", "3"),
       "DOOR32.SYS line 2 (comm handle): descriptor 9 is not open"},
      {"a level of abc", drop_lines("3", "abc", "3"),
       "DOOR32.SYS line 8 (security level): \"abc\" is not a number"},
      {"node 0", drop_lines("3", "10", "0"),
       "DOOR32.SYS line 11 (node number): \"0\" is not from 1 to 99"},
      {"a real name with a screen clear and a title",
       {"2", "3", "38400", "Mystic", "7",
        "\x1b[2J\x1b]0;PWN\x07"
        "EVIL",
        "ada", "10", "45", "1", "3"},
       "DOOR32.SYS line 6 (real name): \"\\x1B[2J\\x1B]0;PWN\\x07EVIL\" holds a control byte at "
       "character 1"},
      {"a real name with CRs that would make lines of CALLINFO.BBS",
       {"2", "3", "38400", "Mystic", "7", "EVIL\r5\rGUY", "ada", "10", "45", "1", "3"},
       "DOOR32.SYS line 6 (real name): \"EVIL\\x0D5\\x0DGUY\" holds a control byte at character 5"},
      {"an alias with an escape",
       {"2", "3", "38400", "Mystic", "7", "", "a\x1b[5mda", "10", "45", "1", "3"},
       "DOOR32.SYS line 7 (alias): \"a\\x1B[5mda\" holds a control byte at character 2"},
      {"the BBS software with a bell",
       {"2", "3", "38400", "Mys\x07tic", "7", "Ada", "ada", "10", "45", "1", "3"},
       "DOOR32.SYS line 4 (BBS software): \"Mys\\x07tic\" holds a control byte at character 4"},
  };
  for (const Row& row : rows) {
    Door32Board board;
    // On a pty, to read the message; the checks come before the handle is used.
    Launch launch = board.door32(board.write_drop(row.lines));
    launch.socket_line = false;
    Driven call(launch);
    EXPECT_EQ(call.wait_exit(), 1) << row.what;
    EXPECT_NE(call.output().find("bbshost door32: "), std::string::npos) << call.output();
    EXPECT_NE(call.output().find(row.message), std::string::npos) << call.output();
    EXPECT_EQ(call.output().find('\x07'), std::string::npos) << row.what;
    EXPECT_EQ(call.output().find("\x1b]"), std::string::npos) << row.what;
    EXPECT_FALSE(std::filesystem::exists(board.root() + "/NODE3")) << row.what;
    EXPECT_TRUE(files_starting_with(board.root() + "/BBS", "ARKSCOPE.LOG").empty()) << row.what;
  }
}

}  // namespace
}  // namespace e2e
