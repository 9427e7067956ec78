/*
 * Checks the text and colours of the banner and the menu without a terminal or a port. Each test
 * fills a CallRecord, has banner_pieces or menu_pieces build coloured pieces from it, and looks
 * either at the pieces themselves or at the plain lines pieces_lines makes of them. Text checks go
 * through the lines, colour checks through the pieces. The tests share no state, since demo_call
 * gives each its own record to change.
 */
#include "door/menu/banner.h"

#include <gtest/gtest.h>

#include "door/menu/menu_table.h"

namespace door {
namespace {

// Leaves personal_on at its default, and the nine-row menu expected below relies on that default
// being on.
CallRecord demo_call() {
  CallRecord call;
  call.sysop_name = "JOHN SYSOP";
  call.bbs_name = "THE DEMO BOARD";
  call.bbs_phone = "1-555-0100";
  call.archive_name = "PKZ110.ZIP";
  call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
  return call;
}

TEST(Logo, RowsHaveTheirWidthsAndOnlyBlockCharacters) {
  for (int row = 1; row <= kLogoRows; ++row) {
    const std::string text = logo_row(row);
    EXPECT_EQ(text.size(), row == 1 ? 43u : 72u) << "row " << row;
    // Read as unsigned char because a plain char may be signed, and byte 219 would then compare as
    // -37 and match none of the block codes.
    for (unsigned char c : text)
      EXPECT_TRUE(c == ' ' || c == 177 || c == 219 || c == 220 || c == 223) << "row " << row;
  }
  // Logo row 1 is short by the width of the version text: 43 + 29 = 72, the width of the other
  // rows.
  EXPECT_EQ(std::string(kVersionText).size() + 43, 72u);
}

TEST(Banner, EveryFramedLineIs78Wide) {
  // Names of every length the host files allow keep the frame whole; the
  // longest give runs of 20 and 19 characters 205.
  struct Case {
    std::string sysop, bbs, phone;
  } cases[] = {
      {"JOHN SYSOP", "THE DEMO BOARD", "1-555-0100"},
      {"", "", ""},
      {std::string(31, 'S'), std::string(30, 'B'), std::string(14, '9')},
  };
  for (const Case& c : cases) {
    CallRecord call = demo_call();
    call.sysop_name = c.sysop;
    call.bbs_name = c.bbs;
    call.bbs_phone = c.phone;
    const auto lines = pieces_lines(banner_pieces(call));
    // Top edge, sysop line, blank, six logo rows, blank, BBS line and bottom edge make 12, so
    // index 1 is the sysop line and index 10 the BBS line. The assertion stops the test before
    // either is indexed out of range.
    ASSERT_EQ(lines.size(), 12u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 78u) << line;
    EXPECT_NE(lines[1].find(" Presented by:  " + c.sysop + " ]"), std::string::npos);
    EXPECT_NE(lines[10].find("[ " + c.bbs + "   " + c.phone + " ]\xCD\xCD\xBC"), std::string::npos);
  }
  CallRecord longest = demo_call();
  longest.sysop_name = std::string(31, 'S');
  longest.bbs_name = std::string(30, 'B');
  longest.bbs_phone = std::string(14, '9');
  const auto lines = pieces_lines(banner_pieces(longest));
  // Name and run share 51 columns here: 31 + 20. On the BBS line the two names and the run share
  // 63: 30 + 14 + 19.
  EXPECT_NE(lines[1].find(" ]" + std::string(20, '\xCD') + "\xBB"), std::string::npos);
  EXPECT_NE(lines[10].find("\xC8" + std::string(19, '\xCD') + "[ "), std::string::npos);
}

// The runs would come to 51 - 60 = -9 and 63 - 60 - 10 = -7, so each bracket must touch its
// corner: the right one on the sysop line, the left one on the BBS line.
TEST(Banner, OverlongNamesDropTheRunAndWidenTheLine) {
  CallRecord call = demo_call();
  call.sysop_name = std::string(60, 'S');
  call.bbs_name = std::string(60, 'B');
  const auto lines = pieces_lines(banner_pieces(call));
  EXPECT_NE(lines[1].find(call.sysop_name + " ]\xBB"), std::string::npos);
  EXPECT_NE(lines[10].find("\xC8[ "), std::string::npos);
  EXPECT_GT(lines[1].size(), 78u);
}

TEST(Banner, SideBlocksAlternateFromLineToLine) {
  const Pieces pieces = banner_pieces(demo_call());
  // The first piece of each line after the top edge is its left side block.
  std::vector<Colour> sides;
  // Starts false so that the top edge's own first piece is not collected, which leaves 11 sides
  // for 12 lines.
  bool line_start = false;
  for (const Piece& p : pieces) {
    if (line_start) sides.push_back(p.colour);
    line_start = p.end == LineEnd::yes;
  }
  const std::vector<Colour> expected = {Colour::alert, Colour::blink, Colour::alert, Colour::blink,
                                        Colour::alert, Colour::blink, Colour::alert, Colour::blink,
                                        Colour::alert, Colour::blink, Colour::alert};
  EXPECT_EQ(sides, expected);
  EXPECT_EQ(pieces.front().colour, Colour::blink);
  EXPECT_EQ(pieces.back().colour, Colour::alert);
}

TEST(Menu, LinesFollowThePersonalArchiveSwitch) {
  CallRecord call = demo_call();
  auto lines = pieces_lines(menu_pieces(call));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "                [ D ] ...... Display files in PKZ110.ZIP");
  EXPECT_EQ(lines[1], "                [ R ] ...... Read ascii file in PKZ110.ZIP");
  EXPECT_EQ(lines[2], "                [ C ] ...... Create / transfer to - MYFILE01.ZIP");
  EXPECT_EQ(lines[3], "                [ T ] ...... Test PKZ110.ZIP integrity");
  EXPECT_EQ(lines[4], "                [ V ] ...... View another archive");
  EXPECT_EQ(lines[5], "                [ G ] ...... Toggle graphic color mode");
  EXPECT_EQ(lines[6], "                [ E ] ...... Toggle expert mode");
  EXPECT_EQ(lines[7], "                [ ? ] ...... Help screen for ARKSCOPE");
  EXPECT_EQ(lines[8], "                [ Q ] ...... Return to THE DEMO BOARD");
  EXPECT_EQ(prompt_text(call), " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ");

  // Without a personal archive the C row goes and later rows move up one, so T is now at index 2.
  // The prompt drops C too and spells COMMAND in capitals.
  call.personal_on = false;
  call.myfile_path = "";
  lines = pieces_lines(menu_pieces(call));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "                [ T ] ...... Test PKZ110.ZIP integrity");
  EXPECT_EQ(prompt_text(call), " minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q): ");
}

TEST(Menu, ColoursOfAMenuLine) {
  const Pieces pieces = menu_pieces(demo_call());
  // Guards the fixed indexes below; the first row is exactly four pieces, the fourth carrying its
  // line end.
  ASSERT_GE(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].colour, Colour::yellow);
  EXPECT_EQ(pieces[1].colour, Colour::magenta);
  EXPECT_EQ(pieces[1].text, "D ");
  EXPECT_EQ(pieces[2].colour, Colour::yellow);
  EXPECT_EQ(pieces[3].colour, Colour::cyan);
  EXPECT_EQ(pieces[3].end, LineEnd::yes);
  EXPECT_EQ(pieces.back().colour, Colour::green);
}

TEST(Menu, WarningsAtTwoOneAndZeroMinutes) {
  EXPECT_EQ(time_warning(2), " TWO MINUTES BEFORE ARKSCOPE EXPIRE !");
  EXPECT_EQ(time_warning(1), " ONE MINUTE BEFORE ARKSCOPE EXPIRE !");
  EXPECT_EQ(time_warning(0), " ARKSCOPE WILL EXPIRE IN LESS THAN A MINUTE !!!");
  // Minutes outside 0 to 2 give an empty text, so a negative count is not taken for less than a
  // minute.
  EXPECT_EQ(time_warning(-1), "");
  EXPECT_EQ(time_warning(3), "");
}

}  // namespace
}  // namespace door
