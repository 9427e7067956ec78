// `bbshost serve` and the caller's terminal: what it detects at connect, and
// what each kind of caller then sees. Debian's telnet in a UTF-8 tmux pane
// is the caller of today; a client of the test's own answers the probe as a
// CP437 terminal program would.

#include <gtest/gtest.h>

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
  explicit ServedBbs(std::vector<std::string> options = {}) {
    Driven init(program({bin_dir() + "/bbshost", "init", scratch.path()}));
    EXPECT_EQ(init.wait_exit(), 0) << init.output();
    std::vector<std::string> argv = {bin_dir() + "/bbshost", "serve",   scratch.path(), "--listen",
                                     "127.0.0.1:0",          "DEMO.ZIP"};
    argv.insert(argv.end(), options.begin(), options.end());
    server = std::make_unique<Driven>(program(argv));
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
