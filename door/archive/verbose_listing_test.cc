// Menu D over the fake terminal: the colour segments of each family, the
// skips before the heading pair, the pages of 20 data lines, the totals in
// white, the log line at every D, and listings cut short.

#include "door/archive/verbose_listing.h"

#include <gtest/gtest.h>

#include "door/terminal/call_fakes.h"

namespace door {
namespace {

// One expected segment. `text` is compared as the exact characters, padding blanks included, so a
// segment one column too wide or too narrow fails.
struct Seg {
  Colour colour;
  const char* text;
};

// The size check comes first because the loop indexes `got` by the length of `want`; a failed
// ASSERT leaves only this helper, so the calling test still goes on to its next line. Only the
// last piece may carry the line end, otherwise one listing line would be broken over several rows.
void expect_pieces(const Pieces& got, const std::vector<Seg>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].colour, want[i].colour) << what << " piece " << i;
    EXPECT_EQ(got[i].text, want[i].text) << what << " piece " << i;
    EXPECT_EQ(got[i].end, i + 1 == want.size() ? LineEnd::yes : LineEnd::no) << what << " " << i;
  }
}

// The number of pieces depends on the family alone, never on the line's length: eight for ZIP, six
// for ICE and PAK, even for an empty line. The ZIP name column comes from the line's last word,
// not from a fixed position, and is filled up to 12 characters: "READ.ME" gets five blanks. The
// closing rule goes the same way: its 23 characters fill the first three segments, four come out
// empty, and its last word "------" is shown once more as the name.
TEST(VerboseListing, ColourSegmentsPerFamily) {
  using C = Colour;
  struct Case {
    ArchiveFamily family;
    const char* line;
    std::vector<Seg> segments;
  } cases[] = {
      // A data line as the ZIP stand-in writes it; the name in cyan.
      {ArchiveFamily::kZip,
       "   16100 Implode   6046    62% 11-16-90  00:09 c5ac76b6 a-w- 4MAP.DOC",
       {{C::yellow, "   16100 "},
        {C::red, "Implode "},
        {C::green, "  6046"},
        {C::magenta, "    62%"},
        {C::green, " 11-16-90  00:09"},
        {C::blue, " c5ac76b6"},
        {C::green, " a-w- "},
        {C::cyan, "4MAP.DOC    "}}},
      // A name with a folder and text between column 61 and the name: the
      // name column is the file name only, the rest is not shown.
      {ArchiveFamily::kZip,
       "   16100 Implode   6046    62% 11-16-90  00:09 c5ac76b6 a-w- xx DOCS/READ.ME",
       {{C::yellow, "   16100 "},
        {C::red, "Implode "},
        {C::green, "  6046"},
        {C::magenta, "    62%"},
        {C::green, " 11-16-90  00:09"},
        {C::blue, " c5ac76b6"},
        {C::green, " a-w- "},
        {C::cyan, "READ.ME     "}}},
      // The closing rule line is a data line too; segments past its end are
      // empty.
      {ArchiveFamily::kZip,
       " ------          ------",
       {{C::yellow, " ------  "},
        {C::red, "        "},
        {C::green, "------"},
        {C::magenta, ""},
        {C::green, ""},
        {C::blue, ""},
        {C::green, ""},
        {C::cyan, "------      "}}},
      {ArchiveFamily::kIce,
       "  GPL-2            18092      7518  41.6%  01-01-10 00:00:00  a--w  -lh1-  a33a",
       {{C::yellow, "  GPL-2       "},
        {C::red, "     18092"},
        {C::green, "      7518"},
        {C::magenta, "  41.6%"},
        {C::yellow, "  01-01-10 00:00:00"},
        {C::magenta, "  a--w  -lh1-  a33a"}}},
      // ICE shows nothing past column 79.
      {ArchiveFamily::kIce,
       "  GPL-2            18092      7518  41.6%  01-01-10 00:00:00  a--w  -lh1-  a33aEXTRA",
       {{C::yellow, "  GPL-2       "},
        {C::red, "     18092"},
        {C::green, "      7518"},
        {C::magenta, "  41.6%"},
        {C::yellow, "  01-01-10 00:00:00"},
        {C::magenta, "  a--w  -lh1-  a33a"}}},
      {ArchiveFamily::kPak,
       "README.TXT          14 Stored      0%        14  23 Dec 26  11:53:58  e6b0",
       {{C::cyan, "README.TXT    "},
        {C::yellow, "      14 "},
        {C::red, "Stored   "},
        {C::green, "   0%        14  "},
        {C::yellow, "23 Dec 26  11:53:58"},
        {C::magenta, "  e6b0"}}},
      {ArchiveFamily::kPak,
       "README.TXT          14 Stored      0%        14  23 Dec 26  11:53:58  e6b0  and more",
       {{C::cyan, "README.TXT    "},
        {C::yellow, "      14 "},
        {C::red, "Stored   "},
        {C::green, "   0%        14  "},
        {C::yellow, "23 Dec 26  11:53:58"},
        {C::magenta, "  e6b0  "}}},
      {ArchiveFamily::kPak,
       "",
       {{C::cyan, ""},
        {C::yellow, ""},
        {C::red, ""},
        {C::green, ""},
        {C::yellow, ""},
        {C::magenta, ""}}},
  };
  // The line itself serves as the failure label, so the two README.TXT cases are told apart by
  // their tails.
  for (const Case& c : cases)
    expect_pieces(listing_line_pieces(c.family, c.line), c.segments, c.line);
}

TEST(VerboseListing, SkipBeforeTheHeadingPair) {
  EXPECT_EQ(listing_skip(ArchiveFamily::kZip, 8), 5);
  EXPECT_EQ(listing_skip(ArchiveFamily::kIce, 6), 3);
  EXPECT_EQ(listing_skip(ArchiveFamily::kZip, 0), 0);
  EXPECT_EQ(listing_skip(ArchiveFamily::kZip, 3), 0);
  EXPECT_EQ(listing_skip(ArchiveFamily::kPak, 0), 1);
}

// Builds a row that fills the ZIP columns exactly: the name starts at position 62 and is 12
// characters long for numbers up to 9999. Nothing is dropped before the name and no padding is
// added after it, so the row shown equals the row in the file and the tests can compare the two
// directly. The number appears in the length, size and name columns, which makes each row unique
// to search for.
std::string zip_data_line(int i) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%8d %-7s %6d%6d%% 11-16-90  00:09 c5ac76b6 a-w- FILE%04d.TXT", i,
                "Stored", i, 0, i);
  return buf;
}

// Five lines, the last one blank. They go with the data_start of 8 the tests set, since 8 - 3 = 5;
// adding or removing a line here means changing that number too.
const std::string kZipFrame =
    "PKUNZIP  ZIP extract utility  version 1.10 for this host\r\n"
    "Lists, tests and extracts ZIP archives of PKZIP 1.x and 2.x.\r\n"
    "\r\n"
    "Searching ZIP: DEMO.ZIP\r\n"
    "\r\n";
const std::string kZipTitles = "  Length Method    Size  Ratio Date      Time    CRC-32 Attr Name";
const std::string kZipRule =
    " ------  ------  ------ -----  --------  ----- -------- ---- ------------";
const std::string kZipClosing =
    " ------          ------  ----                                -----";
const std::string kZipTotals =
    "   62734          41724    33%                                    5";

// A ZIP listing with `members` data lines, the closing rule and the totals.
std::string zip_listing(int members) {
  // The file comes to `members` + 9 lines: five of frame, the heading pair, the members, the
  // closing rule and the totals. The closing rule counts as a data line when pages are filled, the
  // totals do not.
  std::string out = kZipFrame + kZipTitles + "\r\n" + kZipRule + "\r\n";
  for (int i = 1; i <= members; ++i) out += zip_data_line(i) + "\r\n";
  return out + kZipClosing + "\r\n" + kZipTotals + "\r\n";
}

// The caller's lines with the page prompt and its rub-out taken out.
std::vector<std::string> shown_lines(const std::string& sent) {
  // Replays the sent bytes as a screen would: a backspace takes the last character off the current
  // line, so a prompt wiped with backspace, blank, backspace leaves nothing behind. The form feed
  // is dropped. Escape sequences are kept as text, so this suits calls with colours off.
  std::vector<std::string> lines;
  std::string line;
  for (char c : sent) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c == '\b') {
      if (!line.empty()) line.pop_back();
    } else if (c != '\x0c') {
      line.push_back(c);
    }
  }
  // Whatever follows the last line feed becomes a line of its own, even when empty; this is where
  // the press-return prompt ends up.
  lines.push_back(line);
  return lines;
}

// The last hex escape ends at ">" because that is not a hex digit; a digit or a letter from A to F
// in its place would be read as part of the escape.
const std::string kMore = "  MORE (Y/N)   ENTER=Y \xcd\xcd\xcd>";
const std::string kPressReturn = "PRESS C/R TO CONTINUE";

// The prompt count is (members + 1) / 20, rounded down. The edge is at 19 members: with the
// closing rule they make exactly 20 data lines, and the prompt still comes because the totals are
// yet to be shown. 18 members make 19 lines and need no prompt.
TEST(VerboseListing, PagesOfTwentyUnderTheHeadingPairAndTheTotalsInWhite) {
  struct Case {
    int members;  // data lines before the last = members + the closing rule
    int prompts;
  } cases[] = {{3, 0}, {18, 0}, {19, 1}, {25, 1}, {39, 2}, {40, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    CommandCall f;
    // Set by hand because no archiver listing has run in this test to find where the data starts.
    f.call->members.data_start = 8;
    f.write_work_file("QX!-VVV", zip_listing(c.members));
    // One Enter for each page prompt and one more for the press-return prompt, hence `<=`.
    for (int i = 0; i <= c.prompts; ++i) f.keys(1 + i, "\r");
    display_files(*f.call);
    EXPECT_EQ(count_of(f.sent(), kMore), static_cast<std::size_t>(c.prompts));
    EXPECT_EQ(count_of(f.sent(), kPressReturn), 1u);
    EXPECT_EQ(f.sent()[0], '\x0c');
    // Each page: the heading pair, then at most 20 data lines.
    const auto lines = shown_lines(f.sent());
    std::vector<std::string> want;
    const int data_lines = c.members + 1;
    for (int i = 0; i < data_lines; ++i) {
      if (i % 20 == 0) {
        if (i > 0) want.push_back("");  // the page prompt's line break, rubbed-out prompt after
        want.push_back(kZipTitles);
        want.push_back(kZipRule);
      }
      // The closing rule is shown through the ZIP segments like any data line: its first 61
      // columns, then its last word "-----" filled up to 12 characters.
      want.push_back(i < c.members ? zip_data_line(i + 1)
                                   : kZipClosing.substr(0, 61) + "-----       ");
    }
    // When the data lines end exactly on a full page, the prompt has already been answered, so a
    // fresh heading pair stands above the totals with no data line between them.
    if (data_lines % 20 == 0) {
      want.push_back("");
      want.push_back(kZipTitles);
      want.push_back(kZipRule);
    }
    want.push_back(kZipTotals);
    want.push_back("");  // press_return's line break, then its prompt
    // The extra line is the press-return prompt, which has no line feed after it. The size must
    // match before the loop below indexes `lines`.
    ASSERT_EQ(lines.size(), want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
    EXPECT_NE(lines.back().find(kPressReturn), std::string::npos);
    EXPECT_EQ(f.log(), "      Display verbose listing\r\n");
  }
}

// The heading pair, 20 data lines, a blank line and the prompt fill 24
// rows: a window of 24 or more, or none told, keeps the pages; a smaller
// one loses the blank line first, then data lines.
TEST(VerboseListing, PagesFitAWindowOfFewerRows) {
  // The rows add up as heading pair + data lines + blank line + prompt. At 24 that is 2 + 20 + 1 +
  // 1; at 23 the blank line goes and all 20 data lines stay; at 16 there is room for 16 - 2 - 1 =
  // 13. A height of 0 stands for a window whose size was not told.
  struct Case {
    int window_rows;
    int data_lines;  // a page
    bool blank;      // before the page prompt
  } cases[] = {{0, 20, true}, {24, 20, true}, {40, 20, true}, {23, 20, false}, {16, 13, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window_rows);
    CommandCall f;
    f.ft.memory_line.set_window({80, c.window_rows});
    f.call->members.data_start = 8;
    f.write_work_file("QX!-VVV", zip_listing(30));
    // Stopping at the first prompt leaves exactly one page in the output to measure; 30 members
    // are more than a page in every case.
    f.keys(1, "N");
    display_files(*f.call);
    ASSERT_EQ(count_of(f.sent(), kMore), 1u);
    const std::string page = f.sent().substr(0, f.sent().find(kMore));
    // Counts the line breaks before the prompt; `blank` adds 1 when true. For a window of 24 this
    // is 23, and the prompt takes the last row.
    EXPECT_EQ(count_of(page, "\r\n"), static_cast<std::size_t>(2 + c.data_lines + c.blank));
    EXPECT_NE(page.find(zip_data_line(c.data_lines) + "\r\n" + (c.blank ? "\r\n" : "")),
              std::string::npos);
    EXPECT_EQ(page.find(zip_data_line(c.data_lines + 1)), std::string::npos);
  }
}

TEST(VerboseListing, ColourOnTheTotalsAreWhiteAndEveryDLogs) {
  CommandCall f;
  f.ft.term.set_colours_on();
  f.call->members.data_start = 8;
  f.write_work_file("QX!-VVV", zip_listing(2));
  f.keys(1, "\r");
  display_files(*f.call);
  // Each colour sequence has to stand directly before its text, with the line break directly after
  // it, so the whole totals line is one white piece and not cut into segments.
  EXPECT_NE(f.sent().find("\x1b[0;1;37;40m" + kZipTotals + "\r\n"), std::string::npos);
  EXPECT_NE(f.sent().find("\x1b[0;1;34;40m" + kZipTitles + "\r\n\x1b[0;1;33;40m" + kZipRule),
            std::string::npos);
  EXPECT_NE(f.sent().find("\x1b[0;1;36;40mFILE0002.TXT\r\n"), std::string::npos);
  // A second D on the same call must add its own log line; the kept listing is read again and the
  // runner still has no command.
  f.keys(1, "\r");
  display_files(*f.call);
  EXPECT_EQ(f.log(), "      Display verbose listing\r\n      Display verbose listing\r\n");
  EXPECT_TRUE(f.runner.commands.empty());
}

// A lower-case "n" stops the listing too. Leaving here skips both the totals and the press-return
// prompt, so the single key queued is enough. FILE0020 is the last row of the first page and
// FILE0021 would open the second.
TEST(VerboseListing, NAtThePagePromptGoesBackToTheMenu) {
  CommandCall f;
  f.call->members.data_start = 8;
  f.write_work_file("QX!-VVV", zip_listing(30));
  f.keys(1, "n");
  display_files(*f.call);
  EXPECT_EQ(count_of(f.sent(), kMore), 1u);
  EXPECT_EQ(count_of(f.sent(), kPressReturn), 0u);
  EXPECT_EQ(f.sent().find(kZipTotals), std::string::npos);
  EXPECT_EQ(f.sent().find("FILE0021.TXT"), std::string::npos);
  EXPECT_NE(f.sent().find("FILE0020.TXT"), std::string::npos);
}

// The family comes from the archive name given to the call. PAK skips its one banner line although
// data_start is 0, ICE skips 6 - 3 = 3 lines, and ODD.ZIP with 0 skips none, so "one" and "two"
// are taken as the heading pair.
TEST(VerboseListing, PakAndIceHeadingPairs) {
  struct Case {
    const char* archive;
    int data_start;
    std::string listing;
    const char* titles;
    const char* first_row;  // the first data line as shown, without colour
    const char* last;
  } cases[] = {
      {"DEMO.PAK", 0,
       "PAK  ARC/PAK archive utility  version 2.51 for this host\r\n"
       "Name            Length Stowage   SF     Size now Date       Time      CRC\r\n"
       "============  ======== ======== ====   ==========   ================  ====\r\n"
       "README.TXT          14 Stored      0%        14  23 Dec 26  11:53:58  e6b0\r\n"
       "        ====  ========          ====  ========\r\n"
       "Total      1        14             0%        14\r\n",
       "Name            Length Stowage   SF     Size now Date       Time      CRC",
       "README.TXT          14 Stored      0%        14  23 Dec 26  11:53:58  e6b0",
       "Total      1        14             0%        14"},
      {"GAMES.ICE", 6,
       "ICE  LZH archive utility  version 1.14 for this host\r\n"
       "Lists, tests and extracts LZH archives (-lh0- to -lh7-).\r\n"
       "\r\n"
       "  Name          Original    Packed Ratio   Date     Time      Attr  Type   CRC\r\n"
       "--------------  --------  -------- ------  -----------------  -----------------\r\n"
       "  GPL-2            18092      7518  41.6%  01-01-10 00:00:00  a--w  -lh1-  a33a\r\n"
       "--------------  --------  -------- ------\r\n"
       "  1 file           18092      7518  41.6%\r\n",
       "  Name          Original    Packed Ratio   Date     Time      Attr  Type   CRC",
       "  GPL-2            18092      7518  41.6%  01-01-10 00:00:00  a--w  -lh1-  a33a",
       "  1 file           18092      7518  41.6%"},
      // No header rule seen (data_start 0): nothing is skipped.
      {"ODD.ZIP", 0, "one\r\ntwo\r\nthree\r\nlast\r\n", "one", "three", "last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    CommandCall f(c.archive);
    f.call->members.data_start = c.data_start;
    f.write_work_file("QX!-VVV", c.listing);
    f.keys(1, "\r");
    display_files(*f.call);
    const auto lines = shown_lines(f.sent());
    // Guards the fixed indexes below, including the one counted back from the end.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], c.titles);
    EXPECT_EQ(lines[2].substr(0, std::string(c.first_row).size()), c.first_row);
    // Counted from the end: the prompt is last, the line break before it leaves an empty line, and
    // the totals come before that.
    EXPECT_EQ(lines[lines.size() - 3], c.last);
  }
}

// With data_start 8 a listing needs at least 5 + 2 + 1 = 8 lines. The last case has 7, one short
// of the limit. The log line is written in every case, so it does not depend on the listing being
// usable.
TEST(VerboseListing, ListingsTooShortAreToldInOneLine) {
  const char* cases[] = {
      nullptr,  // no listing file at all
      "",
      "PKUNZIP  ZIP extract utility\r\n\r\n\r\n",
      // The heading pair is the file's last two lines: no line after them.
      "a\r\nb\r\nc\r\nd\r\ne\r\ntitles\r\nrule\r\n",
  };
  for (const char* listing : cases) {
    SCOPED_TRACE(listing ? listing : "(none)");
    CommandCall f;
    f.call->members.data_start = 8;
    // A null entry leaves the file out altogether, which is a different case from a file that
    // exists but is empty.
    if (listing) f.write_work_file("QX!-VVV", listing);
    f.keys(1, "\r");
    display_files(*f.call);
    EXPECT_NE(f.sent().find(" The listing of DEMO.ZIP cannot be shown\r\n"), std::string::npos);
    EXPECT_EQ(count_of(f.sent(), kPressReturn), 1u);
    EXPECT_EQ(f.log(), "      Display verbose listing\r\n");
  }
}

}  // namespace
}  // namespace door
