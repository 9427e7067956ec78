// The rows of each family's test output, as the stand-ins write them and
// as they arrive damaged or cut short.

#include "door/test/test_rows.h"

#include <gtest/gtest.h>

namespace door {
namespace {

const std::string kZipBanner =
    "PKUNZIP  ZIP extract utility  version 1.10 for this host\r\n"
    "Lists, tests and extracts ZIP archives of PKZIP 1.x and 2.x.\r\n"
    "\r\n"
    "Searching ZIP: DAMAGED.ZIP\r\n";
const std::string kPakBanner = "PAK  ARC/PAK archive utility  version 2.51 for this host\r\n";
const std::string kIceBanner =
    "ICE  LZH archive utility  version 1.14 for this host\r\n"
    "Lists, tests and extracts LZH archives (-lh0- to -lh7-).\r\n";

struct Row {
  const char* text;
  bool pass;
};

TEST(TestRows, EachFamilysOutput) {
  struct Case {
    const char* what;
    ArchiveFamily family;
    int data_start;
    std::string output;
    std::vector<Row> rows;
  } cases[] = {
      {"zip",
       ArchiveFamily::kZip,
       8,
       kZipBanner + "Testing: EDIT.ZIP      OK\r\n"
                    "Testing: PUTMAP.EXE    damaged\r\n"
                    "Testing: LONGNAME.TXT  CRC error\r\n"
                    "Testing: MAPDEF        OK\r\n",
       {{"Testing: EDIT.ZIP       ", true},
        {"Testing: PUTMAP.EXE     ", false},
        {"Testing: LONGNAME.TXT   ", false},
        {"Testing: MAPDEF         ", true}}},
      // "OK" counts only in characters 24 and 25; other lines are no rows.
      {"zip columns",
       ArchiveFamily::kZip,
       8,
       kZipBanner + "Testing: A.TXT         not OK\r\n"
                    "a stray line, OK\r\n"
                    "Testing: B.TXT        OK\r\n"
                    "Testing: C.TXT         OK but more\r\n"
                    "Testing:\r\n",
       {{"Testing: A.TXT          ", false},
        {"Testing: B.TXT          ", false},
        {"Testing: C.TXT          ", true},
        {"Testing:   ", false}}},
      // No "Testing:" line: an empty table.
      {"zip empty", ArchiveFamily::kZip, 8, kZipBanner, {}},
      // No header rule in the listing: nothing is skipped.
      {"zip no skip",
       ArchiveFamily::kZip,
       0,
       "Testing: A.TXT         OK\r\n",
       {{"Testing: A.TXT          ", true}}},
      {"pak",
       ArchiveFamily::kPak,
       0,
       kPakBanner + "Checking README.TXT  , OK!\r\n"
                    "Checking NUMBERS.DAT , CRC error\r\n",
       {{"Checking README.TXT     ", true}, {"Checking NUMBERS.DAT    ", false}}},
      // A row without a comma takes its whole line as the first field and
      // the next line as the second.
      {"pak no comma",
       ArchiveFamily::kPak,
       0,
       kPakBanner + "Checking README.TXT\r\n"
                    "OK!\r\n",
       {{"Checking README.TXT   ", true}}},
      // Cut after a row's first field: that row is an error.
      {"pak cut",
       ArchiveFamily::kPak,
       0,
       kPakBanner + "Checking README.TXT  , OK!\r\n"
                    "Checking NUMBERS.DAT ,",
       {{"Checking README.TXT     ", true}, {"Checking NUMBERS.DAT    ", false}}},
      {"ice",
       ArchiveFamily::kIce,
       6,
       kIceBanner + "GPL-2        Tested \r\n"
                    "README.TXT   Bad CRC\r\n"
                    "X            Tested \r\n",
       {{"Testing   GPL-2          ", true},
        {"Testing   README.TXT     ", false},
        {"Testing   X              ", true}}},
      // The text is cut at 25; a field too short for a condition is an error.
      {"ice short",
       ArchiveFamily::kIce,
       6,
       kIceBanner + "ABCDEFGHIJKLMNOPQRSTUVWXYZ Tested \r\n"
                    "Tested \r\n",
       {{"Testing   ABCDEFGHIJKLMNO", true}, {"Testing                ", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = test_rows(c.family, c.output, c.data_start);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ((*rows)[i].text, c.rows[i].text) << i;
      EXPECT_EQ((*rows)[i].pass, c.rows[i].pass) << i;
    }
  }
}

TEST(TestRows, OutputsThatTellNothingGiveNoTable) {
  struct Case {
    const char* what;
    ArchiveFamily family;
    std::string output;
  } cases[] = {
      {"zip missing", ArchiveFamily::kZip, ""},
      {"zip short", ArchiveFamily::kZip, "PKUNZIP\r\n\r\n\r\n"},
      {"pak missing", ArchiveFamily::kPak, ""},
      {"pak banner only", ArchiveFamily::kPak, kPakBanner},
      {"ice banner only", ArchiveFamily::kIce, kIceBanner},
      {"ice short", ArchiveFamily::kIce, "ICE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(test_rows(c.family, c.output, c.family == ArchiveFamily::kIce ? 6 : 8));
  }
}

}  // namespace
}  // namespace door
