/*
 * Checks the terminal's output on both sides at once: the bytes the caller receives, through
 * sent(), and the text, colours and cursor of the local screen model. Each terminal test builds a
 * fresh FakeTerminal, then sets the display, colours or clock it needs before printing. The last
 * tests move a fake clock past the time limit and count the lines that still go out before CallEnd
 * is thrown.
 */
#include <gtest/gtest.h>

#include "door/terminal/number_text.h"
#include "door/terminal/terminal_fakes.h"

namespace door {
namespace {

using console::colour;

TEST(Output, EachPrinterWithColourOnAndOff) {
  struct Case {
    Colour printer;
    const char* sequence;
    console::Attr local;
  } cases[] = {
      {Colour::blue, "\x1b[0;1;34;40m", colour(9, 0)},
      {Colour::green, "\x1b[0;1;32;40m", colour(10, 0)},
      {Colour::cyan, "\x1b[0;1;36;40m", colour(11, 0)},
      {Colour::red, "\x1b[0;1;31;40m", colour(12, 0)},
      {Colour::magenta, "\x1b[0;1;35;40m", colour(13, 0)},
      {Colour::yellow, "\x1b[0;1;33;40m", colour(14, 0)},
      {Colour::white, "\x1b[0;1;37;40m", colour(15, 0)},
      {Colour::blink, "\x1b[0;5;40m", colour(23, 0)},
      {Colour::alert, "\x1b[0;5;30;47m", colour(16, 15)},
  };
  // Turning colours off removes the sequence sent to the caller but not the local attribute, so
  // c.local is expected in both passes.
  for (bool on : {true, false}) {
    for (const Case& c : cases) {
      FakeTerminal f;
      if (on) {
        f.term.set_colours_on();
      } else {
        f.term.set_colours_off();
      }
      f.term.print(c.printer, "Hi", LineEnd::yes);
      EXPECT_EQ(f.sent(), (on ? std::string(c.sequence) : "") + "Hi\r\n") << c.sequence;
      EXPECT_EQ(f.screen.row_text(1).substr(0, 3), "Hi ");
      EXPECT_EQ(f.screen.cell(1, 1).attr, c.local);
      EXPECT_EQ(f.screen.row(), 2);
    }
  }
}

TEST(Output, EmptyTextChangesOnlyTheColourOrEndsTheLine) {
  FakeTerminal f;
  f.term.set_colours_off();
  // With no text and no sequence to send, the caller gets nothing, yet the local colour has
  // already changed.
  f.term.print(Colour::cyan, "");
  EXPECT_EQ(f.sent(), "");
  EXPECT_EQ(f.screen.attr(), colour(11, 0));
  f.term.show_text("", LineEnd::yes);
  EXPECT_EQ(f.sent(), "\r\n");
  // Colour::keep is show_text: no sequence, the local colour as it was.
  f.term.set_colours_on();
  f.term.print(Colour::keep, "k");
  EXPECT_EQ(f.sent(), "\r\nk");
  EXPECT_EQ(f.screen.attr(), colour(11, 0));
}

TEST(Output, ALineEndBelongsToThePrintThatAsksForIt) {
  FakeTerminal f;
  f.term.show_text("one", LineEnd::yes);
  f.term.show_text("two");
  // show_line ends the open line before its text, so this gives the only CR LF between the two;
  // its own text stays unended.
  f.term.show_line("two");
  EXPECT_EQ(f.sent(), "one\r\ntwo\r\ntwo");
  EXPECT_EQ(f.screen.row_text(1).substr(0, 4), "one ");
  EXPECT_EQ(f.screen.row_text(2).substr(0, 4), "two ");
  EXPECT_EQ(f.screen.row_text(3).substr(0, 4), "two ");
}

TEST(Output, FormFeedClearsLocalRowsOneTo24AndSendsTwelve) {
  FakeTerminal f;
  // Row 25 lies outside the area the form feed clears, so this text must survive.
  f.screen.put(25, 1, "STATUS", colour(0, 7));
  f.term.show_text("text", LineEnd::yes);
  f.term.show_text(kFormFeed);
  EXPECT_EQ(f.sent(), "text\r\n\x0c");
  EXPECT_EQ(f.screen.row_text(1), std::string(80, ' '));
  EXPECT_EQ(f.screen.row_text(25).substr(0, 6), "STATUS");
  EXPECT_EQ(f.screen.row(), 1);
}

TEST(Output, DisplayOffWritesNothingLocallyButTheColourChanges) {
  FakeTerminal f;
  f.call.local_display = on_off(false);
  // A cursor away from the top left makes a local write or line feed show up in the final row and
  // column checks.
  f.screen.move_to(5, 10);
  f.term.print(Colour::red, "secret", LineEnd::yes);
  f.term.erase_field();
  // Only the first 8 bytes are compared; the bytes of the rub-out follow them.
  EXPECT_EQ(f.sent().substr(0, 8), "secret\r\n");
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(f.screen.row_text(r), std::string(80, ' '));
  EXPECT_EQ(f.screen.attr(), colour(12, 0));
  EXPECT_EQ(f.screen.row(), 5);
  EXPECT_EQ(f.screen.col(), 10);
}

TEST(Output, TheMinutesAndTheLocalOnlyLine) {
  // Display on: " 5" to the caller, " 5 " at the local cursor.
  {
    FakeTerminal f;
    f.screen.move_to(3, 4);
    f.term.show_minutes(5);
    EXPECT_EQ(f.sent(), " 5");
    EXPECT_EQ(f.screen.row_text(3).substr(3, 3), " 5 ");
  }
  // Display off: over the status screen's count at row 17 column 28.
  {
    FakeTerminal f;
    f.call.local_display = on_off(false);
    f.screen.move_to(3, 4);
    f.term.show_minutes(-1);
    EXPECT_EQ(f.sent(), "-1");
    // substr counts from 0, so 27 is column 28.
    EXPECT_EQ(f.screen.row_text(17).substr(27, 3), "-1 ");
    EXPECT_EQ(f.screen.row_text(3), std::string(80, ' '));
    // The local-only line is written whatever local_display is.
    f.term.show_local_line("the end");
    EXPECT_EQ(f.sent(), "-1");
    EXPECT_EQ(f.screen.row_text(17).substr(27, 10), "-1 the end");
    EXPECT_EQ(f.screen.row(), 18);
  }
}

TEST(Output, EraseFieldRubsOutThePagePrompt) {
  FakeTerminal f;
  f.screen.write(std::string(27, 'x'));
  f.term.erase_field();
  std::string expected;
  // Each backspace, space, backspace blanks one cell and steps back over it, taking the local
  // cursor from column 28 to 1.
  for (int i = 0; i < 27; ++i) expected += "\b \b";
  EXPECT_EQ(f.sent(), expected);
  EXPECT_EQ(f.screen.row_text(1), std::string(80, ' '));
  EXPECT_EQ(f.screen.col(), 1);
}

TEST(Output, NumberTexts) {
  // The LL suffix picks the overload: a plain int converts equally well to long long and to
  // double, so the call would be ambiguous. local_number has one form and takes an int.
  EXPECT_EQ(number_text(5LL), " 5");
  EXPECT_EQ(number_text(0LL), " 0");
  EXPECT_EQ(number_text(-1LL), "-1");
  EXPECT_EQ(local_number(5), " 5 ");
  EXPECT_EQ(local_number(-12), "-12 ");
  EXPECT_EQ(number_text(25.0), " 25");
  EXPECT_EQ(number_text(2.5), " 2.5");
}

TEST(Output, LocalStatusScreen) {
  // An odd name length leaves a half space to round: 11 characters give 20.5 and so 20 spaces,
  // while 10 give exactly 21.
  struct Case {
    std::string name;
    int spaces;
  } cases[] = {{"PKZ110.ZIP", 21}, {"PKZ1101.ZIP", 20}, {"PKZ11.ZIP", 22}, {"ABCDEFGH.ZIP", 20}};
  for (const Case& c : cases) {
    FakeTerminal f;
    f.call.archive_name = c.name;
    // 150 seconds is 2.5 minutes, shown as 2.
    f.call.time_end = f.clock.now + 150;
    f.term.local_status_screen();  // display on: nothing
    EXPECT_EQ(f.screen.row_text(8), std::string(80, ' '));
    EXPECT_FALSE(f.term.keys().on(6));

    f.call.local_display = on_off(false);
    f.term.local_status_screen();
    EXPECT_TRUE(f.term.keys().on(6));
    EXPECT_EQ(f.screen.row_text(8).substr(25, 28), "LOCAL SCREEN WRITTING IS OFF");
    EXPECT_EQ(f.screen.row_text(10).substr(25, 24), "    PRESS F6 TO ACTIVATE");
    std::string row16 = std::string(static_cast<std::size_t>(c.spaces), ' ') +
                        "ARKSCOPE IN PROGRESS   [ " + c.name + " ]";
    EXPECT_EQ(f.screen.row_text(16).substr(0, row16.size() + 1), row16 + " ") << c.name;
    // Two spaces follow the count: one from local_number, one from the label.
    EXPECT_EQ(f.screen.row_text(17).substr(27, 23), " 2  minute(s) remaining");
    EXPECT_EQ(f.screen.cell(17, 28).attr, colour(14, 0));
    EXPECT_EQ(f.sent(), "");

    // Past the limit (the call is about to end) the count shows 0, never
    // a negative number.
    f.call.time_end = f.clock.now - 30;
    f.term.local_status_screen();
    EXPECT_EQ(f.screen.row_text(17).substr(27, 23), " 0  minute(s) remaining");
  }
}

// A caller who reads slowly: every send waits a second for the line to
// take the bytes, and the text shown never reaches a key wait.
class SlowReaderLink : public comm::Link {
 public:
  explicit SlowReaderLink(dos::FakeClock& clock) : clock_(clock) {}
  bool receive(std::string&, std::size_t) override { return true; }
  bool transmit(std::string_view bytes) override {
    // The terminal reads this same clock, so sending alone carries the call past its limit.
    clock_.advance(1.0);
    sent += bytes;
    return true;
  }
  void discard_input() override {}
  bool carrier() override { return true; }
  int wait_fd() const override { return -1; }
  void close() override {}
  std::string sent;

 private:
  dos::FakeClock& clock_;
};

TEST(Output, ASlowReaderIsHeldNoLongerThanAScreenPastTheTimeLimit) {
  FakeTerminal f;
  auto link = std::make_unique<SlowReaderLink>(f.clock);
  // Taken before the move, since the port owns the link afterwards but the test still reads what
  // was sent.
  SlowReaderLink& line = *link;
  f.port.attach(std::move(link));
  f.call.time_end = f.clock.now + 120;
  f.term.check_time_on_output(true);
  int lines = 0;
  int lines_at_limit = -1;
  try {
    for (; lines < 100000; ++lines) {
      // Noted before the print, because the print's own check can throw.
      if (lines_at_limit < 0 && f.clock.now > f.call.time_end) lines_at_limit = lines;
      f.term.print(Colour::cyan, "a line of a long text", LineEnd::yes);
    }
    FAIL() << "no call end";
  } catch (const CallEnd& end) {
    EXPECT_EQ(end.text, " Time expired, returning to THE DEMO BBS");
  }
  ASSERT_GT(lines_at_limit, 0);
  EXPECT_LE(lines - lines_at_limit, kLinesPastTimeEnd + 1);
  // The last line's own CR LF is followed by the two sent before the call ends.
  EXPECT_TRUE(line.sent.ends_with("a long text\r\n\r\n\r\n"));
  // The end's own texts go out: the check is off once it has fired.
  f.term.print(Colour::red, "the end", LineEnd::yes);
  EXPECT_TRUE(line.sent.ends_with("the end\r\n"));
}

TEST(Output, NoTimeCheckOnOutputUntilItIsTurnedOn) {
  FakeTerminal f;
  // The limit is already past, yet the next two prints go through while the check is off.
  f.call.time_end = f.clock.now - 1;
  f.term.show_line("before the host files are read");
  f.term.new_line();
  f.term.check_time_on_output(true);
  for (int i = 0; i < kLinesPastTimeEnd - 1; ++i) f.term.new_line();  // the screen under way
  // The sysop gives time back: the lines past the old limit no longer count.
  f.call.time_end = f.clock.now + 300;
  // This call's check sees the new limit and drops the count, so the next overrun starts from
  // zero.
  f.term.new_line();
  f.call.time_end = f.clock.now - 1;
  for (int i = 0; i < kLinesPastTimeEnd; ++i) f.term.new_line();
  // The check comes before the line end, so the full allowance has gone out and the next call
  // throws.
  EXPECT_THROW(f.term.new_line(), CallEnd);
}

}  // namespace
}  // namespace door
