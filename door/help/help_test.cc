// Menu ?: the help text as data and its showing over the fake call.

#include <gtest/gtest.h>

#include "door/help/help_screen.h"
#include "door/help/help_text.h"
#include "door/terminal/call_fakes.h"

namespace door {
namespace {

const std::string kMore = "\r\n  MORE (Y/N)   ENTER=Y \xcd\xcd\xcd>";
std::string rub_out() {
  std::string out;
  for (int i = 0; i < 27; ++i) out += "\b \b";
  return out;
}

TEST(HelpText, SeventySixLinesAndTheEndMarker) {
  const auto text = help_text();
  ASSERT_EQ(text.size(), 77u);
  EXPECT_EQ(text.back(), kHelpEnd);
  EXPECT_EQ(text[2],
            std::string(17, '\xcd') + "[  ARKSCOPE HELP SCREEN  ]" + std::string(17, '\xcd'));
  EXPECT_EQ(text[74], std::string(4, '\xcd') +
                          "[ END OF HELP SCREEN. THANK YOU FOR USING ARKSCOPE ]" +
                          std::string(4, '\xcd'));
  // Lines 25 and 64 are empty; the others of no words hold one blank.
  for (std::size_t i = 0; i < 76; ++i) {
    const bool empty = i + 1 == 25 || i + 1 == 64;
    EXPECT_EQ(text[i].empty(), empty) << i + 1;
  }
  int blank = 0;
  for (std::size_t i = 0; i < 76; ++i) blank += text[i] == " ";
  EXPECT_EQ(blank, 32);
  EXPECT_EQ(text[6], "     [ D ] ........ Verbose listing of selected compressed file.");
  EXPECT_EQ(text[14], "     [ R ] ....... Read ascii file(s) ");
  EXPECT_EQ(text[22], "on an ASCII file. ");
  EXPECT_EQ(text[67], "     [ Q ] ...... Return to Bulletin Board");
  EXPECT_EQ(text[71], "file section where you started from.");
}

// What one whole showing sends with colour off: pages of 23 lines, the
// page prompt and its rub-out after lines 23, 46 and 69, the press-return
// prompt after the last.
std::string whole_showing() {
  std::string out = "?";
  const auto text = help_text();
  for (std::size_t i = 0; i < 76; ++i) {
    out += "          " + std::string(text[i]) + "\r\n";
    if ((i + 1) % 23 == 0) out += kMore + rub_out();
  }
  return out + "\r\n" + std::string(11, ' ') + std::string(4, '\xb0') + std::string(4, '\xb1') +
         std::string(4, '\xb2') + std::string(4, '\xdb') + "  PRESS C/R TO CONTINUE  " +
         std::string(4, '\xdb') + std::string(4, '\xb2') + std::string(4, '\xb1') +
         std::string(4, '\xb0');
}

TEST(HelpScreen, ThreePagesOf23ThenSevenLinesAndPressReturn) {
  // Any key but N goes on; Escape is no key and is waited past.
  CommandCall f;
  f.keys(1, "\x1b");
  f.keys(2, "y");
  f.keys(3, "\r");
  f.keys(4, " ");
  f.keys(5, "\r");
  show_help(*f.call);
  EXPECT_EQ(f.sent(), whole_showing());
  EXPECT_EQ(count_of(f.sent(), "\r\n          \r\n"), 2u);  // lines 25 and 64: ten blanks
  EXPECT_EQ(count_of(f.sent(), "\n           \r\n"), 30u);  // one-blank lines but 1 and 24
  EXPECT_TRUE(f.runner.commands.empty());
  EXPECT_EQ(f.log(), "");
}

// A caller whose terminal told 24 rows: 23 lines and the prompt fill the
// screen, so the blank line before the prompt goes and the page's first
// line stays; a window of 25 rows or more, or none told, keeps it.
TEST(HelpScreen, OnTwentyFourRowsThePromptLosesItsBlankLine) {
  for (int rows : {0, 24, 25, 60}) {
    CommandCall f;
    f.ft.memory_line.set_window({80, rows});
    for (int i = 1; i <= 4; ++i) f.keys(i, "\r");
    show_help(*f.call);
    std::string expected = whole_showing();
    if (rows == 24) {
      // kMore's own line end is the blank line.
      for (std::size_t at = expected.find(kMore); at != std::string::npos;
           at = expected.find(kMore, at))
        expected.erase(at, 2);
    }
    EXPECT_EQ(f.sent(), expected) << rows;
  }
}

TEST(HelpScreen, NAtAPagePromptReturnsAndTheNextShowingStartsAtLineOne) {
  CommandCall f;
  f.keys(1, "n");
  show_help(*f.call);
  const std::string first_page = whole_showing().substr(0, whole_showing().find(rub_out()));
  EXPECT_EQ(f.sent(), first_page + rub_out());
  // The second page prompt this time.
  f.keys(1, "y");
  f.keys(2, "N");
  const std::size_t from = f.sent().size();
  show_help(*f.call);
  const std::string two_pages =
      whole_showing().substr(0, whole_showing().find(rub_out(), first_page.size() + 81));
  EXPECT_EQ(f.sent().substr(from), two_pages + rub_out());
  EXPECT_EQ(count_of(f.sent().substr(from), "PRESS"), 0u);
}

TEST(HelpScreen, EveryLineInCyanAfterTheEchoInTheColourInForce) {
  CommandCall f;
  f.ft.term.set_colours_on();
  for (int i = 1; i <= 4; ++i) f.keys(i, "\r");
  show_help(*f.call);
  EXPECT_EQ(f.sent().rfind("?\x1b[0;1;36;40m           \r\n", 0), 0u);
  EXPECT_EQ(count_of(f.sent(), "\x1b[0;1;36;40m          "), 76u);
}

}  // namespace
}  // namespace door
