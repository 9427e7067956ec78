// The printed formats, checked at the positions the door reads them: line
// numbers of failures and rules, the colour segments of a data line, the
// name where the parsers take it, and the test rows' fields.

#include "platform/archivers/output_format.h"

#include <gtest/gtest.h>

#include "platform/archivers/member_names.h"

namespace archivers {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Characters from..to (1-based, inclusive), as the door cuts a segment.
std::string seg(const std::string& line, std::size_t from, std::size_t to) {
  if (from > line.size()) return "";
  return line.substr(from - 1, to - from + 1);
}

Catalogue sample(Format format) {
  Catalogue cat;
  cat.format = format;
  cat.readable = true;
  Member a;
  a.stored_name = "docs/MAPDEF";
  a.method = format == Format::kArc ? 8 : 6;
  a.method_id = "-lh5-";
  a.length = 2028;
  a.packed = 673;
  a.crc = format == Format::kZip ? 0x5fa4c7ac : 0xa33a;
  a.dos_date = (10 << 9) | (10 << 5) | 17;  // 10-17-90
  a.dos_time = (3 << 11) | (46 << 5) | 5;   // 03:46:10
  Member b = a;
  b.stored_name = "a long name.text";
  b.length = 1234567;
  b.packed = 99999;
  Member dir;
  dir.stored_name = "docs/";
  dir.is_dir = true;
  cat.members = {dir, a, b};
  assign_dos_names(cat.members);
  return cat;
}

TEST(OutputFormat, ZipListingColumns) {
  const std::vector<std::string> l = lines_of(zip_listing(sample(Format::kZip), "A.ZIP", false));
  ASSERT_EQ(l.size(), 11u);  // 5 frame lines, heading, rule, 2 members, rule, totals
  EXPECT_EQ(l[3], "Searching ZIP: A.ZIP");
  EXPECT_EQ(l[6].substr(0, 15), " ------  ------");
  const std::string& d = l[7];
  EXPECT_EQ(seg(d, 1, 9), "    2028 ");
  EXPECT_EQ(seg(d, 10, 17), "Implode ");
  EXPECT_EQ(seg(d, 18, 23), "   673");
  EXPECT_EQ(seg(d, 24, 30), "    67%");
  EXPECT_EQ(seg(d, 31, 46), " 10-17-90  03:46");
  EXPECT_EQ(seg(d, 47, 55), " 5fa4c7ac");
  EXPECT_EQ(seg(d, 56, 61), " a-w- ");
  EXPECT_EQ(d.substr(61), "MAPDEF");
  EXPECT_EQ(l[8].substr(l[8].size() - 13), " ALONGN~1.TEX");
  EXPECT_EQ(l[10].substr(l[10].size() - 2), " 2");  // totals last, with the count
}

TEST(OutputFormat, NumbersTooWideForTheirColumnsKeepTheColumns) {
  Catalogue cat = sample(Format::kZip);
  cat.members[1].length = 4000000000u;
  cat.members[1].packed = 2500000;
  cat.members[2].length = 123456789012345678u;  // a ZIP64 claim
  cat.members[2].packed = 18446744073709551615u;
  const std::vector<std::string> zip = lines_of(zip_listing(cat, "A.ZIP", false));
  EXPECT_EQ(seg(zip[7], 1, 9), "4000000K ");
  EXPECT_EQ(seg(zip[7], 18, 23), " 2500K");
  EXPECT_EQ(seg(zip[7], 56, 62), " a-w- M");
  EXPECT_EQ(seg(zip[8], 1, 9), " 123456T ");
  EXPECT_EQ(seg(zip[8], 18, 23), "18446P");
  EXPECT_EQ(seg(zip[8], 47, 55), " 5fa4c7ac");
  cat.format = Format::kArc;
  const std::vector<std::string> pak = lines_of(pak_listing(cat));
  EXPECT_EQ(seg(pak[3], 15, 23), "4000000K ");
  EXPECT_EQ(seg(pak[3], 33, 49), " 100%   2500000  ");
  EXPECT_EQ(seg(pak[3], 69, 76), "  c7ac");
  const std::vector<std::string> ice = lines_of(ice_listing(cat));
  // Ten digits would fill the column and touch the next one.
  EXPECT_EQ(seg(ice[5], 15, 24), "  4000000K");
  EXPECT_EQ(seg(ice[6], 15, 34), "   123456T 18446744T");
  cat.members[1].length = 9999999999u;
  cat.members[1].packed = 1000000000u;
  const std::vector<std::string> ten = lines_of(ice_listing(cat));
  EXPECT_EQ(seg(ten[5], 15, 34), "  9999999K  1000000K");
  EXPECT_EQ(seg(ten[5], 35, 41), "  10.0%");
}

TEST(OutputFormat, ZipFailuresSitWhereTheDoorLooks) {
  const std::vector<std::string> missing = lines_of(zip_missing("D:\\FILES\\NOPE.ZIP"));
  EXPECT_EQ(missing.back(), "PKUNZIP: can't find: D:\\FILES\\NOPE.ZIP");
  const std::vector<std::string> bad = lines_of(zip_unreadable("BAD.ZIP"));
  ASSERT_EQ(bad.size(), 6u);
  EXPECT_EQ(bad[5].substr(0, 8), "PKUNZIP:");
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NE(bad[i].substr(0, 8), "PKUNZIP:");
}

TEST(OutputFormat, PakListingColumns) {
  const std::vector<std::string> l = lines_of(pak_listing(sample(Format::kArc)));
  ASSERT_EQ(l.size(), 7u);
  const std::string& d = l[3];  // data from line 4
  EXPECT_EQ(seg(d, 1, 14), "MAPDEF        ");
  EXPECT_EQ(seg(d, 15, 23), "    2028 ");
  EXPECT_EQ(seg(d, 24, 32), "Crunched ");
  EXPECT_EQ(seg(d, 33, 49), "  67%       673  ");
  EXPECT_EQ(seg(d, 50, 68), "17 Oct 90  03:46:10");
  EXPECT_EQ(seg(d, 69, 76), "  a33a");
  EXPECT_EQ(seg(l[4], 1, 12), "ALONGN~1.TEX");
  EXPECT_EQ(lines_of(pak_missing("X.PAK"))[1].substr(0, 9), "Could not");
  EXPECT_EQ(lines_of(pak_unreadable("X.ARC"))[1].substr(0, 9), "ARCfile c");
}

TEST(OutputFormat, IceListingColumns) {
  const std::vector<std::string> l = lines_of(ice_listing(sample(Format::kLzh)));
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[4].substr(0, 24), "--------------  --------");
  const std::string& d = l[5];  // data from line 6
  EXPECT_EQ(seg(d, 1, 14), "  MAPDEF      ");
  EXPECT_EQ(seg(d, 15, 24), "      2028");
  EXPECT_EQ(seg(d, 25, 34), "       673");
  EXPECT_EQ(seg(d, 35, 41), "  33.2%");
  EXPECT_EQ(seg(d, 42, 60), "  10-17-90 03:46:10");
  EXPECT_EQ(seg(d, 61, 79), "  a--w  -lh5-  a33a");
  EXPECT_EQ(ice_failure(), "\r\n");
}

TEST(OutputFormat, TestRowsCarryTheirVerdictWhereTheDoorReadsIt) {
  const std::vector<TestRow> rows = {{"4MAP.DOC", Condition::kOk},
                                     {"MAPDEF", Condition::kCrcError}};
  // ZIP: data_start (8) - 4 preamble lines, then "OK" in columns 24-25.
  const std::vector<std::string> z = lines_of(zip_test("A.ZIP", rows));
  ASSERT_EQ(z.size(), 6u);
  EXPECT_EQ(z[4].substr(0, 21), "Testing: 4MAP.DOC    ");
  EXPECT_EQ(seg(z[4], 24, 25), "OK");
  EXPECT_NE(seg(z[5], 24, 25), "OK");
  // PAK: one banner line, then two fields; the second ends in "OK!" when good.
  const std::vector<std::string> p = lines_of(pak_test(rows));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1], "Checking 4MAP.DOC    , OK!");
  EXPECT_EQ(p[2].substr(0, 23), "Checking MAPDEF      , ");
  EXPECT_NE(p[2].substr(p[2].size() - 3), "OK!");
  // ICE: data_start (6) - 4 preamble lines, one comma-free field per row that
  // ends in "Tested " when good; without its last 8 characters it is the name.
  const std::vector<std::string> i = lines_of(ice_test(rows));
  ASSERT_EQ(i.size(), 4u);
  EXPECT_EQ(i[2], "4MAP.DOC     Tested ");
  EXPECT_EQ(i[3].substr(0, i[3].size() - 8), "MAPDEF      ");
  EXPECT_EQ(i[3].find(','), std::string::npos);
  EXPECT_NE(i[3].substr(i[3].size() - 7), "Tested ");
}

}  // namespace
}  // namespace archivers
