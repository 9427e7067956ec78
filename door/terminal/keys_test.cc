// The sysop traps, the status line and the carrier watch of the Terminal.

#include <gtest/gtest.h>

#include "door/terminal/terminal_fakes.h"

namespace door {
namespace {

using console::extended_key;

constexpr console::KeyEvent kF6 = extended_key(64);
constexpr console::KeyEvent kF7 = extended_key(65);
constexpr console::KeyEvent kHome = extended_key(71, 128);  // the cursor block's Home
constexpr console::KeyEvent kAltD = extended_key(32, 8);

TEST(SysopKeys, MatchExactlyOnFlagsAndScanCode) {
  SysopKeys keys;
  for (const TrapKey& def : kTrapKeys) keys.set_on(def.trap, true);
  struct Case {
    console::KeyEvent key;
    std::optional<int> trap;
  } cases[] = {
      {kF6, 6},
      {extended_key(68), 10},
      {extended_key(72, 128), 15},
      {extended_key(72, 160), 16},
      {extended_key(80, 0), 14},
      {kAltD, 19},
      {extended_key(32, 72), 20},
      {extended_key(32, 40), std::nullopt},  // Alt+D with NumLock: no definition
      {extended_key(71, 0), 21},
      {kHome, 23},
      {extended_key(64, 2), std::nullopt},  // Shift+F6
      {console::char_key('d'), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keys.match(c.key), c.trap) << int(c.key.scan) << "/" << int(c.key.flags);
  keys.set_on(19, false);
  EXPECT_EQ(keys.match(kAltD), std::nullopt);
}

TEST(StatusLine, CallerWindowThenSysopWindowWithTheirTraps) {
  FakeTerminal f;
  f.call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
  f.call.myfile_added = 3;
  f.call.files_left = 7;
  f.screen.move_to(7, 9);
  f.term.draw_status_line();
  std::string row = f.screen.row_text(25);
  EXPECT_EQ(row.substr(0, 8), "JOHN DOE");
  EXPECT_EQ(row.substr(34, 17), " MYFILE01 = 3 / 7");
  EXPECT_EQ(row.substr(59, 21), "PRESS [HOME] FOR HELP");
  EXPECT_EQ(f.screen.cell(25, 80).attr, console::colour(0, 7));
  EXPECT_EQ(f.screen.row(), 7);
  EXPECT_EQ(f.screen.col(), 9);
  EXPECT_EQ(f.screen.attr(), console::colour(14, 0));
  for (int t : {6, 7, 10, 11, 14, 15, 16, 17, 18, 19, 20}) EXPECT_FALSE(f.term.keys().on(t)) << t;
  for (int t : {21, 22, 23, 24}) EXPECT_TRUE(f.term.keys().on(t)) << t;

  f.term.console().switch_status_window();
  EXPECT_EQ(f.term.console().status_mode(), StatusMode::sysop_window);
  EXPECT_EQ(
      f.screen.row_text(25),
      "[ALT+D] dos  [\x18\x19] User time  [F6] Screen  [F7] Chat  [F10] Exit    [HOME] Window");
  for (int t : {6, 7, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})
    EXPECT_TRUE(f.term.keys().on(t)) << t;

  f.call.personal_on = false;
  f.call.myfile_path = "";
  f.term.console().switch_status_window();
  EXPECT_EQ(f.screen.row_text(25).substr(34, 14), " MYFILExx  N/A");
  EXPECT_EQ(f.sent(), "");  // the status line is local only
}

TEST(Traps, HomeMakesTheSysopKeysLiveAndASecondHomeKillsThem) {
  FakeTerminal f;
  int chats = 0;
  f.term.keys().set_handler(7, [&] { ++chats; });
  f.term.draw_status_line();
  f.keyboard.push(kF7);
  EXPECT_EQ(f.term.wait_key().text, std::string("\0A", 2));  // dead: an ordinary key
  f.keyboard.push(kHome);
  f.keyboard.push(kF7);
  f.keyboard.type("x");
  const Key after_home = f.term.wait_key();
  EXPECT_EQ(chats, 1);
  EXPECT_EQ(after_home.text, "X");  // the trapped keys never arrived
  f.keyboard.push(kHome);
  f.keyboard.push(kF7);
  const Key after_second_home = f.term.wait_key();
  EXPECT_EQ(chats, 1);
  EXPECT_EQ(after_second_home.text, std::string("\0A", 2));
}

TEST(Traps, HandlerRunsBetweenPrintedPiecesAndThePieceStillPrintsWhole) {
  FakeTerminal f;
  f.term.set_colours_off();
  f.term.keys().set_on(7, true);
  f.term.keys().set_handler(7, [&] { f.term.show_text("[chat]", LineEnd::yes); });
  f.term.print(Colour::cyan, "one");
  f.keyboard.push(kF7);
  f.term.print(Colour::cyan, "two", LineEnd::yes);
  f.term.show_text("three");
  // The handler's own line end went with its text; the interrupted piece
  // kept its text and its line end, and the next print ends nothing.
  EXPECT_EQ(f.sent(), "one[chat]\r\ntwo\r\nthree");
}

TEST(Traps, F6TogglesTheLocalDisplayAndShowsTheStatusScreen) {
  FakeTerminal f;
  f.call.archive_name = "PKZ110.ZIP";
  f.term.keys().set_on(6, true);
  f.keyboard.push(kF6);
  f.keyboard.type("a");
  f.term.wait_key();
  EXPECT_EQ(f.call.local_display, on_off(false));
  EXPECT_EQ(f.screen.row_text(8).substr(25, 28), "LOCAL SCREEN WRITTING IS OFF");
  // Back on: output goes on from where the local cursor was left.
  int row = f.screen.row();
  f.keyboard.push(kF6);
  f.term.show_text("back");
  EXPECT_EQ(f.call.local_display, on_off(true));
  EXPECT_EQ(f.screen.row(), row);
  EXPECT_NE(f.screen.row_text(row).find("back"), std::string::npos);
}

TEST(Traps, ATrapInsideAHandlerIsDroppedNotNested) {
  FakeTerminal f;
  int depth = 0, runs = 0;
  f.term.keys().set_on(7, true);
  f.term.keys().set_handler(7, [&] {
    ++depth;
    ++runs;
    EXPECT_EQ(depth, 1);
    f.keyboard.push(kF7);
    f.term.new_line();
    --depth;
  });
  f.keyboard.push(kF7);
  f.term.new_line();
  EXPECT_EQ(runs, 1);
}

TEST(Traps, CallerBytesNeverCountAsSysopKeys) {
  FakeTerminal f;
  f.term.console().switch_status_window();  // every sysop key live
  int fired = 0;
  for (const TrapKey& def : kTrapKeys)
    if (def.trap != 21 && def.trap != 22 && def.trap != 23 && def.trap != 24)
      f.term.keys().set_handler(def.trap, [&] { ++fired; });
  // F6, F7, F10, arrows, Home and Alt+D as a terminal would send them, NULs,
  // scan-code look-alikes and telnet-like garbage, all from the caller.
  using namespace std::string_literals;
  const std::string junk =
      "\x1b[17~\x1b[18~\x1b[21~\x1b[A\x1b[B\x1b[H\x1b"
      "d"s +
      "\0@\0A\0D\0H\0P\0G\xff\xfb\x01\xff\xff"s;
  // Each pause the caller sends the junk again, starting one byte further on.
  std::size_t turn = 0;
  f.waiter.on_wait = [&] {
    std::size_t at = turn++ % junk.size();
    f.line->add_input(junk.substr(at) + junk.substr(0, at) + std::string(5000, '\0'));
  };
  std::string keys;
  for (int i = 0; i < 300; ++i) {
    keys += f.term.wait_key().text;
  }
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(f.call.local_display, on_off(true));
  EXPECT_EQ(keys.find('\x1b'), std::string::npos);  // escapes were all ignored
  EXPECT_LE(f.port.buffered(), comm::Port::kBufferSize);
}

TEST(Carrier, DropInTheMiddleOfOutputEndsTheCallAtTheLocalEntry) {
  FakeTerminal f;
  f.term.arm_carrier_watch();
  f.line->drop_after_sent(10);
  f.term.set_colours_off();
  try {
    for (int i = 0; i < 100; ++i) {
      f.term.print(Colour::yellow, "line of the banner", LineEnd::yes);
    }
    FAIL() << "no call end";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.entry, ExitEntry::local);
    EXPECT_EQ(end.text, " User drop carrier / Returning to THE DEMO BBS");
  }
  EXPECT_EQ(f.sent(), "line of th");
  EXPECT_FALSE(f.port.carrier_armed());
  // Afterwards the port is quiet: exit_call may still print locally.
  f.term.show_text("local");
  EXPECT_EQ(f.sent(), "line of th");
}

TEST(Carrier, DropWhileWaitingForAKey) {
  FakeTerminal f;
  f.term.arm_carrier_watch();
  f.waiter.on_wait = [&] { f.line->drop_carrier(); };
  try {
    f.term.wait_key();
    FAIL();
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.entry, ExitEntry::local);
  }
  EXPECT_EQ(f.waiter.waits, 1);
}

TEST(Carrier, LocalModeHasNoCarrierWatch) {
  FakeTerminal f;
  f.line->drop_carrier();  // never armed: only harmless
  f.term.show_text("x");
  f.keyboard.type("k");
  EXPECT_EQ(f.term.wait_key().text, "K");
}

}  // namespace
}  // namespace door
