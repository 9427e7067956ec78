/*
 * Checks parse_listing_text on listings built in memory, so neither an archiver nor a listing file
 * is needed. The builders return a listing as separate lines, the line editors swap one of them
 * for a failure text, and dos_text joins them into the bytes the parser takes. The table of cases
 * runs through one parameterized test that compares the result, both counts and the leading slots.
 * The remaining tests cover what a single table row can't show: the slot limit, a table used
 * twice, input without a line, and pseudo-random bytes.
 */
#include "door/archive/listing_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace door {
namespace {

using Lines = std::vector<std::string>;

// The end follows the last line too, so a built totals line is a complete line. Passing "\n" or
// "\r" gives the line-end cases their bytes from the same builders.
std::string dos_text(const Lines& lines, std::string_view end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

// A PKUNZIP -vn listing: banner (lines 1-6), heading pair (7-8), members,
// closing rule, totals.
Lines zip_listing(const Lines& names) {
  Lines lines = {
      "PKUNZIP (R)    FAST!    Extract Utility    Version 1.10   03-15-90",
      "Copr. 1989-1990 PKWARE Inc. All Rights Reserved. PKUNZIP/h for help",
      "PKUNZIP Reg. U.S. Pat. and Tm. Off.",
      "",
      "Searching ZIP: TEST.ZIP",
      "",
      " Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name",
      " ------  ------   ----- -----   ----    ----   -------- ----  ----",
  };
  // The name comes last on its row, behind columns whose values don't matter to the tests.
  for (const std::string& name : names) {
    lines.push_back("   1234  Implode    789  37%  03-15-90  12:00  1a2b3c4d --w-  " + name);
  }
  // This line is stored like a member, so a listing of five names gives a member_count of 6.
  lines.push_back(" ------          ------  ---                                  -------");
  // Only the file count follows the names. The sizes are those of five members (5 x 1234 = 6170)
  // whatever is passed, which does no harm as the last line is never stored.
  lines.push_back("   6170            3945  37%                                  " +
                  std::to_string(names.size()));
  return lines;
}

// Three lines stand before the members because PAK data starts at the fourth line by position, not
// after a recognized rule.
Lines pak_listing(const Lines& names) {
  Lines lines = {
      "PAK 2.51  Copyright 1988-90 NoGate Consulting",
      "Name          Length  Method     SF   Size now  Mod Date    Time    CRC",
      "============  ======  ========  ===  ========  =========  ======  ====",
  };
  for (const std::string& name : names) {
    // The name fills exactly the first 12 columns, which become the entry: "A" is padded with 11
    // blanks, and LONGNAME.DOC just fits.
    std::string row = name;
    row.resize(12, ' ');
    lines.push_back(row + "     123  Crunched  19%       100  15 Mar 90  12:00a  1A2B");
  }
  // Its first 12 characters are all "=", which is the last entry the pak_members case expects.
  lines.push_back("============  ======            ===  ========");
  lines.push_back("Total      " + std::to_string(names.size()) +
                  "    615             19%       500");
  return lines;
}

Lines ice_listing(const Lines& names) {
  Lines lines = {
      "  Name          Original    Packed  Ratio   Date     Time   Attr Type  CRC",
      "--------------  --------  -------- ------ -------- -------- ---- ----- ----",
  };
  for (const std::string& name : names) {
    // Two blanks put the name in columns 3 to 14, and the resize to 16 leaves two more before the
    // sizes. The closing rule is cut at the same columns, so its 14 dashes give an entry of 12.
    std::string row = "  " + name;
    row.resize(16, ' ');
    lines.push_back(row + "     123       100  81.3% 90-03-15 12:00:00 a--w -lh1- 1A2B");
  }
  lines.push_back("--------------  --------  -------- ------ -------- --------");
  lines.push_back("     " + std::to_string(names.size()) + " files       615       500  81.3%");
  return lines;
}

// Line numbers count from 1, as in the parser's rules. The lines are taken by value, so the edit
// stays in the copy, and at() throws if the number is past the end.
Lines replaced(Lines lines, std::size_t line_number, std::string text) {
  lines.at(line_number - 1) = std::move(text);
  return lines;
}

// Puts the text where the totals line was, to show that a failure text counts even on the line
// that is never stored.
Lines with_last(Lines lines, std::string text) {
  lines.back() = std::move(text);
  return lines;
}

// The ninth line of a listing without members is the closing rule. It must be defined before
// kCases, which copies it during initialization in the same file.
const std::string kZipClosing = zip_entry(zip_listing({}).at(8));

// One listing and what the parse must leave in the table.
struct ParseCase {
  const char* name;
  ArchiveFamily family;
  std::string listing;
  ListingResult result;
  // Includes the closing rule's slot, and is not zero when a failure text turns up after data
  // lines were stored.
  int member_count;
  // Stays 0 for PAK and for a listing in which no header rule was found.
  int data_start;
  Lines entries;  // slots 1 upward
};

// A row may list fewer entries than its member_count; the slots beyond them are then not compared.
// In ice_short_lines, lines of 0, 3 and 2 characters give entries of 9, 12 and 11: the widths that
// result when eleven blanks are added and the first two columns dropped.
const ParseCase kCases[] = {
    {"zip_five_members",
     ArchiveFamily::kZip,
     dos_text(zip_listing({"EDIT.ZIP", "4MAP.DOC", "4MAP.EXE", "PUTMAP.EXE", "MAPDEF"})),
     ListingResult::kListed,
     6,
     9,
     {"EDIT.ZIP    ", "4MAP.DOC    ", "4MAP.EXE    ", "PUTMAP.EXE  ", "MAPDEF      ", kZipClosing}},
    {"zip_member_in_folder",
     ArchiveFamily::kZip,
     dos_text(zip_listing({"DOCS/README.TXT", "A/B/C.D"})),
     ListingResult::kListed,
     3,
     9,
     {"README.TXT  ", "C.D         "}},
    {"zip_lower_case_kept",
     ArchiveFamily::kZip,
     dos_text(zip_listing({"readme.doc"})),
     ListingResult::kListed,
     2,
     9,
     {"readme.doc  "}},
    {"zip_message_on_line_5",
     ArchiveFamily::kZip,
     dos_text(replaced(zip_listing({"A.TXT"}), 5, "PKUNZIP: (W18) Warning! A.TXT")),
     ListingResult::kListed,
     2,
     9,
     {"A.TXT       "}},
    {"zip_message_on_line_6",
     ArchiveFamily::kZip,
     dos_text(replaced(zip_listing({"A.TXT"}), 6, "PKUNZIP: (E11) Bad table")),
     ListingResult::kNotAvailable,
     0,
     0,
     {}},
    {"zip_message_on_line_7",
     ArchiveFamily::kZip,
     dos_text(replaced(zip_listing({"A.TXT"}), 7, "PKUNZIP: (W18) Warning!")),
     ListingResult::kListed,
     2,
     9,
     {"A.TXT       "}},
    {"zip_cant_find",
     ArchiveFamily::kZip,
     dos_text({"PKUNZIP (R)    FAST!    Extract Utility    Version 1.10   03-15-90",
               "Copr. 1989-1990 PKWARE Inc. All Rights Reserved. PKUNZIP/h for help",
               "PKUNZIP Reg. U.S. Pat. and Tm. Off.", "",
               "PKUNZIP: can't find: C:\\FILES\\NONE.ZIP"}),
     ListingResult::kNotAvailable,
     0,
     0,
     {}},
    {"zip_cant_find_on_last_line",
     ArchiveFamily::kZip,
     dos_text(with_last(zip_listing({"A.TXT"}), "PKUNZIP: can't find: X")),
     ListingResult::kNotAvailable,
     2,
     9,
     {"A.TXT       "}},
    {"zip_no_header_rule",
     ArchiveFamily::kZip,
     dos_text({"PKUNZIP (R)    FAST!", "", "Searching ZIP: A.ZIP", "", "no members here",
               "   0   0   0%   0"}),
     ListingResult::kListed,
     0,
     0,
     {}},
    // A lone LF ends no line: a listing in host line ends is one line, the
    // last, and so stores nothing.
    {"zip_lone_line_feeds",
     ArchiveFamily::kZip,
     dos_text(zip_listing({"A.TXT"}), "\n"),
     ListingResult::kListed,
     0,
     0,
     {}},
    // A bare CR ends a line as CR LF does; a trailing ^Z is no line.
    {"zip_bare_carriage_returns",
     ArchiveFamily::kZip,
     dos_text(zip_listing({"A.TXT", "B.TXT"}), "\r") + "\x1a",
     ListingResult::kListed,
     3,
     9,
     {"A.TXT       ", "B.TXT       "}},
    // The header rule is only the first one; the closing rule is data.
    {"zip_odd_spacing",
     ArchiveFamily::kZip,
     dos_text({"", " ------  ------ x",
               "  12 Stored  12 0% 03-15-90 12:00 00000000 --w-  odd name.txt", "X.TXT",
               " ------  ------", "  total"}),
     ListingResult::kListed,
     3,
     3,
     {"name.txt    ", "X.TXT       ", "------      "}},

    {"pak_members",
     ArchiveFamily::kPak,
     dos_text(pak_listing({"README.TXT", "A", "LONGNAME.DOC"})),
     ListingResult::kListed,
     4,
     0,
     {"README.TXT  ", "A           ", "LONGNAME.DOC", "============"}},
    {"pak_short_line",
     ArchiveFamily::kPak,
     dos_text({"b", "h", "r", "X.T", "r", "totals"}),
     ListingResult::kListed,
     2,
     0,
     {"X.T", "r"}},
    {"pak_could_not",
     ArchiveFamily::kPak,
     dos_text({"PAK 2.51  Copyright 1988-90 NoGate Consulting", "Could not open C:\\A.PAK"}),
     ListingResult::kNotAvailable,
     0,
     0,
     {}},
    {"pak_arcfile_on_last_line",
     ArchiveFamily::kPak,
     dos_text(with_last(pak_listing({"A.TXT"}), "ARCfile corrupted")),
     ListingResult::kNotAvailable,
     2,
     0,
     {"A.TXT       "}},
    {"pak_could_not_alone",
     ArchiveFamily::kPak,
     dos_text({"Could not find it"}),
     ListingResult::kNotAvailable,
     0,
     0,
     {}},
    {"pak_three_lines",
     ArchiveFamily::kPak,
     dos_text({"banner", "heading", "rule"}),
     ListingResult::kListed,
     0,
     0,
     {}},

    {"ice_members",
     ArchiveFamily::kIce,
     dos_text(ice_listing({"README.TXT", "LH1.TXT"})),
     ListingResult::kListed,
     3,
     3,
     {"README.TXT  ", "LH1.TXT     ", "------------"}},
    {"ice_short_lines",
     ArchiveFamily::kIce,
     dos_text({"--------------  --------", "", "  A", "--", "totals"}),
     ListingResult::kListed,
     3,
     2,
     {std::string(9, ' '), "A" + std::string(11, ' '), std::string(11, ' ')}},
    {"ice_two_byte_listing", ArchiveFamily::kIce, "\r\n", ListingResult::kNotAvailable, 0, 0, {}},
    {"ice_no_header_rule",
     ArchiveFamily::kIce,
     dos_text({"  Name", "  A.TXT", "total"}),
     ListingResult::kListed,
     0,
     0,
     {}},

    {"not_an_archive",
     ArchiveFamily::kNone,
     dos_text(zip_listing({"A.TXT"})),
     ListingResult::kNotArchive,
     0,
     0,
     {}},
};

class ParseListingText : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseListingText, Parses) {
  const ParseCase& c = GetParam();
  MemberTable table;
  // Leftover counts from an imagined earlier listing, so a result of 0 proves that the parser
  // resets them, for kNone as well.
  table.member_count = 55;
  table.data_start = 7;
  EXPECT_EQ(parse_listing_text(c.family, c.listing, table), c.result);
  EXPECT_EQ(table.member_count, c.member_count);
  EXPECT_EQ(table.data_start, c.data_start);
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    EXPECT_EQ(table.entries[i + 1], c.entries[i]) << "slot " << i + 1;
  }
  // Slots are numbered from 1, so slot 0 must remain as a new table has it.
  EXPECT_EQ(table.entries[0], "");
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParseListingText, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseListingText, FullTableStopsAt998) {
  struct Full {
    ArchiveFamily family;
    Lines (*listing)(const Lines&);
  };
  Lines names;
  // Two names more than the table takes, so the parse has to stop before it reaches the closing
  // rule.
  for (int i = 1; i <= 1000; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
  for (const Full& f :
       {Full{ArchiveFamily::kZip, zip_listing}, Full{ArchiveFamily::kPak, pak_listing},
        Full{ArchiveFamily::kIce, ice_listing}}) {
    MemberTable table;
    EXPECT_EQ(parse_listing_text(f.family, dos_text(f.listing(names)), table),
              ListingResult::kListed);
    EXPECT_EQ(table.member_count, 998);
    // One less than the count, although slot 498 + 500 holds a real name here and no closing rule.
    EXPECT_EQ(table.members(), 997);
    // Comparing only the name's own length lets one check serve all three families, whatever
    // padding follows.
    EXPECT_EQ(table.entries[1].substr(0, 6), "F1.TXT");
    EXPECT_EQ(table.entries[998].substr(0, 8), "F998.TXT");
  }
}

// The first parse fills five slots and the second only two, the closing rule replacing B in slot
// 2. C and D survive above the count, so a reader must stop at member_count.
TEST(ParseListingText, SlotsAboveTheCountKeepAnEarlierParse) {
  MemberTable table;
  parse_listing_text(ArchiveFamily::kZip, dos_text(zip_listing({"A", "B", "C", "D"})), table);
  parse_listing_text(ArchiveFamily::kZip, dos_text(zip_listing({"X"})), table);
  EXPECT_EQ(table.member_count, 2);
  EXPECT_EQ(table.entries[1], "X           ");
  EXPECT_EQ(table.entries[3], "C           ");
  EXPECT_EQ(table.entries[4], "D           ");
}

TEST(ParseListingText, EmptyListingIsInputPastEnd) {
  for (ArchiveFamily family : {ArchiveFamily::kZip, ArchiveFamily::kPak, ArchiveFamily::kIce}) {
    for (std::string_view listing : {std::string_view(""), std::string_view("\x1a")}) {
      MemberTable table;
      try {
        parse_listing_text(family, listing, table);
        // Reached only when the parse returned without throwing.
        ADD_FAILURE() << "no error for family " << static_cast<int>(family);
      } catch (const dos::DosError& e) {
        EXPECT_EQ(e.number(), dos::kInputPastEnd);
      }
    }
  }
}

// Whatever the bytes, the parser stays inside them and inside the table.
TEST(ParseListingText, ArbitraryBytesStayInBounds) {
  // The length 7 is given because the literal starts with a zero byte, at which a plain C string
  // would end. These bytes add the awkward line ends and ^Z to the mix.
  std::string seed = dos_text(zip_listing({"A.TXT", "DIR/B.TXT"})) +
                     dos_text(ice_listing({"C.TXT"})) + std::string("\0\r\r\n\n\x1a ", 7);
  // A fixed start makes each run draw the same bytes, so a failure can be repeated.
  unsigned state = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // Lengths run 1, 4, 7 and so on, wrapping at the seed's size: never 0, never more than the
    // seed.
    std::size_t length = 1 + round * 3 % seed.size();
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      // About one byte in four is arbitrary, and the others are picked singly from the seed, which
      // keeps line ends, blanks and dashes frequent. The shifts skip the generator's lowest bits,
      // which repeat after short periods.
      bytes.push_back((state >> 16) % 4 == 0 ? static_cast<char>(state >> 8)
                                             : seed[(state >> 9) % seed.size()]);
    }
    for (ArchiveFamily family : {ArchiveFamily::kZip, ArchiveFamily::kPak, ArchiveFamily::kIce}) {
      MemberTable table;
      try {
        parse_listing_text(family, bytes, table);
      } catch (const dos::DosError& e) {
        // Bytes that hold no line may be refused, but only with this error.
        EXPECT_EQ(e.number(), dos::kInputPastEnd);
      }
      // These stop the test at once, because the loop below uses the count to index the table.
      ASSERT_GE(table.member_count, 0);
      ASSERT_LE(table.member_count, kMaxEntries);
      for (int i = 1; i <= table.member_count; ++i) ASSERT_LE(table.entries[i].size(), 12u);
    }
  }
}

}  // namespace
}  // namespace door
