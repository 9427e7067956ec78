// The Terminal over a real line: a pseudo-terminal given as DOS_COM1.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <thread>

#include "door/terminal/terminal.h"

namespace door {
namespace {

TEST(TerminalOnPty, CallerHangingUpInTheMiddleOfLongOutputEndsTheCall) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  comm::Port port([&](const std::string& n) -> std::optional<std::string> {
    if (n == "DOS_COM1") return std::string(name);
    return std::nullopt;
  });
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 2)) << port.open_error();
  console::Screen screen;
  console::NoKeyboard keyboard;
  dos::FakeClock clock(36000);
  PollWaiter waiter;
  CallRecord call;
  call.bbs_name = "THE DEMO BBS";
  call.local_display = on_off(true);
  call.time_end = 40000;
  Terminal term({port, screen, keyboard, clock, waiter, call});
  term.set_colours_on();
  term.arm_carrier_watch();

  // The caller reads the first part of the banner, then hangs up.
  std::thread caller([&] {
    std::size_t got = 0;
    char buf[1024];
    pollfd p{master, POLLIN, 0};
    while (got < 3000 && ::poll(&p, 1, 2000) > 0) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(master);
  });
  int lines = 0;
  try {
    for (; lines < 1000000; ++lines) {
      term.print(Colour::yellow, "\xdb\xdb\xdb ARKSCOPE banner line " + std::to_string(lines),
                 LineEnd::yes);
    }
    ADD_FAILURE() << "the carrier loss was never seen";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.entry, ExitEntry::local);
    EXPECT_EQ(end.text, " User drop carrier / Returning to THE DEMO BBS");
  }
  caller.join();
  EXPECT_GT(lines, 10);
  // The rest of exit_call writes locally; the dead line takes nothing more.
  term.show_text("local only");
  port.port_close();
  ::close(slave);
}

}  // namespace
}  // namespace door
