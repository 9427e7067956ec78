// The chat over the fake terminal: both sides on both screens, the wrap,
// back-space and Escape rules, and the time it gives back.

#include "door/sysop/chat.h"

#include <gtest/gtest.h>

#include "door/sysop/sysop_rig_for_test.h"

namespace door {
namespace {

using testing::SysopRig;

// Two line ends, the line (show_line: a line end first), a line end, the
// local-only line, a line end.
const std::string kHeader = "\r\n\r\n\r\nThis is JANE (SYSOP)....were now on chat mode\r\n\r\n\r\n";

// The press-return prompt's pieces, as the chat's end shows them.
std::string press_return_text() {
  return std::string(11, ' ') + "\xb0\xb0\xb0\xb0\xb1\xb1\xb1\xb1\xb2\xb2\xb2\xb2\xdb\xdb\xdb\xdb" +
         "  PRESS C/R TO CONTINUE  "
         "\xdb\xdb\xdb\xdb\xb2\xb2\xb2\xb2\xb1\xb1\xb1\xb1\xb0\xb0\xb0\xb0";
}

// Runs a chat started by F7 during a key wait, with the sysop window up;
// the wait's key is the caller's "q" at `quit_at` seconds.
Key chat_in_a_wait(SysopRig& rig, double quit_at) {
  rig.sysop_window();
  rig.ft.keyboard.push(testing::kF7);
  rig.caller_at(quit_at, "q");
  return rig.ft.term.wait_key();
}

TEST(Chat, BothSidesShowOnBothScreensAndOnlyTheSysopsEscapeEndsIt) {
  SysopRig rig;
  rig.sysop_types_at(1, "hi");
  rig.caller_at(2, "yo\x1b!");    // the caller's Escape is a character
  rig.sysop_at(3, testing::kF7);  // F7 again: no second chat
  rig.sysop_types_at(3, "\r");
  rig.sysop_at(4, testing::kSysopEscape);
  EXPECT_EQ(chat_in_a_wait(rig, 5), "Q");
  EXPECT_EQ(rig.sent(), kHeader + "hiyo\x1b!\r\r\n\r\n" + press_return_text());
  // Locally: the header, the local-only line, both sides' text.
  int header_row = 0;
  for (int row = 1; row <= 24; ++row)
    if (rig.local_row(row) == "This is JANE (SYSOP)....were now on chat mode") header_row = row;
  ASSERT_GT(header_row, 0);
  EXPECT_EQ(rig.local_row(header_row + 2), "< HIT ESC TO END CHAT MODE >");
  EXPECT_EQ(rig.local_row(header_row + 4), "hiyo\x1b!");
}

TEST(Chat, ALineOfMoreThanSeventyFiveCharactersWrapsOnBothScreens) {
  SysopRig rig;
  // The sysop's 100 characters come all at once (pasted): none is lost.
  rig.sysop_types_at(1, std::string(100, 'a'));
  rig.caller_at(2, std::string(60, 'b'));
  rig.sysop_at(3, testing::kSysopEscape);
  chat_in_a_wait(rig, 4);
  const std::string a76(76, 'a'), rest = std::string(24, 'a') + std::string(52, 'b');
  EXPECT_NE(rig.sent().find(a76 + "\r\n" + rest + "\r\n" + std::string(8, 'b') + "\r\n"),
            std::string::npos);
  bool found = false;
  for (int row = 1; row < 23; ++row)
    found = found || (rig.local_row(row) == a76 && rig.local_row(row + 1) == rest &&
                      rig.local_row(row + 2) == std::string(8, 'b'));
  EXPECT_TRUE(found);
}

TEST(Chat, BackSpaceRubsOutOnBothScreensButNothingAtColumnZero) {
  // 8, or the 127 that today's terminals send for the key.
  for (const std::string bs : {"\b", "\x7f"}) {
    SysopRig rig;
    rig.caller_at(1, bs);  // column 0: nothing
    rig.sysop_types_at(2, "ab");
    rig.caller_at(3, bs + bs + bs);  // the third finds column 0 again
    rig.sysop_types_at(4, "c");
    rig.sysop_at(5, testing::kSysopEscape);
    chat_in_a_wait(rig, 6);
    EXPECT_NE(rig.sent().find(kHeader + "ab\b \b\b \bc\r\n"), std::string::npos) << rig.sent();
    bool found = false;
    for (int row = 1; row <= 24; ++row) found = found || rig.local_row(row) == "c";
    EXPECT_TRUE(found);
  }
}

TEST(Chat, TheLocalScreenGetsTheChatWithTheDisplayOff) {
  SysopRig rig;
  rig.ft.call.local_display = on_off(false);
  rig.sysop_types_at(1, "seen");
  rig.sysop_at(2, testing::kSysopEscape);
  chat_in_a_wait(rig, 3);
  bool found = false;
  for (int row = 1; row <= 24; ++row)
    found = found || rig.local_row(row).find("seen") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(Chat, ThreeMinutesOfChatLeaveTheMinutesWhereTheyWere) {
  SysopRig rig;
  rig.ft.call.time_end = rig.ft.clock.now + 3630;  // 60 minutes and a half
  const int minutes = rig.ft.term.minutes_left();
  const double start = rig.ft.clock.now;
  rig.sysop_at(180, testing::kSysopEscape);
  chat_in_a_wait(rig, 181);
  EXPECT_GE(rig.ft.clock.now - start, 180);
  EXPECT_EQ(rig.ft.term.minutes_left(), minutes);
}

TEST(Chat, FiveMinutesOfChatAreFollowedByANormalWaitNotAnIdleEnd) {
  SysopRig rig;
  const double start = rig.ft.clock.now;
  rig.sysop_at(300, testing::kSysopEscape);
  // The caller answers 200 seconds after the chat: past the wait's first
  // deadline, within the fresh one.
  EXPECT_EQ(chat_in_a_wait(rig, 500), "Q");
  EXPECT_GE(rig.ft.clock.now - start, 500);
  // And idleness still counts from the chat's end.
  SysopRig idle;
  idle.sysop_at(300, testing::kSysopEscape);
  try {
    chat_in_a_wait(idle, 600);
    FAIL() << "no idle end";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.text, " 5 minutes without activity / Returning to THE DEMO BBS");
  }
}

// A function key the caller sends as the sysop ends the chat, its last
// byte after the end: in the chat its bytes are characters, and the rest
// of it after the chat is no command (F2 is ESC O Q; Q would end the call).
TEST(Chat, AFunctionKeySplitAcrossTheEndOfTheChatIsNoCommand) {
  SysopRig rig;
  rig.sysop_window();
  rig.ft.keyboard.push(testing::kF7);
  rig.caller_at(1, "\x1bO");
  rig.sysop_at(1.1, testing::kSysopEscape);
  rig.caller_at(1.3, "Q");
  rig.caller_at(3, "n");
  EXPECT_EQ(rig.ft.term.wait_key(), "N");
  EXPECT_EQ(rig.sent().substr(0, kHeader.size() + 2), kHeader + "\x1bO");
}

TEST(Chat, ACallerWhoNeverStopsSendingCannotKeepTheSysopInTheChat) {
  SysopRig rig;
  rig.ft.line->add_input(std::string(100000, 'f'));  // a flood already waiting
  rig.sysop_window();
  rig.ft.keyboard.push(testing::kF7);
  rig.ft.keyboard.type("x");
  rig.ft.keyboard.push(testing::kSysopEscape);
  rig.ft.term.print(Colour::keep, "after");
  // The sysop's keys came first: the chat ended before the flood was read.
  const std::string& s = rig.sent();
  EXPECT_NE(s.find(kHeader + "x\r\n"), std::string::npos);
  EXPECT_EQ(s.find("ff"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 5), "after");
}

TEST(Chat, ACallerWhoHangsUpEndsTheChatAndTheCall) {
  SysopRig rig;
  rig.ft.waiter.on_wait = [&rig, inner = rig.ft.waiter.on_wait] {
    inner();
    if (rig.ft.clock.now > rig.ft.call.time_end - 3590) rig.ft.line->drop_carrier();
  };
  rig.sysop_window();
  rig.ft.keyboard.push(testing::kF7);
  try {
    rig.ft.term.wait_key();
    FAIL() << "the chat went on";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.text, " User drop carrier / Returning to THE DEMO BBS");
  }
}

TEST(Chat, AChatDuringAColouredPieceLeavesThePieceItsColour) {
  SysopRig rig;
  rig.ft.term.set_colours_on();
  rig.ft.term.print(Colour::cyan, "one ");
  rig.sysop_window();
  rig.ft.keyboard.push(testing::kF7);
  rig.ft.keyboard.push(testing::kSysopEscape);
  rig.ft.term.show_text("two");
  // The chat's prompt ends in yellow; "two" goes out in cyan again.
  const std::string& s = rig.sent();
  EXPECT_EQ(s.substr(s.size() - std::string("\x1b[0;1;36;40mtwo").size()), "\x1b[0;1;36;40mtwo");
  EXPECT_EQ(rig.ft.screen.cell(rig.ft.screen.row(), rig.ft.screen.col() - 1).attr,
            console::colour(11, 0));
}

}  // namespace
}  // namespace door
