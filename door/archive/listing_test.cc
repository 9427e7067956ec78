/*
 * Checks parse_listing without a real archiver: a fake runner's action writes a canned listing to
 * the command's output file and returns a chosen exit status. Each test sets the call record and
 * the canned output, parses, then checks the result against the member table, the commands run and
 * the personal archive's path. The fixture's table and call record carry over between parses
 * within a test, so several tests parse repeatedly to show what is reset and what is kept.
 */
#include "door/archive/listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "door/archive/archive_test_support.h"
#include "platform/dos/fake_runner.h"

namespace door {
namespace {

using testing_support::dos_on;
using testing_support::TempDir;

// Seven lines up to the header rule put the first data line at 8; two members and the closing rule
// make three entries. Tests cut this text by searching for its exact spacing, such as "    2028"
// and "   18128", so realigning a column breaks them.
const std::string kZipListing =
    "PKUNZIP  ZIP extract utility  version 1.10 for this host\r\n"
    "Lists, tests and extracts ZIP archives of PKZIP 1.x and 2.x.\r\n"
    "\r\n"
    "Searching ZIP: A.ZIP\r\n"
    "\r\n"
    "  Length Method    Size  Ratio Date      Time    CRC-32 Attr Name\r\n"
    " ------  ------  ------ -----  --------  ----- -------- ---- ------------\r\n"
    "   16100 Implode   6046    62% 11-16-90  00:09 c5ac76b6 --w- 4MAP.DOC\r\n"
    "    2028 Implode    673    67% 10-17-90  03:46 5fa4c7ac --w- MAPDEF\r\n"
    " ------          ------  ----                                -----\r\n"
    "   18128           6719    63%                                    2\r\n";

class ParseListing : public testing::Test {
 protected:
  // The action captures `this` and reads `output_` and `status_` when the command runs, so a test
  // can change either between parses without installing a new action.
  ParseListing() : dos_(dos_on(dir_)) {
    // Plays the archiver: writes `output_` to the command's output file, or
    // leaves none, as a program that cannot be started.
    runner_.set_action([this](const dos::Command& command) {
      if (!output_) return -1;
      dos_.write_file(command.output_file, *output_);
      return status_;
    });
    call_.archive_path = "C:\\FILES\\A.ZIP";
    call_.archive_name = "A.ZIP";
    call_.myfile_path = "C:\\MYFILES\\MYFILE01.";
    call_.node_number = 1;
  }
  TempDir dir_;
  dos::Dos dos_;
  dos::FakeRunner runner_;
  // Empty optional: no output file is written. An empty string is a different case: the file
  // exists with no bytes.
  std::optional<std::string> output_;
  int status_ = 0;  // the archiver's exit status
  CallRecord call_;
  MemberTable table_;
};

TEST_F(ParseListing, ListsAndNamesThePersonalArchiveOnce) {
  output_ = kZipListing;
  EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kListed);
  ASSERT_EQ(runner_.commands.size(), 1u);
  EXPECT_EQ(runner_.commands[0].text(), "PKUNZIP -vn C:\\FILES\\A.ZIP >QX!-VVV");
  // Two members plus the closing rule, which takes a slot too.
  EXPECT_EQ(table_.member_count, 3);
  EXPECT_EQ(table_.data_start, 8);
  EXPECT_EQ(table_.entries[1], "4MAP.DOC    ");
  EXPECT_EQ(table_.entries[2], "MAPDEF      ");
  // The path starts out ending in a bare dot, and the first successful listing adds the archive's
  // type after it.
  EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE01.ZIP");
  // The listing stays for the verbose listing.
  EXPECT_EQ(dos_.read_file("QX!-VVV"), kZipListing);

  // Later listings of the call leave the path alone.
  call_.myfile_typed = true;
  EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kListed);
  EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE01.ZIP");
}

// Node number 0 is a real node here, not a sign that the path is unset.
TEST_F(ParseListing, NodeZeroGetsItsTypeToo) {
  call_.node_number = 0;
  call_.myfile_path = "C:\\MYFILES\\MYFILE00.";
  output_ = kZipListing;
  EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kListed);
  EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE00.ZIP");
}

// Two separate reasons to leave the path alone: the personal archive is switched off although the
// listing succeeds, then it is on but the listing fails.
TEST_F(ParseListing, PersonalArchiveOffOrFailedListingKeepsThePath) {
  call_.personal_on = false;
  call_.myfile_path = "";
  output_ = kZipListing;
  EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kListed);
  EXPECT_EQ(call_.myfile_path, "");

  call_.personal_on = true;

  call_.myfile_path = "C:\\MYFILES\\MYFILE01.";
  // A lone blank line is not an empty file, so this expects a result, kNotAvailable, and not the
  // DOS error of a zero-byte listing.
  output_ = "\r\n";
  call_.archive_path = "C:\\FILES\\LH1.ICE";
  call_.archive_name = "LH1.ICE";
  EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kNotAvailable);
  EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE01.");
}

TEST_F(ParseListing, FamilyComesFromTheUpperCasedName) {
  // The path stays lower case and must reach the command unchanged; only the upper-cased name
  // selects PAK.
  call_.archive_path = "C:\\FILES\\demo.pak";
  call_.archive_name = "DEMO.PAK";
  output_ = "PAK\r\nName\r\n====\r\nA.TXT  1\r\n====\r\nTotal 1\r\n";
  EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kListed);
  ASSERT_EQ(runner_.commands.size(), 1u);
  EXPECT_EQ(runner_.commands[0].text(), "pak v C:\\FILES\\demo.pak >QX!-VVV");
  EXPECT_EQ(table_.member_count, 2);
  EXPECT_EQ(table_.data_start, 0);
  EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE01.PAK");
}

TEST_F(ParseListing, NotAnArchiveRunsNothingAndKeepsTheOldListing) {
  dos_.write_file("QX!-VVV", kZipListing);
  output_ = kZipListing;
  for (const char* name : {"A.PKA", "README", "A.LZH", ""}) {
    call_.archive_path = std::string("C:\\FILES\\") + name;
    call_.archive_name = name;
    // Stale values, so that the zeros below prove a reset even when nothing is run.
    table_.member_count = 9;
    table_.data_start = 9;
    EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kNotArchive) << name;
    EXPECT_EQ(table_.member_count, 0);
    EXPECT_EQ(table_.data_start, 0);
  }
  EXPECT_TRUE(runner_.commands.empty());
  EXPECT_EQ(dos_.read_file("QX!-VVV"), kZipListing);
  EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE01.");
}

TEST_F(ParseListing, NoListingOrAnEmptyOneIsADosError) {
  struct Case {
    std::optional<std::string> output;
    int error;
  };
  // A listing left from an earlier archive is never read for this one.
  dos_.write_file("QX!-VVV", kZipListing);
  // The leftover file is a valid listing, so reading it would succeed. File-not-found in the first
  // case shows that it is gone before the output is opened.
  for (const Case& c : {Case{std::nullopt, dos::kFileNotFound}, Case{"", dos::kInputPastEnd}}) {
    output_ = c.output;
    try {
      parse_listing(call_, table_, dos_, runner_);
      ADD_FAILURE() << "no error";
    } catch (const dos::DosError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
  EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE01.");
}

TEST_F(ParseListing, AListingTheArchiverDidNotFinishIsNoListing) {
  struct Case {
    const char* what;
    const char* name;
    std::string output;
    int status;
    const char* problem;
  };
  // Keeps the header and the first member only, with no closing rule.
  const std::string zip_cut = kZipListing.substr(0, kZipListing.find("    2028"));
  // The first three ZIP cuts move later through the text: before the closing rule, inside the
  // totals (dropping the count and its line end), and just after the rule. The two failed-status
  // cases have whole text, so only the exit status gives them away.
  const Case cases[] = {
      {"cut after a data line", "A.ZIP", zip_cut, 0, "the listing has no totals line"},
      {"cut inside the totals", "A.ZIP", kZipListing.substr(0, kZipListing.size() - 7), 0,
       "the listing has no totals line"},
      {"cut after the closing rule", "A.ZIP", kZipListing.substr(0, kZipListing.rfind("   18128")),
       0, "the listing has no totals line"},
      {"whole, but the archiver failed", "A.ZIP", kZipListing, 1,
       "the archiver stopped with exit status 1"},
      {"killed by a signal", "A.ZIP", kZipListing, 128 + 9,
       "the archiver stopped with exit status 137"},
      {"PAK without its totals", "A.PAK", "PAK\r\nName\r\n====\r\nA.TXT  1\r\nB.TXT  2\r\n", 0,
       "the listing has no totals line"},
      {"ICE without its totals", "A.ICE",
       "ICE\r\nLists\r\n\r\n  Name\r\n--------------  --------\r\n  A.TXT   1\r\n"
       "--------------  --------  -------- ------\r\n",
       0, "the listing has no totals line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    call_.archive_name = c.name;
    output_ = c.output;
    status_ = c.status;
    std::string problem;
    EXPECT_EQ(parse_listing(call_, table_, dos_, runner_, &problem), ListingResult::kCutShort);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(table_.member_count, 0);
    EXPECT_EQ(table_.data_start, 0);
    EXPECT_EQ(call_.myfile_path, "C:\\MYFILES\\MYFILE01.");
    // QX!-DSK is the work folder check's probe file; none may stay behind.
    EXPECT_FALSE(dos_.exists("QX!-DSK"));
  }
  // A whole PAK and ICE listing is one.
  const std::pair<const char*, const char*> whole[] = {
      {"A.PAK", "PAK\r\nName\r\n====\r\nA.TXT  1\r\n====\r\nTotal 1\r\n"},
      {"A.ICE",
       "ICE\r\nLists\r\n\r\n  Name\r\n--------------  --------\r\n  A.TXT   1\r\n"
       "--------------  --------  -------- ------\r\n  1 file   1\r\n"}};
  for (const auto& [name, output] : whole) {
    call_.archive_name = name;
    output_ = output;
    status_ = 0;
    // Marks the path as already typed, so these successful parses leave it alone.
    call_.myfile_typed = true;
    EXPECT_EQ(parse_listing(call_, table_, dos_, runner_), ListingResult::kListed) << name;
    EXPECT_EQ(table_.members(), 1) << name;
  }
}

TEST_F(ParseListing, OnlyTheHeadAndTheEndOfAHugeListingAreRead) {
  // 2,000 data lines, then 16 GB of nothing (a sparse file), then the
  // closing rule and the totals: read whole it would never fit.
  std::string head = kZipListing.substr(0, kZipListing.find("   16100"));
  // Twice as many members as the table holds, so the parse must stop storing and still find the
  // totals at the end.
  for (int i = 0; i < 2000; ++i)
    head += "   16100 Implode   6046    62% 11-16-90  00:09 c5ac76b6 --w- M" +
            std::to_string(10000 + i) + ".DOC\r\n";
  // The leading line end closes the long run of zero bytes, so the rule starts a line of its own.
  // rfind skips the header rule, which begins the same way.
  const std::string end = "\r\n" + kZipListing.substr(kZipListing.rfind("\r\n ------") + 2);
  runner_.set_action([&](const dos::Command& command) {
    const std::string host = dos_.resolve(command.output_file);
    dos_.write_file(command.output_file, head);
    // Opened without truncation, so the head stays in place.
    const int fd = ::open(host.c_str(), O_WRONLY);
    EXPECT_GE(fd, 0);
    // Writing past the end leaves a hole that reads as zeros and needs almost no disk. The shift
    // is done in off_t because 16 << 30 overflows a 32-bit int.
    const off_t at = off_t{16} << 30;
    EXPECT_EQ(::pwrite(fd, end.data(), end.size(), at), static_cast<ssize_t>(end.size()));
    ::close(fd);
    return 0;
  });
  std::string problem;
  EXPECT_EQ(parse_listing(call_, table_, dos_, runner_, &problem), ListingResult::kListed)
      << problem;
  EXPECT_EQ(table_.member_count, kMaxEntries);
  EXPECT_EQ(table_.entries[1], "M10000.DOC  ");
  // Slot n holds M(9999 + n), so slot 998 holds M10997. Here the last slot is a member, as the
  // table filled before the closing rule.
  EXPECT_EQ(table_.entries[kMaxEntries], "M10997.DOC  ");
}

}  // namespace
}  // namespace door
