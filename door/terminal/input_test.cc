#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/terminal/terminal_fakes.h"

namespace door {
namespace {

using console::extended_key;

std::string run_key(FakeTerminal& f) { return f.term.wait_key().text; }

TEST(Input, PressReturnAndMorePromptTexts) {
  FakeTerminal f;
  f.term.set_colours_on();
  f.keyboard.type("x");
  const Key pressed = f.term.press_return();
  const std::string yellow = "\x1b[0;1;33;40m", cyan = "\x1b[0;1;36;40m", red = "\x1b[0;1;31;40m",
                    green = "\x1b[0;1;32;40m";
  EXPECT_EQ(f.sent(), "\r\n" + yellow + std::string(11, ' ') + "\xb0\xb0\xb0\xb0\xb1\xb1\xb1\xb1" +
                          "\xb2\xb2\xb2\xb2\xdb\xdb\xdb\xdb  " + cyan + "PRESS " + red + "C/R " +
                          cyan + "TO CONTINUE" + yellow + "  \xdb\xdb\xdb\xdb\xb2\xb2\xb2\xb2" +
                          "\xb1\xb1\xb1\xb1\xb0\xb0\xb0\xb0");
  EXPECT_EQ(pressed.text, "X");
  EXPECT_EQ(f.screen.row(), 2);  // the line is not ended afterwards

  f.line->clear_sent();
  f.term.set_colours_off();
  f.keyboard.type("n");
  const Key more = f.term.more_prompt_no_new_line();
  EXPECT_EQ(f.sent(), "  MORE (Y/N)   ENTER=Y \xcd\xcd\xcd>");
  EXPECT_EQ(f.sent().size(), 27u);
  EXPECT_EQ(more.text, "N");
  f.line->clear_sent();
  f.keyboard.type("y");
  f.term.more_prompt();
  EXPECT_EQ(f.sent().substr(0, 2), "\r\n");
}

TEST(Input, CallerTypeAheadIsDroppedLocalTypeAheadIsNot) {
  FakeTerminal f;
  f.line->add_input("x");
  f.caller_types_at(f.clock.now + 1, "y");
  EXPECT_EQ(run_key(f), "Y");
  f.keyboard.type("q");
  f.line->add_input("z");
  EXPECT_EQ(run_key(f), "Q");
}

// A terminal that sends a whole line at once (a paste, a telnet client in
// line mode, a packet holding several keys): the entry's first wait drops
// only what came before it; what came during it is kept for the entry's
// next keys, in order. The next entry's wait drops what came in between.
TEST(Input, AWholeLineSentDuringAnEntryArrivesWhole) {
  FakeTerminal f;
  f.line->add_input("7");  // typed while the door was busy
  f.caller_types_at(f.clock.now + 1, "0012\r");
  std::string keys = run_key(f);
  for (int i = 0; i < 4; ++i) keys += f.term.next_key().text;
  EXPECT_EQ(keys, "0012\r");
  // The rest of a line after the entry ended, and keys while the door was
  // busy: the next entry's wait drops them.
  f.caller_types_at(f.clock.now + 1, "ab");
  f.term.next_key();
  f.line->add_input("cd");
  f.caller_types_at(f.clock.now + 1, "e");
  EXPECT_EQ(run_key(f), "E");
  // An escape sequence in the same packet as the keys after it: the wait
  // starts again on its Escape and drops nothing then.
  f.caller_types_at(f.clock.now + 1, "\x1b[Aq\r");
  EXPECT_EQ(run_key(f), "Q");
  EXPECT_EQ(f.term.next_key().text, "\r");
  // The entry's keys, one wait after another.
  EntryKeys entry(f.term);
  f.line->add_input("x");
  f.caller_types_at(f.clock.now + 1, "name.zip\r");
  std::string typed;
  for (Key k = entry.next(); k != "\r"; k = entry.next()) typed += k.text;
  EXPECT_EQ(typed, "NAME.ZIP");
  entry.restart();
  f.line->add_input("y");
  f.caller_types_at(f.clock.now + 1, "z");
  EXPECT_EQ(entry.next().text, "Z");
}

TEST(Input, LettersComeBackInCapitalsOthersAsTheyAre) {
  FakeTerminal f;
  f.keyboard.type("a");
  f.keyboard.type("z");
  f.keyboard.type("1");
  f.keyboard.push(console::char_key(0x82));
  f.keyboard.type("\r");
  EXPECT_EQ(run_key(f), "A");
  EXPECT_EQ(run_key(f), "Z");
  EXPECT_EQ(run_key(f), "1");
  EXPECT_EQ(run_key(f), "\x82");
  EXPECT_EQ(run_key(f), "\r");
}

TEST(Input, EscapeIsIgnoredAndRenewsTheIdleDeadline) {
  FakeTerminal f;
  double start = f.clock.now;
  // Without the renewal the caller would be idle at start + 240.
  f.caller_types_at(start + 200, "\x1b");
  f.caller_types_at(start + 430, "m");
  EXPECT_EQ(run_key(f), "M");
  EXPECT_GE(f.clock.now, start + 430);
  EXPECT_NEAR(f.term.call_clock().idle_deadline(), start + 200 + kIdleLimit, 0.2);
  // A local Escape is ignored too.
  f.keyboard.type(
      "\x1b"
      "b");
  EXPECT_EQ(run_key(f), "B");
}

TEST(Input, TheRestOfACallersEscapeSequenceIsNoKeyHoweverTheLineSplitsIt) {
  struct Case {
    const char* what;
    std::vector<std::string> bytes;  // arriving 0.2 seconds apart
  };
  const Case cases[] = {
      {"F2, a byte at a time", {"\x1b", "O", "Q"}},
      {"F2, ESC apart", {"\x1b", "OQ"}},
      {"Alt+G", {"\x1b", "g"}},
      {"F5, a byte at a time", {"\x1b", "[", "1", "5", "~"}},
      {"cursor up", {"\x1b[", "A"}},
      {"two keys in a row", {"\x1b", "O", "P", "\x1b", "[", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal f;
    double at = f.clock.now;
    for (const std::string& bytes : c.bytes) f.caller_types_at(at += 0.2, bytes);
    f.caller_types_at(at + 0.5, "y");
    EXPECT_EQ(run_key(f), "Y");
  }
  // A whole sequence, then a key soon after it: the key counts.
  FakeTerminal f;
  f.caller_types_at(f.clock.now + 0.2, "\x1bOQ");
  f.caller_types_at(f.clock.now + 0.5, "n");
  EXPECT_EQ(run_key(f), "N");
  // Escape alone, and a key well after it: the key counts.
  f.caller_types_at(f.clock.now + 0.2, "\x1b");
  f.caller_types_at(f.clock.now + 0.2 + EscapeFilter::kByteGap + 0.5, "q");
  EXPECT_EQ(run_key(f), "Q");
}

TEST(EscapeFilter, SequencesEndWhereTheirKindSays) {
  struct Case {
    const char* bytes;
    const char* kept;  // the bytes that are keys
  };
  const Case cases[] = {
      {"\x1bOQx", "x"},     {"\x1b[15~x", "x"},   {"\x1b[1;5Ax", "x"}, {"\x1bgx", "x"},
      {"\x1b\x1b[Ax", "x"}, {"\x1b[1\rx", "\rx"}, {"ab", "ab"},
  };
  for (const Case& c : cases) {
    EscapeFilter filter;
    std::string kept;
    double now = 100;
    for (const char* p = c.bytes; *p; ++p)
      if (!filter.drops(*p, now += 0.3)) kept += *p;
    EXPECT_EQ(kept, c.kept) << c.bytes;
  }
  // A stream of parameters is dropped only up to the bound.
  EscapeFilter filter;
  std::string flood = "\x1b[" + std::string(100, '1');
  int kept = 0;
  for (char b : flood) kept += filter.drops(b, 100) ? 0 : 1;
  EXPECT_EQ(kept, 100 - (EscapeFilter::kMostBytes - 2));
  // Too slow a byte is a key.
  EscapeFilter slow;
  EXPECT_TRUE(slow.drops('\x1b', 10));
  EXPECT_FALSE(slow.drops('O', 10 + EscapeFilter::kByteGap + 0.1));
}

TEST(Input, UntrappedExtendedKeysArriveAsTwoCharacters) {
  FakeTerminal f;
  f.keyboard.push(extended_key(59));  // F1
  EXPECT_EQ(run_key(f), std::string("\0;", 2));
  // F7 before the sysop window is shown: not trapped, an ordinary key.
  f.term.draw_status_line();
  f.keyboard.push(extended_key(65));
  EXPECT_EQ(run_key(f), std::string("\0A", 2));
}

TEST(Input, IdleForMoreThan240SecondsEndsTheCall) {
  FakeTerminal f;
  double start = f.clock.now;
  try {
    f.term.wait_key();
    FAIL() << "no call end";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.entry, ExitEntry::sending);
    EXPECT_EQ(end.text, " 5 minutes without activity / Returning to THE DEMO BBS");
  }
  EXPECT_GT(f.clock.now, start + kIdleLimit);
  EXPECT_LT(f.clock.now, start + kIdleLimit + 0.5);
  EXPECT_EQ(f.sent(), "\r\n\r\n");  // the reason itself goes out with exit_call
  EXPECT_GT(f.waiter.waits, 2000);  // it slept between polls rather than spinning
}

TEST(Input, TimeChecks) {
  struct Case {
    const char* name;
    double clock, time_end, idle;  // relative to 10:00
    const char* ends;              // reason, or null
  } cases[] = {
      {"both passed: expiry first", 500, 100, 200, " Time expired, returning to "},
      {"time passed", 101, 100, 1000, " Time expired, returning to "},
      {"idle passed", 300, 1000, 200, " 5 minutes without activity / Returning to "},
      {"equal time_end", 100, 100, 1000, nullptr},
      {"equal idle", 200, 1000, 200, nullptr},
  };
  for (const Case& c : cases) {
    FakeTerminal f;
    double base = f.clock.now;
    f.clock.now = base + c.idle - kIdleLimit;
    f.term.call_clock().restart_idle();  // the idle deadline at base + c.idle
    f.clock.now = base + c.clock;
    f.call.time_end = base + c.time_end;
    try {
      f.term.check_time();
      EXPECT_EQ(c.ends, nullptr) << c.name;
    } catch (const CallEnd& end) {
      ASSERT_NE(c.ends, nullptr) << c.name;
      EXPECT_EQ(end.text, std::string(c.ends) + "THE DEMO BBS") << c.name;
      EXPECT_EQ(end.entry, ExitEntry::sending);
    }
  }
}

TEST(Input, MinutesLeft) {
  FakeTerminal f;
  double now = f.clock.now;
  struct Case {
    double left;
    int minutes;
  } cases[] = {{150, 2}, {59, 0}, {60, 1}, {0, 0}, {-1, -1}, {-61, -2}, {900, 15}};
  for (const Case& c : cases) {
    f.call.time_end = now + c.left;
    EXPECT_EQ(f.term.minutes_left(), c.minutes) << c.left;
  }
}

TEST(Input, ACallPastMidnightStillExpires) {
  FakeTerminal f;
  f.clock.now = 86400 - 30;      // 23:59:30
  f.call.time_end = 86400 + 60;  // the caller's time ends at 00:01 tomorrow
  EXPECT_EQ(f.term.minutes_left(), 1);
  f.clock.advance(50);  // 00:00:20, still counting past 86400
  EXPECT_EQ(f.term.minutes_left(), 0);
  f.caller_types_at(f.clock.now + 10, "k");
  EXPECT_EQ(run_key(f), "K");
  try {
    f.term.wait_key();
    FAIL();
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.text, " Time expired, returning to THE DEMO BBS");
    EXPECT_GT(f.clock.now, 86460);
    EXPECT_LT(f.clock.now, 86461);
  }
}

// A caller who never stops sending: every read finds more bytes, and each
// read takes a little time. After `limit` reads the line goes quiet.
class FloodLink : public comm::Link {
 public:
  FloodLink(dos::FakeClock& clock, std::string bytes, int limit)
      : clock_(clock), bytes_(std::move(bytes)), limit_(limit) {}
  bool receive(std::string& into, std::size_t limit) override {
    if (reads_ >= limit_) return true;
    ++reads_;
    clock_.advance(0.01);
    into.append(bytes_, 0, std::min(bytes_.size(), limit > into.size() ? limit - into.size() : 0));
    return true;
  }
  bool transmit(std::string_view) override { return true; }
  void discard_input() override {}
  bool carrier() override { return true; }
  int wait_fd() const override { return -1; }
  void close() override {}

 private:
  dos::FakeClock& clock_;
  std::string bytes_;
  int limit_;
  int reads_ = 0;
};

TEST(Input, AFloodingCallerStillMeetsTheTimeLimit) {
  // Escapes (each restarts the wait) and an ordinary key the menu ignores.
  for (std::string flood : {std::string("\x1b"), std::string("x")}) {
    FakeTerminal f;
    f.call.time_end = f.clock.now + 30;
    f.port.attach(std::make_unique<FloodLink>(f.clock, flood, 1000000));
    try {
      for (int i = 0; i < 1000000; ++i) f.term.wait_key();
      FAIL() << "no call end";
    } catch (const CallEnd& end) {
      EXPECT_EQ(end.text, " Time expired, returning to THE DEMO BBS");
    }
    EXPECT_LT(f.clock.now, f.call.time_end + 1) << "the flood kept the call past its time";
  }
}

TEST(Input, FilterChars) {
  EXPECT_EQ(Terminal::filter_chars("1a2", "0123456789", ""), "12");
  EXPECT_EQ(Terminal::filter_chars("AB.C", "ABC", "-"), "AB-C");
  EXPECT_EQ(Terminal::filter_chars("", "ABC", "-"), "");
  EXPECT_EQ(Terminal::filter_chars("x.y", "xy", "<>"), "x<>y");
}

// The sysop's terminal goes away without a hang-up signal (a console named
// by DOS_CONSOLE that is not the door's controlling terminal): no key will
// ever come from it, so the wait ends the call as a carrier loss, remote
// or local, instead of sitting out the idle limit.
TEST(Input, AKeyboardThatFailsEndsTheCallAsACarrierLoss) {
  for (bool local_mode : {false, true}) {
    SCOPED_TRACE(local_mode ? "local" : "remote");
    FakeTerminal f;
    if (local_mode) f.port.port_close();
    f.keyboard.type("d");
    f.keyboard.hang_up();
    EXPECT_EQ(run_key(f), "D");  // a key it gave before it failed still counts
    const double start = f.clock.now;
    try {
      f.term.wait_key();
      FAIL() << "no call end";
    } catch (const CallEnd& end) {
      EXPECT_EQ(end.entry, ExitEntry::local);
      EXPECT_EQ(end.text, " User drop carrier / Returning to THE DEMO BBS");
    }
    EXPECT_LT(f.clock.now, start + 1);
    EXPECT_EQ(f.sent(), "");
  }
}

TEST(Input, LocalModeReadsOnlyTheKeyboard) {
  FakeTerminal f;
  f.port.port_close();  // port 0: unusable
  f.keyboard.type("q");
  EXPECT_EQ(run_key(f), "Q");
  f.term.show_text("nothing goes out");
  EXPECT_EQ(f.screen.row_text(1).substr(0, 16), "nothing goes out");
}

}  // namespace
}  // namespace door
