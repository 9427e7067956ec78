// Callers of today through `bbshost serve`: a terminal that sends a whole
// line in one write (a paste, a client in line mode, keys that share a
// packet) loses none of it, while keys typed during the door's own output
// are still dropped at the next prompt; and Debian's telnet in a UTF-8 pane
// shows the prompts' arrows.

#include <gtest/gtest.h>

#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kMenu = "ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ";
const std::string kPasswordPrompt = "Please enter the password \xcd\xcd\xcd\x10 ";
const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";

// `bbshost serve` for a demo BBS with MANY.ZIP (30 members, M0001.TXT to
// M0030.TXT, each "member N") as the archive of every call.
struct LinesBbs {
  DemoBbs bbs;
  std::unique_ptr<Driven> server;
  std::string port;
  explicit LinesBbs(const std::string& charset = "cp437") {
    make_zip(bbs, "MANY.ZIP", 30);
    Launch l = program({bin_dir() + "/bbshost", "serve", bbs.root(), "--listen", "127.0.0.1:0",
                        "MANY.ZIP", "--charset", charset});
    server = std::make_unique<Driven>(l);
    port = serve_port(*server);
    EXPECT_FALSE(port.empty()) << server->output();
  }
};

// A line sent in one write once its prompt is shown. The door drops what
// came before its wait began, and the test cannot see that moment: a line
// whose reaction does not show within 3 s (it came too early and was
// dropped whole) goes again.
::testing::AssertionResult send_line(TcpCaller& caller, const std::string& line,
                                     const std::string& reaction) {
  if (caller.press(line, reaction, 15000, 3000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no " << reaction << " after " << line << "\n"
                                       << tail(caller.output());
}

TEST(ServeLines, NumbersNamesAndPasswordsSentInOneWriteEachArriveWhole) {
  LinesBbs served;
  TcpCaller caller(served.port);
  ASSERT_TRUE(caller.wait_for(kMenu, 20000)) << caller.output();

  // The grid: 0012 and Enter pick member 12; 999 and Enter go back.
  ASSERT_TRUE(caller.press("R", kNumberPrompt, 15000, 3000)) << tail(caller.output());
  std::size_t from = caller.output().size();
  ASSERT_TRUE(send_line(caller, "0012\r", "member 12\r\n"));
  EXPECT_NE(caller.output().find("M0012.TXT", from), std::string::npos) << tail(caller.output());
  ASSERT_TRUE(caller.press("\r", kNumberPrompt, 15000, 3000)) << tail(caller.output());
  ASSERT_TRUE(send_line(caller, "999\r", kMenu));

  // V: the name, then the password, each in one write, with a back-space
  // (127) in each.
  ASSERT_TRUE(caller.press("V", kNamePrompt, 15000, 3000)) << tail(caller.output());
  ASSERT_TRUE(send_line(caller, "PRIVATE.ZIQ\x7fP\r", kPasswordPrompt));
  from = caller.output().size();
  ASSERT_TRUE(send_line(caller, "openuq\x7fp\r", kMenu));
  EXPECT_EQ(caller.output().find("SECURITY VIOLATION"), std::string::npos) << tail(caller.output());
  EXPECT_NE(caller.output().find("PRIVATE.ZIP", from), std::string::npos) << tail(caller.output());
  bool viewed = false;
  for (const std::string& line : served.bbs.log_lines("NODE1/ARKSCOPE.LOG"))
    viewed = viewed || line == "      *****  Viewed PRIVATE.ZIP *****";
  EXPECT_TRUE(viewed);

  // D with a key sent at once behind it: the key comes while the listing is
  // being written, so the listing's prompt drops it and waits.
  from = caller.output().size();
  ASSERT_TRUE(send_line(caller, "DN", kPressReturn));
  const std::size_t prompt = caller.output().find(kPressReturn, from);
  EXPECT_FALSE(caller.wait_for(kMenu, 1500, prompt)) << tail(caller.output());
  EXPECT_EQ(caller.output().find('\f', prompt), std::string::npos) << tail(caller.output());
  ASSERT_TRUE(caller.press("\r", kMenu, 15000, 3000)) << tail(caller.output());

  ASSERT_TRUE(caller.press("Q", "Goodbye.")) << tail(caller.output());
  EXPECT_TRUE(caller.wait_closed());
  // The door hands the caller back in the terminal's own colours.
  EXPECT_NE(
      caller.output().find(" Thank's for using ARKSCOPE / Returning to THE DEMO BOARD\x1b[0m"),
      std::string::npos)
      << tail(caller.output());
}

// Debian's telnet in a UTF-8 tmux pane: the arrow at the end of the grid's
// prompt and of V's shows, and so do the frames beside it.
TEST(ServeLines, TelnetInAUtf8PaneShowsThePromptsArrows) {
  LinesBbs served("auto");
  Tmux tmux;
  ASSERT_EQ(tmux.run({"-f", "/dev/null", "new-session", "-d", "-s", "demo", "-x", "80", "-y", "25",
                      "env LANG=C.UTF-8 LC_ALL=C.UTF-8 /usr/bin/telnet 127.0.0.1 " + served.port +
                          "; sleep 60"}),
            0);
  ASSERT_TRUE(tmux.wait_screen(kMenu.substr(0, kMenu.size() - 1), 30000)) << tmux.screen();
  tmux.run({"send-keys", "-t", "demo", "r"});
  ASSERT_TRUE(tmux.wait_screen("], List file(s), 999 main menu ═══►", 15000)) << tmux.screen();
  tmux.run({"send-keys", "-t", "demo", "999", "Enter"});
  // The front again, drawn on a cleared screen.
  bool front = false;
  for (int waited = 0; waited < 15000 && !front; waited += 100) {
    const std::string screen = tmux.screen();
    front = screen.find("ENTER # [") == std::string::npos &&
            screen.find(kMenu.substr(0, kMenu.size() - 1)) != std::string::npos;
    if (!front) usleep(100000);
  }
  ASSERT_TRUE(front) << tmux.screen();
  tmux.run({"send-keys", "-t", "demo", "v"});
  ASSERT_TRUE(tmux.wait_screen("]ist file areas, [M]ain menu ═══►", 15000)) << tmux.screen();
  tmux.run({"send-keys", "-t", "demo", "m", "Enter"});
  tmux.run({"send-keys", "-t", "demo", "q"});
  ASSERT_TRUE(tmux.wait_screen("Connection closed by foreign host.", 15000)) << tmux.screen();
  EXPECT_TRUE(served.server->wait_for("utf8 (probe", 10000)) << served.server->output();
}

}  // namespace
}  // namespace e2e
