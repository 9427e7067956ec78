// The hot keys over the fake terminal: which keys are live with which
// window, the time keys, F10, F6 while the display is off, and the caller's
// bytes that look like sysop keys.

#include <gtest/gtest.h>

#include "door/sysop/sysop_rig_for_test.h"

namespace door {
namespace {

using testing::SysopRig;

TEST(HotKeys, DeadUntilHomeThenLiveThenDeadAgain) {
  SysopRig rig;
  const double time_end = rig.ft.call.time_end;
  const console::KeyEvent dead_keys[] = {testing::kF7, testing::kF10, testing::kUp, testing::kDown,
                                         testing::kAltD};
  // The caller window: every one of them reaches the key wait as an
  // ordinary extended key.
  for (const console::KeyEvent& key : dead_keys) {
    rig.ft.keyboard.push(key);
    EXPECT_EQ(rig.ft.term.wait_key().text, key.text()) << int(key.scan);
  }
  EXPECT_EQ(rig.ft.call.time_end, time_end);
  EXPECT_TRUE(rig.runner.commands.empty());

  rig.sysop_window();
  rig.ft.keyboard.push(testing::kUp);
  rig.ft.keyboard.type("x");
  EXPECT_EQ(rig.ft.term.wait_key().text, "X");
  EXPECT_EQ(rig.ft.call.time_end, time_end + 300);

  rig.ft.keyboard.push(testing::kHome);  // the caller window again
  rig.ft.keyboard.push(testing::kUp);
  EXPECT_EQ(rig.ft.term.wait_key().text, testing::kUp.text());
  EXPECT_EQ(rig.ft.call.time_end, time_end + 300);
}

TEST(HotKeys, EachArrowDefinitionGivesOrTakesFiveMinutes) {
  struct Case {
    console::KeyEvent key;
    double change;
  } cases[] = {
      {console::extended_key(72, 0), 300},    {console::extended_key(72, 128), 300},
      {console::extended_key(72, 160), 300},  {console::extended_key(80, 0), -300},
      {console::extended_key(80, 128), -300}, {console::extended_key(80, 160), -300},
  };
  for (const Case& c : cases) {
    SysopRig rig;
    rig.sysop_window();
    const double before = rig.ft.call.time_end;
    rig.ft.keyboard.push(c.key);
    rig.ft.term.service_keyboard();
    EXPECT_EQ(rig.ft.call.time_end, before + c.change)
        << int(c.key.scan) << "/" << int(c.key.flags);
    EXPECT_EQ(rig.sent(), "");  // nothing is shown
  }
}

TEST(HotKeys, ThreeArrowsMoveTheMinutesByFifteenAndTheLimitFiresAtOnce) {
  SysopRig rig;
  rig.sysop_window();
  const int minutes = rig.ft.term.minutes_left();
  for (int i = 0; i < 3; ++i) rig.ft.keyboard.push(testing::kUp);
  rig.ft.term.service_keyboard();
  EXPECT_EQ(rig.ft.term.minutes_left(), minutes + 15);
  for (int i = 0; i < 3; ++i) rig.ft.keyboard.push(testing::kDown);
  rig.ft.term.service_keyboard();
  EXPECT_EQ(rig.ft.term.minutes_left(), minutes);

  // Ten minutes left; fifteen taken during a key wait end it at its next
  // empty poll, not at the old limit.
  rig.ft.call.time_end = rig.ft.clock.now + 600;
  const double start = rig.ft.clock.now;
  rig.sysop_at(1, testing::kDown);
  rig.sysop_at(1, testing::kDown);
  rig.sysop_at(1, testing::kDown);
  try {
    rig.ft.term.wait_key();
    FAIL() << "the call went on";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.text, " Time expired, returning to THE DEMO BBS");
    EXPECT_LT(rig.ft.clock.now - start, 2);
  }
}

TEST(HotKeys, F10ClosesTheDoorWithTheSendingEntry) {
  SysopRig rig;
  rig.sysop_window();
  rig.ft.keyboard.push(testing::kF10);
  try {
    rig.ft.term.show_text("half a page");
    FAIL() << "the call went on";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.text, " SYSOP closed ARKSCOPE......returning to THE DEMO BBS");
    EXPECT_EQ(end.entry, ExitEntry::sending);
  }
}

TEST(HotKeys, F6WorksWhileTheDisplayIsOffWhicheverWindowIsUp) {
  SysopRig rig;
  rig.sysop_window();
  rig.ft.keyboard.push(testing::kF6);
  rig.ft.keyboard.push(testing::kHome);  // back to the caller window, display still off
  rig.ft.term.service_keyboard();
  EXPECT_EQ(rig.ft.call.local_display, on_off(false));
  EXPECT_EQ(rig.local_row(8).substr(25), "LOCAL SCREEN WRITTING IS OFF");
  rig.ft.term.draw_status_line();  // a redraw (a transfer, the archive check) keeps F6 live
  rig.ft.keyboard.push(testing::kF6);
  rig.ft.term.service_keyboard();
  EXPECT_EQ(rig.ft.call.local_display, on_off(true));
  // Display on with the caller window: F6 stays live until the status line
  // is drawn again, so the sysop can turn the display off again at once.
  rig.ft.keyboard.push(testing::kF6);
  rig.ft.term.service_keyboard();
  EXPECT_EQ(rig.ft.call.local_display, on_off(false));
  EXPECT_EQ(rig.local_row(8).substr(25), "LOCAL SCREEN WRITTING IS OFF");
  rig.ft.keyboard.push(testing::kF6);
  rig.ft.term.service_keyboard();
  EXPECT_EQ(rig.ft.call.local_display, on_off(true));
  // A redraw with the display on and the caller window: F6 is dead, as the
  // other sysop keys are there.
  rig.ft.term.draw_status_line();
  rig.ft.keyboard.push(testing::kF6);
  EXPECT_EQ(rig.ft.term.wait_key().text, testing::kF6.text());
  EXPECT_EQ(rig.ft.call.local_display, on_off(true));
}

TEST(HotKeys, ACallerSendingTheKeysBytesTriggersNothing) {
  SysopRig rig;
  rig.sysop_window();  // every sysop key live
  const double time_end = rig.ft.call.time_end;
  const std::string sequences[] = {
      "\x1b[17~",
      "\x1b[18~",
      "\x1b[21~",
      "\x1bOP",
      "\x1b[A",
      "\x1b[B",
      "\x1b[H",
      "\x1b[1~",
      "\x1b"
      "d",
      "\x1b"
      "D",
      "\x1bOA",
      std::string("\0@", 2),
      std::string("\0A", 2),
      std::string("\0D", 2),
      std::string("\0H", 2),
      std::string("\0P", 2),
      std::string("\0G", 2),
      std::string("\0 ", 2),
  };
  for (const std::string& bytes : sequences) {
    rig.caller_at(1, bytes);
    rig.caller_at(2, "z");
    // Only plain one-byte keys arrive; the key wait ends at the caller's z.
    for (Key k = rig.ft.term.wait_key(); k != "Z"; k = rig.ft.term.wait_key())
      EXPECT_EQ(k.text.size(), 1u);
  }
  EXPECT_EQ(rig.ft.call.time_end, time_end);
  EXPECT_EQ(rig.ft.call.local_display, on_off(true));
  EXPECT_TRUE(rig.runner.commands.empty());
  EXPECT_EQ(rig.sent().find("chat mode"), std::string::npos);
  EXPECT_EQ(rig.sent().find("DROP TO DOS"), std::string::npos);
  EXPECT_EQ(rig.ft.term.console().status_mode(), StatusMode::sysop_window);
}

}  // namespace
}  // namespace door
