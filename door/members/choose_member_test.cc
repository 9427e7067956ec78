// The member grid: its texts and colours, the number input and the paging,
// over the fake terminal.

#include "door/members/choose_member.h"

#include <gtest/gtest.h>

#include <regex>

#include "door/members/member_grid.h"
#include "door/members/members_test_rig.h"

namespace door {
namespace {

using console::colour;
using testing::count_of;
using testing::MembersRig;

// The end of the number prompt as it is sent. The tests below search for its last occurrence,
// because what follows it in the output is just what was echoed for the caller's typing.
const std::string kPromptEnd = "main menu \xcd\xcd\xcd\x10 ";

TEST(MemberGrid, IntroductionsHeadingCellsAndPrompt) {
  CallRecord r;
  r.archive_name = "PKZ110.ZIP";
  r.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
  const std::string top = "   " + std::string(71, '\xdf');
  const std::string bottom = "   " + std::string(71, '\xdc');
  // The form feed stays in the first line because it clears the screen without ending a row. The
  // closing empty string is the blank row between the bottom frame and the grid heading.
  EXPECT_EQ(pieces_lines(read_intro_pieces(r)),
            (std::vector<std::string>{
                "\x0c" + top,
                "     This option allows you to read text file in PKZ110.ZIP.  You",
                "     will be prompt for a file number and then it will display one page",
                "     at a time.  It is useful to read documentation or any text file.",
                bottom,
                "",
            }));
  EXPECT_EQ(pieces_lines(transfer_intro_pieces(r)),
            (std::vector<std::string>{
                "\x0c" + top,
                "     This option allows you to create a new file called MYFILE01.ZIP which",
                "     may contain any file(s) listed below.  It is useful if you wish",
                "     to download only certain file(s) in PKZ110.ZIP. The process time",
                "     for this option depends on the size of the file to be transfer.",
                bottom,
                "",
            }));
  // The transfer introduction has one text line more than the read one, so the bottom frame is
  // looked up from the end. That extra line is also why begin_screen counts 11 used rows for
  // transfer and 10 for read.
  for (const Pieces& intro : {read_intro_pieces(r), transfer_intro_pieces(r)}) {
    EXPECT_EQ(intro[1].colour, Colour::magenta);
    EXPECT_EQ(intro[2].colour, Colour::cyan);
    EXPECT_EQ(intro[intro.size() - 2].colour, Colour::magenta);
  }

  const Pieces heading = grid_heading_pieces();
  ASSERT_EQ(heading.size(), 2u);
  EXPECT_EQ(heading[0].colour, Colour::blue);
  EXPECT_EQ(heading[0].text,
            " NO  FILENAME        NO  FILENAME        NO  FILENAME        NO  FILENAME");
  EXPECT_EQ(heading[1].colour, Colour::yellow);
  const std::string rule = heading[1].text;
  // Columns start 20 characters apart, as the cells do. Three of them take 60, then the last has
  // its leading blank, two dashes, two blanks and eight dashes: 60 + 13 = 73, with no blanks
  // trailing.
  EXPECT_EQ(rule.size(), 73u);
  EXPECT_EQ(rule.substr(0, 21), " \xc4\xc4  " + std::string(8, '\xc4') + std::string(8, ' '));
  EXPECT_EQ(rule.substr(61), "\xc4\xc4  " + std::string(8, '\xc4'));

  struct CellCase {
    int index;
    const char* number;
  } cells[] = {{7, " 7   "}, {52, " 52  "}, {997, " 997 "}, {12345, " 1234"}};
  // The number field is always five wide: a blank, then the number padded or cut to four
  // characters. So 7 becomes " 7   " and 12345 loses its last digit, which keeps the filenames
  // aligned under the heading.
  for (const CellCase& c : cells) {
    const Pieces cell = cell_pieces(c.index, "README.TXT  ");
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[0].colour, Colour::red);
    EXPECT_EQ(cell[0].text, c.number);
    EXPECT_EQ(cell[1].colour, Colour::yellow);
    EXPECT_EQ(cell[1].text, "README.TXT   ");
  }

  EXPECT_EQ(pieces_lines(menu_cell_pieces()), std::vector<std::string>{" 999 MAIN NENU"});
  EXPECT_EQ(pieces_lines(number_prompt_pieces(5)),
            std::vector<std::string>{"ENTER # [ 1 TO 5 ], List file(s), 999 " + kPromptEnd});
  // With a single member the range collapses to "[ 1 ]", without "TO".
  EXPECT_EQ(pieces_lines(number_prompt_pieces(1)),
            std::vector<std::string>{"ENTER # [ 1 ], List file(s), 999 " + kPromptEnd});
  const Pieces prompt = number_prompt_pieces(5);
  const Colour colours[] = {Colour::yellow, Colour::cyan,   Colour::yellow,
                            Colour::cyan,   Colour::yellow, Colour::cyan,
                            Colour::yellow, Colour::cyan,   Colour::yellow};
  // This must be an ASSERT: the loop below indexes both the pieces and the colours, so unequal
  // sizes have to stop the test here.
  ASSERT_EQ(prompt.size(), std::size(colours));
  for (std::size_t i = 0; i < prompt.size(); ++i) EXPECT_EQ(prompt[i].colour, colours[i]) << i;
}

TEST(MemberGrid, TheGridOnBothScreens) {
  MembersRig rig;
  // Five members fill one row of four and start a second. The 999 cell then follows the fifth on
  // the same row, so both ways a cell can end are covered. The lower-case second entry shows that
  // the grid prints entries as stored, while the returned name is upper-cased and cut at its first
  // blank.
  rig.members({"README.TXT  ", "readme.doc  ", "MAPDEF      ", "A.B         ", "GAME.EXE    "});
  rig.type("2\r");
  const MemberChoice choice = choose_member(*rig.call, GridEntry::read);
  EXPECT_EQ(choice.chosen_number, 2);
  EXPECT_EQ(choice.chosen_member, "README.DOC");
  // Cells of 20 characters: the number in 5, the entry in 12 and a blank,
  // then 2 blanks unless the cell ends its row.
  const std::string cells =
      " 1   README.TXT     "
      " 2   readme.doc     "
      " 3   MAPDEF         "
      " 4   A.B          \r\n"
      " 5   GAME.EXE       "
      " 999 MAIN NENU\r\n";
  // The menu cell ends its own line and the prompt begins with a new line, hence the empty row
  // between them. The final "2" is the echoed digit.
  EXPECT_NE(
      rig.sent().find(cells + "\r\nENTER # [ 1 TO 5 ], List file(s), 999 " + kPromptEnd + "2"),
      std::string::npos)
      << rig.sent();
  // Locally: intro rows 1-5 and the empty row 6, heading on 7 and 8, cells on 9.
  const console::Screen& s = rig.ft.screen;
  EXPECT_EQ(s.row_text(7).substr(0, 12), " NO  FILENAM");
  EXPECT_EQ(s.cell(7, 2).attr, colour(9, 0));
  EXPECT_EQ(s.cell(8, 2).attr, colour(14, 0));
  EXPECT_EQ(s.row_text(9).substr(0, 20), " 1   README.TXT     ");
  EXPECT_EQ(s.cell(9, 2).attr, colour(12, 0));    // the number, red
  EXPECT_EQ(s.cell(9, 6).attr, colour(14, 0));    // the entry, yellow
  // The fifth member's cell takes columns 1 to 20, so " 999 " starts at column 21 with its first
  // digit at 22, and the words start at 26.
  EXPECT_EQ(s.cell(10, 22).attr, colour(10, 0));  // " 999 ", green
  EXPECT_EQ(s.cell(10, 26).attr, colour(14, 0));  // "MAIN NENU", yellow
  EXPECT_EQ(s.cell(2, 6).attr, colour(11, 0));    // intro text, cyan
  EXPECT_EQ(s.cell(1, 4).attr, colour(13, 0));    // frame, magenta
}

// Digits are judged by value only at Enter, but their count is checked as they arrive. Leading
// zeros use up places: "0012" is 12 with four digits, while a fifth digit is refused at once,
// without waiting for Enter. 999 is compared before the range check, so it is accepted although
// the table has 20 members.
TEST(MemberGrid, NumberInput) {
  struct Case {
    const char* keys;
    int number;  // what choose_member returns
    const char* member;
    int out_of_range;    // "OUT OF RANGE" lines
    const char* echoed;  // the digits shown after the last prompt
  } cases[] = {
      {"0012\r", 12, "F0012", 0, "0012"},
      {"0999\r", kBackToMenu, "", 0, "0999"},
      {"999\r", kBackToMenu, "", 0, "999"},
      {"12345"
       "7\r",
       7, "F0007", 1, "7"},           // the fifth digit is not echoed
      {"\r3\r", 3, "F0003", 1, "3"},  // an empty buffer is 0
      {"0\r"
       "21\r"
       "20\r",
       20, "F0020", 2, "20"},  // 0 and one past the last
      {"1\b\b\b"
       "5\r",
       5, "F0005", 0, "5"},            // back-space, then on an empty buffer
      {" x-9\r", 9, "F0009", 0, "9"},  // blanks and other keys ignored
      {"5L3\r", 3, "F0003", 0, "3"},   // L empties the buffer
  };
  for (const Case& c : cases) {
    MembersRig rig;
    rig.numbered_members(20);
    rig.type(c.keys);
    const MemberChoice choice = choose_member(*rig.call, GridEntry::read);
    EXPECT_EQ(choice.chosen_number, c.number) << c.keys;
    EXPECT_EQ(choice.chosen_member, c.member) << c.keys;
    // The sequence a refusal sends: a new line, the text with its line end, then the prompt's own
    // new line. Matching through "ENTER # [" proves that each refusal leads to a fresh prompt.
    EXPECT_EQ(count_of(rig.sent(), "\r\n       OUT OF RANGE. PLEASE RE-ENTER\r\n\r\nENTER # ["),
              static_cast<std::size_t>(c.out_of_range))
        << c.keys;
    const std::string& sent = rig.sent();
    // An accepted number returns without sending anything more, so this tail holds only echoed
    // digits and rub-outs.
    const std::string tail = sent.substr(sent.rfind(kPromptEnd) + kPromptEnd.size());
    std::string shown;  // the digits left after the rub-outs
    for (std::size_t i = 0; i < tail.size(); ++i) {
      // Back-space sends three bytes: step back, blank, step back. A rub-out goes out only when a
      // digit was in the buffer, so "1\b\b\b5" yields one and leaves "5". Adding 2 here, plus the
      // loop's own step, skips all three.
      if (tail.compare(i, 3, "\b \b") == 0) {
        shown.pop_back();
        i += 2;
      } else {
        shown.push_back(tail[i]);
      }
    }
    // "L" is handled apart because it shows a second prompt without any refusal, which would upset
    // the count of prompts. The heading holds FILENAME four times, so two grids give 8, and the
    // two form feeds are the introduction's and the list screen's.
    if (std::string(c.keys).find('L') == std::string::npos) {
      EXPECT_EQ(shown, c.echoed) << c.keys << " [" << tail << "]";
      EXPECT_EQ(count_of(sent, "ENTER # ["), 1u + c.out_of_range) << c.keys;
    } else {
      EXPECT_EQ(count_of(sent, "FILENAME"), 8u);  // the grid again, after a form feed
      EXPECT_EQ(count_of(sent, "\x0c"), 2u);
      EXPECT_EQ(shown, c.echoed);
    }
  }
}

// A terminal that sends the whole number and Enter in one write: every
// key of it counts (127 is its back-space); a key that came before the
// prompt is still dropped.
TEST(MemberGrid, ANumberSentInOneWriteArrivesWhole) {
  // The last case is split into two literals because a hex escape takes every hex digit after it:
  // written together, the 5 would become part of "\x7f".
  struct Case {
    const char* keys;
    int number;
  } cases[] = {{"5\r", 5},
               {"0012\r", 12},
               {"999\r", kBackToMenu},
               {"19\x7f\r", 1},
               {"1\x7f\x7f"
                "5\r",
                5}};
  for (const Case& c : cases) {
    MembersRig rig;
    rig.numbered_members(20);
    // Twenty members need no page prompt, so nothing in the grid consumes this key. If it survived
    // until the number prompt, "5" would read as 35, be out of range and bring up a second prompt,
    // which the count below would catch.
    rig.ft.line->add_input("3");  // typed while the grid was being shown
    rig.ft.caller_types_at(rig.ft.clock.now + 1, c.keys);
    EXPECT_EQ(choose_member(*rig.call, GridEntry::read).chosen_number, c.number) << c.keys;
    EXPECT_EQ(count_of(rig.sent(), "ENTER # ["), 1u) << c.keys;
  }
}

TEST(MemberGrid, BackSpaceRubsOutOnBothScreens) {
  MembersRig rig;
  rig.numbered_members(20);
  rig.type("19\b\r");
  EXPECT_EQ(choose_member(*rig.call, GridEntry::list).chosen_number, 1);
  // The returned 1 shows that the buffer was shortened; this line and the screen check below show
  // that the digit also vanished for the caller and locally.
  EXPECT_NE(rig.sent().find(kPromptEnd + "19\b \b"), std::string::npos);
  const console::Screen& s = rig.ft.screen;
  const std::string row = s.row_text(s.row());
  const std::size_t at = row.find("main menu ");
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_EQ(row.substr(at + kPromptEnd.size(), 3), "1  ") << row;
}

TEST(MemberGrid, OneMemberAndEntriesThatCannotBeChosen) {
  {
    MembersRig rig;
    rig.members({"ONLY.TXT    "});
    rig.type("1\r");
    EXPECT_EQ(choose_member(*rig.call, GridEntry::read).chosen_member, "ONLY.TXT");
    EXPECT_NE(rig.sent().find("\r\nENTER # [ 1 ], List file(s)"), std::string::npos);
    EXPECT_EQ(rig.sent().find(" TO"), std::string::npos);
  }
  {
    // A PAK entry that begins with a blank, and one that is empty.
    MembersRig rig;
    rig.members({" ODD.TXT", "", "GOOD.TXT"});
    // Numbers 1 and 2 are within range, yet both give an empty name and are refused with the
    // filename text instead of the range text. Only 3 ends the loop; its entry has no blank, so it
    // is taken whole.
    rig.type("1\r2\r3\r");
    const MemberChoice choice = choose_member(*rig.call, GridEntry::read);
    EXPECT_EQ(choice.chosen_number, 3);
    EXPECT_EQ(choice.chosen_member, "GOOD.TXT");
    EXPECT_EQ(count_of(rig.sent(), "\r\n       INVALID DOS FILENAME PLEASE RE-ENTER\r\n\r\nENTER"),
              2u);
  }
}

TEST(MemberGrid, NoMemberShowsALineAndReturns) {
  for (int count : {0, 1}) {  // nothing listed, or only the closing rule line
    MembersRig rig;
    rig.call->members.member_count = count;
    // This Enter answers the press-return prompt, not a number prompt. The introduction has
    // already been shown by then, since the table is checked after it.
    rig.type("\r");
    const MemberChoice choice = choose_member(*rig.call, GridEntry::read);
    EXPECT_TRUE(choice.back_to_menu());
    EXPECT_NE(rig.sent().find("       DEMO.ZIP HAS NO FILE TO CHOOSE\r\n"), std::string::npos);
    EXPECT_NE(rig.sent().find("PRESS C/R TO CONTINUE"), std::string::npos);
    EXPECT_EQ(rig.sent().find("FILENAME"), std::string::npos);
    EXPECT_EQ(rig.sent().find("ENTER #"), std::string::npos);
  }
}

// The number of the last cell shown before each page prompt.
std::vector<int> cells_before_prompts(const std::string& sent) {
  std::vector<int> out;
  // Matches only the cells made by numbered_members, an F and four digits, so the heading and the
  // 999 cell are not counted.
  const std::regex cell(" ([0-9]+) +F[0-9]{4} ");
  std::size_t from = 0;
  for (std::size_t at = sent.find("MORE ("); at != std::string::npos;
       at = sent.find("MORE (", at + 1)) {
    int last = 0;
    // The slice needs a name because the regex iterators point into it and it must outlive the
    // loop. It starts at the previous prompt, so the last number found belongs to the page just
    // ended.
    const std::string part = sent.substr(from, at - from);
    for (std::sregex_iterator it(part.begin(), part.end(), cell), end; it != end; ++it)
      last = std::stoi((*it)[1]);
    out.push_back(last);
    from = at;
  }
  return out;
}

// A page ends when the row counter reaches 23. Read starts at 10, leaving 13 rows or 52 cells;
// transfer starts at 11, giving 48; list starts at 5, giving 72. After a prompt the counter
// restarts at 1, so later pages hold 22 rows or 88 cells: 52, 140, 228. The last member ends the
// grid before the counter is checked, so exactly 52 members bring no prompt while 53 do.
TEST(MemberGrid, PagesByEntry) {
  struct Case {
    GridEntry entry;
    const char* keys;  // answers to the page prompts, then the number
    int members;
    std::vector<int> prompts_after;
  } cases[] = {
      {GridEntry::read, "999\r", 52, {}},
      {GridEntry::read, "Y999\r", 53, {52}},
      {GridEntry::read, "\r\r\r999\r", 250, {52, 140, 228}},  // Enter is Y
      {GridEntry::transfer, "999\r", 48, {}},
      {GridEntry::transfer, "Y999\r", 49, {48}},
      {GridEntry::transfer, "YYY999\r", 225, {48, 136, 224}},
      {GridEntry::transfer, "YY999\r", 224, {48, 136}},
      {GridEntry::list, "999\r", 72, {}},
      {GridEntry::list, "YYY999\r", 250, {72, 160, 248}},
      {GridEntry::read, "N999\r", 300, {52}},  // N goes straight to the prompt
  };
  for (const Case& c : cases) {
    MembersRig rig;
    rig.numbered_members(c.members);
    rig.type(c.keys);
    EXPECT_TRUE(choose_member(*rig.call, c.entry).back_to_menu()) << c.members;
    EXPECT_EQ(cells_before_prompts(rig.sent()), c.prompts_after) << c.members;
    // The prompt rubs itself out and the next cell goes on in its place.
    EXPECT_EQ(count_of(
                  rig.sent(), "  MORE (Y/N)   ENTER=Y \xcd\xcd\xcd>" +
                                  [] {
                                    std::string e;
                                    // One rub-out for each of the prompt's 27 characters.
                                    for (int i = 0; i < 27; ++i) e += "\b \b";
                                    return e;
                                  }()),
              c.prompts_after.size());
  }
}

// "N" only cuts the listing short. The 999 cell and the number prompt still follow, the prompt
// still offers the full range of 300, and the next key is read as a digit.
TEST(MemberGrid, PageAnsweredNoStopsTheGridAtThePrompt) {
  MembersRig rig;
  rig.numbered_members(300);
  rig.type("N7\r");
  EXPECT_EQ(choose_member(*rig.call, GridEntry::read).chosen_member, "F0007");
  EXPECT_EQ(rig.sent().find(" 53  F0053"), std::string::npos);
  const std::string& sent = rig.sent();
  EXPECT_NE(sent.find(" 52  F0052"), std::string::npos);
  // The search starts at the page prompt to prove that the 999 cell comes after it.
  EXPECT_NE(sent.find(" 999 MAIN NENU", sent.find("MORE (")), std::string::npos);
  EXPECT_NE(rig.sent().find("ENTER # [ 1 TO 300 ]"), std::string::npos);
}

TEST(MemberGrid, ListEntryClearsAndEndsTheLine) {
  MembersRig rig;
  rig.numbered_members(3);
  rig.type("999\r");
  choose_member(*rig.call, GridEntry::list);
  // Sixteen characters are the form feed, the line end and the 13 of " NO  FILENAME", so nothing
  // may come between clearing the screen and the heading.
  EXPECT_EQ(rig.sent().substr(0, 16), "\x0c\r\n NO  FILENAME");
}

}  // namespace
}  // namespace door
