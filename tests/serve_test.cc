// `bbshost serve` and the caller's terminal: what it detects at connect, and
// what each kind of caller then sees. Debian's telnet in a UTF-8 tmux pane
// is the caller of today; a client of the test's own answers the probe as a
// CP437 terminal program would.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>

#include "platform/comm/charset_link.h"
#include "platform/comm/telnet.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kPrompt = "ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q):";

// A screen as tmux gave it over the pty, without the pty's CRs.
std::string plain(std::string screen) {
  std::erase(screen, '\r');
  return screen;
}

struct ServedBbs {
  Scratch scratch;
  std::unique_ptr<Driven> server;
  std::string port;
  explicit ServedBbs(std::vector<std::string> options = {}, std::vector<std::string> env = {}) {
    Driven init(program({bin_dir() + "/bbshost", "init", scratch.path()}));
    EXPECT_EQ(init.wait_exit(), 0) << init.output();
    std::vector<std::string> argv = {bin_dir() + "/bbshost", "serve",   scratch.path(), "--listen",
                                     "127.0.0.1:0",          "DEMO.ZIP"};
    argv.insert(argv.end(), options.begin(), options.end());
    Launch launch = program(argv);
    launch.env = std::move(env);
    server = std::make_unique<Driven>(launch);
    port = serve_port(*server);
    EXPECT_FALSE(port.empty()) << server->output();
  }
};

TEST(Serve, TelnetInAUtf8TmuxPaneShowsTheArtAndGClearsTheScreen) {
  ServedBbs bbs;
  Tmux tmux;
  ASSERT_EQ(tmux.run({"-f", "/dev/null", "new-session", "-d", "-s", "demo", "-x", "80", "-y", "25",
                      "env LANG=C.UTF-8 LC_ALL=C.UTF-8 /usr/bin/telnet 127.0.0.1 " + bbs.port +
                          "; sleep 60"}),
            0);
  ASSERT_TRUE(tmux.wait_screen(kPrompt, 30000)) << tmux.screen();
  const std::string first = plain(tmux.screen());
  const std::string blocks = [] {
    std::string row;
    for (int i = 0; i < 78; ++i) row += "█";
    return row;
  }();
  // The frame, the logo's blocks and shades, the menu: as a person sees them.
  EXPECT_EQ(first.substr(0, first.find('\n')), blocks) << first;
  EXPECT_NE(first.find("██╔══[ Presented by:  JANE SYSOP ]══"), std::string::npos) << first;
  EXPECT_NE(first.find("██║  ▄███▄   ██████▄  ██   ██  ▄██████"), std::string::npos) << first;
  EXPECT_NE(first.find("══[ THE DEMO BOARD   555-1234 ]══╝██"), std::string::npos) << first;
  EXPECT_NE(first.find("[ Q ] ...... Return to THE DEMO BOARD"), std::string::npos) << first;

  // G: the screen is cleared, so the banner starts on row 1, column 1 again
  // and the prompt the G was typed at is gone.
  tmux.run({"send-keys", "-t", "demo", "g"});
  ASSERT_TRUE(tmux.wait_screen(kPrompt, 10000)) << tmux.screen();
  std::string again;
  for (int waited = 0; waited < 10000; waited += 100) {
    again = plain(tmux.screen());
    if (again.find(kPrompt + " G") == std::string::npos && again.find(kPrompt) != std::string::npos)
      break;
    usleep(100000);
  }
  EXPECT_EQ(again.substr(0, again.find('\n')), blocks) << again;
  EXPECT_EQ(again.find(kPrompt + " G"), std::string::npos) << again;
  EXPECT_NE(again.find("██╔══[ Presented by:  JANE SYSOP ]══"), std::string::npos) << again;

  tmux.run({"send-keys", "-t", "demo", "q"});
  ASSERT_TRUE(tmux.wait_screen("Connection closed by foreign host.", 15000)) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Back at THE DEMO BOARD. Goodbye."), std::string::npos);
  // The sysop's line for the call.
  ASSERT_TRUE(bbs.server->wait_for("node 1  127.0.0.1:", 10000)) << bbs.server->output();
  ASSERT_TRUE(bbs.server->wait_for("\n", 5000, bbs.server->output().find("node 1")));
  const std::string line = bbs.server->output().substr(bbs.server->output().find("node 1"));
  EXPECT_NE(line.find("  exit 0  utf8 (probe, "), std::string::npos) << line;
  EXPECT_NE(line.find(", 80x25)"), std::string::npos) << line;
  EXPECT_NE(line.find("  start "), std::string::npos) << line;
  EXPECT_NE(line.find("  end "), std::string::npos) << line;
}

// The screen's rows, without the pty's CRs.
std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  std::string row;
  for (char c : plain(screen)) {
    if (c == '\n') {
      rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

// Waits until the screen's last prompt stands alone (no key typed after it
// yet) on row `row` (from 0); gives the rows.
std::vector<std::string> rows_at_prompt(Tmux& tmux, std::size_t row) {
  std::vector<std::string> rows;
  for (int waited = 0; waited < 20000; waited += 100) {
    rows = rows_of(tmux.screen());
    if (rows.size() > row && rows[row].find(kPrompt) != std::string::npos &&
        rows[row].substr(rows[row].find(kPrompt) + kPrompt.size()).find_first_not_of(' ') ==
            std::string::npos)
      break;
    usleep(100000);
  }
  return rows;
}

// Most terminals open 80 x 24, one row less than the screens were made for.
// Telnet tells the door its size (NAWS), so the front loses the blank line
// after the menu and its top row stays on screen, after every menu; the
// help page loses the blank line before its prompt. A window made larger
// later is told too, and the front has its blank line back.
TEST(Serve, TelnetInAn80By24PaneKeepsTheFramesTopRowAfterEveryMenu) {
  ServedBbs bbs;
  Tmux tmux;
  ASSERT_EQ(tmux.run({"-f", "/dev/null", "new-session", "-d", "-s", "demo", "-x", "80", "-y", "24",
                      "env LANG=C.UTF-8 LC_ALL=C.UTF-8 /usr/bin/telnet 127.0.0.1 " + bbs.port +
                          "; sleep 60"}),
            0);
  std::string blocks;
  for (int i = 0; i < 78; ++i) blocks += "\u2588";
  std::vector<std::string> rows = rows_at_prompt(tmux, 23);
  ASSERT_EQ(rows.size(), 24u) << tmux.screen();
  EXPECT_EQ(rows[0], blocks) << tmux.screen();
  EXPECT_NE(rows[21].find("[ Q ] ...... Return to THE DEMO BOARD"), std::string::npos)
      << tmux.screen();
  EXPECT_EQ(rows[22], "") << tmux.screen();
  EXPECT_NE(rows[23].find(kPrompt), std::string::npos) << tmux.screen();

  // G shows the front again; ? shows the help, whose first page keeps its
  // first line (on the prompt's row) with the page prompt on row 24; N
  // there brings the front back.
  tmux.run({"send-keys", "-t", "demo", "g"});
  rows = rows_at_prompt(tmux, 23);
  EXPECT_EQ(rows[0], blocks) << tmux.screen();
  tmux.run({"send-keys", "-t", "demo", "?"});
  ASSERT_TRUE(tmux.wait_screen("MORE (Y/N)", 10000)) << tmux.screen();
  rows = rows_of(tmux.screen());
  ASSERT_EQ(rows.size(), 24u) << tmux.screen();
  EXPECT_NE(rows[0].find(kPrompt + " ?"), std::string::npos) << tmux.screen();
  EXPECT_NE(rows[23].find("MORE (Y/N)"), std::string::npos) << tmux.screen();
  tmux.run({"send-keys", "-t", "demo", "n"});
  rows = rows_at_prompt(tmux, 23);
  EXPECT_EQ(rows[0], blocks) << tmux.screen();

  // The window grows to 30 rows: the next front is whole, 25 rows.
  ASSERT_EQ(tmux.run({"resize-window", "-t", "demo", "-x", "80", "-y", "30"}), 0);
  for (int waited = 0; waited < 10000 && rows_of(tmux.screen()).size() < 25; waited += 100)
    usleep(100000);
  // Telnet tells the new size as the window changes, before the key after it.
  tmux.run({"send-keys", "-t", "demo", "g"});
  rows = rows_at_prompt(tmux, 24);
  ASSERT_GE(rows.size(), 25u) << tmux.screen();
  EXPECT_EQ(rows[0], blocks) << tmux.screen();
  EXPECT_EQ(rows[22], "") << tmux.screen();
  EXPECT_NE(rows[24].find(kPrompt), std::string::npos) << tmux.screen();

  tmux.run({"send-keys", "-t", "demo", "q"});
  ASSERT_TRUE(tmux.wait_screen("Connection closed by foreign host.", 15000)) << tmux.screen();
  ASSERT_TRUE(bbs.server->wait_for(", 80x24)", 10000)) << bbs.server->output();
}

// A client that answers the telnet questions with WONT and the two cursor
// reports with the columns given; gives what it received from the door on,
// up to the prompt's minutes.
std::string call_as(const std::string& port, int first_col, int second_col, bool answer) {
  TcpCaller caller(port);
  EXPECT_TRUE(caller.connected());
  if (answer) {
    EXPECT_TRUE(caller.wait_for("\xff\xfd\x1f"));  // DO NAWS
    caller.send("\xff\xfc\x18\xff\xfc\x1f");       // WONT TERMINAL-TYPE, WONT NAWS
    EXPECT_TRUE(caller.wait_for("\x1b[6n"));
    const std::size_t second = caller.output().find("\x1b[6n") + 4;
    EXPECT_TRUE(caller.wait_for("\x1b[6n", 10000, second));
    caller.send("\x1b[3;" + std::to_string(first_col) + "R\x1b[3;" + std::to_string(second_col) +
                "R");
  }
  EXPECT_TRUE(caller.wait_for(kPrompt, 20000)) << caller.output();
  std::string seen = caller.output();
  EXPECT_TRUE(caller.press("Q", "Goodbye.")) << caller.output();
  EXPECT_TRUE(caller.wait_closed());
  // After the door's own greeting (the last one), up to the minutes left.
  const std::size_t door = seen.rfind(comm::telnet_greeting()) + comm::telnet_greeting().size();
  std::size_t end = seen.find(" minute(s) left");
  while (end > 0 && seen[end - 1] >= '0' && seen[end - 1] <= '9') --end;
  return seen.substr(door, end - door);
}

TEST(Serve, ACp437TerminalProgramGetsTheBytesOfAForcedCp437Call) {
  ServedBbs forced({"--charset", "cp437"});
  const std::string today = call_as(forced.port, 0, 0, false);
  ASSERT_NE(today.find('\f'), std::string::npos);
  ASSERT_NE(today.find("\xdb\xdb"), std::string::npos);
  ASSERT_NE(today.find("\xc9\xcd\xcd"), std::string::npos);

  // The terminal program (three columns for the test character) gets the
  // same bytes; a UTF-8 terminal (one column) the same in UTF-8.
  struct Row {
    int first, second;
    bool utf8;
  } rows[] = {{1, 4, false}, {1, 2, true}};
  for (const Row& row : rows) {
    ServedBbs automatic;
    const std::string seen = call_as(automatic.port, row.first, row.second, true);
    EXPECT_EQ(seen, row.utf8 ? comm::cp437_to_terminal(today) : today)
        << row.first << " -> " << row.second;
    EXPECT_TRUE(automatic.server->wait_for(row.utf8 ? "utf8 (probe)" : "cp437 (probe)", 10000))
        << automatic.server->output();
  }
  EXPECT_TRUE(forced.server->wait_for("cp437 (forced)", 10000)) << forced.server->output();
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A caller of the test's own on a forced-CP437 server: at the prompt.
std::unique_ptr<TcpCaller> caller_at_prompt(const ServedBbs& bbs) {
  auto caller = std::make_unique<TcpCaller>(bbs.port);
  EXPECT_TRUE(caller->wait_for(kPrompt, 20000)) << caller->output();
  return caller;
}

// The node host (serve's child) is killed while its door still has the
// caller: the node stays busy until that door has exited, so the next
// caller gets a node, a work folder and scratch files of their own.
TEST(Serve, ANodeStaysBusyUntilItsDoorHasExited) {
  ServedBbs bbs({"--charset", "cp437"});
  auto first = caller_at_prompt(bbs);
  EXPECT_NE(first->output().find("MYFILE01.ZIP"), std::string::npos);
  const auto doors = descendants_named(bbs.server->pid(), "arkscope");
  ASSERT_EQ(doors.size(), 1u);
  // The node host is the door's ancestor that is serve's own child.
  pid_t host = -1;
  for (pid_t candidate : descendants_named(bbs.server->pid(), "bbshost")) {
    const std::string stat = read_host_file("/proc/" + std::to_string(candidate) + "/stat");
    if (std::atoi(stat.c_str() + stat.rfind(')') + 4) == bbs.server->pid()) host = candidate;
  }
  ASSERT_GT(host, 0);
  ASSERT_EQ(kill(host, SIGKILL), 0);
  // Serve has seen its node host go once it has reaped it.
  const std::string host_dir = "/proc/" + std::to_string(host);
  for (int waited = 0; waited < 10000 && std::filesystem::exists(host_dir); waited += 50)
    usleep(50000);
  ASSERT_FALSE(std::filesystem::exists(host_dir));

  auto second = caller_at_prompt(bbs);
  EXPECT_NE(second->output().find("MYFILE02.ZIP"), std::string::npos) << second->output();
  EXPECT_TRUE(first->press("Q", "Thank's for using ARKSCOPE")) << first->output();
  EXPECT_TRUE(second->press("Q", "Goodbye.")) << second->output();
  EXPECT_NE(read_host_file(bbs.scratch.path() + "/NODE2/ARKSCOPE.LOG").find("Executed Arkscope"),
            std::string::npos);
}

// The nodes run in process groups of their own, so a Ctrl+C or a kill of
// the server is passed on: each door ends its call as on a hang-up.
TEST(Serve, AnInterruptOfTheServerEndsEveryCallCleanly) {
  for (int sig : {SIGINT, SIGTERM}) {
    ServedBbs bbs({"--charset", "cp437"});
    auto first = caller_at_prompt(bbs);
    auto second = caller_at_prompt(bbs);
    ASSERT_EQ(kill(bbs.server->pid(), sig), 0);
    EXPECT_EQ(bbs.server->wait_exit(), 128 + sig);
    for (const char* node : {"NODE1", "NODE2"}) {
      const std::string log = bbs.scratch.path() + "/" + node + "/ARKSCOPE.LOG";
      bool ended = false;
      for (int waited = 0; waited < 10000 && !ended; waited += 100) {
        ended = read_host_file(log).find("User drop carrier") != std::string::npos;
        if (!ended) usleep(100000);
      }
      EXPECT_TRUE(ended) << node << " " << sig << "\n" << read_host_file(log);
    }
  }
}

// A door killed in the middle of the banner leaves its blinking colour set:
// the host's goodbye puts the terminal's own colours back first.
TEST(Serve, TheGoodbyeAfterADoorKilledMidBannerResetsTheColour) {
  ServedBbs bbs({"--charset", "cp437"});
  TcpCaller caller(bbs.port);
  ASSERT_TRUE(caller.wait_for("\x1b[0;5;")) << caller.output();  // the banner's blinking blocks
  const auto doors = descendants_named(bbs.server->pid(), "arkscope");
  ASSERT_EQ(doors.size(), 1u);
  kill(doors[0], SIGKILL);
  ASSERT_TRUE(caller.wait_for("Goodbye.")) << caller.output();
  EXPECT_NE(caller.output().find("\x1b[0m\r\nBack at THE DEMO BOARD. Goodbye.\r\n"),
            std::string::npos)
      << caller.output().substr(caller.output().size() - 80);
}

// A node folder that cannot be made (a file where it belongs) is a board
// that is not set up, and the caller is told so before the line closes.
TEST(Serve, ANodeFolderThatCannotBeMadeSaysThisBbsIsNotSetUp) {
  ServedBbs bbs({"--charset", "cp437"});
  std::ofstream(bbs.scratch.path() + "/NODE1") << "in the way\n";
  TcpCaller caller(bbs.port);
  EXPECT_TRUE(caller.wait_closed());
  EXPECT_NE(caller.output().find("This BBS is not set up.\r\n"), std::string::npos)
      << caller.output();
  EXPECT_TRUE(bbs.server->wait_for("exit not set up")) << bbs.server->output();
}

// A caller who stops reading and stays connected, on a line of a real
// network's size (a small receive window, 536-byte segments, so that the
// server's side holds tens of kilobytes, not megabytes): the door finds the
// line stalled, and the host's goodbye is not waited for beyond the caller's
// time limit either. The line is dropped, the sysop's line says so, and the
// node is free for the next caller while the first is still connected.
TEST(Serve, ACallerWhoStopsReadingFreesTheNodeWithinTheTimeLimit) {
  ServedBbs bbs({"--charset", "cp437"}, {"DOS_LINE_TIMEOUT=2"});
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  const int tiny = 1, segment = 536;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
  setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(std::stoi(bbs.port)));
  inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  // It never reads; it types E (expert mode on, off), which draws the front
  // again each time, until the line is full.
  const std::string dropped = "  line dropped: the caller did not read within 2 seconds\r";
  bool seen = false;
  for (int waited = 0; waited < 120000 && !seen; waited += 300) {
    send(fd, "E", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    seen = bbs.server->wait_for(dropped, 300);
  }
  ASSERT_TRUE(seen) << bbs.server->output();
  const std::string& out = bbs.server->output();
  const std::size_t line = out.rfind("\n", out.find(dropped)) + 1;
  EXPECT_EQ(out.substr(line, 17), "node 1  127.0.0.1") << out.substr(line);

  // Once serve has reaped the node host, the next caller gets node 1 again.
  for (int waited = 0; waited < 20000 && !descendants_named(bbs.server->pid(), "bbshost").empty();
       waited += 50)
    usleep(50000);
  auto next = caller_at_prompt(bbs);
  EXPECT_NE(next->output().find("MYFILE01.ZIP"), std::string::npos) << next->output();
  EXPECT_TRUE(next->press("Q", "Goodbye.")) << next->output();
  close(fd);
}

}  // namespace
}  // namespace e2e
