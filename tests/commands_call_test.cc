// The menu's commands in whole calls: the real door on a socket line, the
// real stand-ins on real archives of each family (the era's among them),
// looked at as the caller sees them, and the log the sysop reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kWhite = "\x1b[0;1;37;40m";

// A door on a remote line, at its first prompt.
struct Session {
  DemoBbs& bbs;
  Driven door;
  Session(DemoBbs& bbs, const std::string& archive)
      : bbs(bbs), door(direct_door(bbs, archive, true)) {
    EXPECT_TRUE(door.wait_for(kPrompt)) << door.output();
  }
  // What was sent from `from` on.
  std::string since(std::size_t from) const { return door.output().substr(from); }
  void quit() {
    EXPECT_TRUE(door.press("Q", "Returning to " + kBbsName)) << door.output();
    EXPECT_EQ(door.wait_exit(), 0);
    bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
  }
  // The log's lines after the start-up line.
  std::vector<std::string> menu_log() const {
    auto lines = bbs.log_lines();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
};

// A ZIP archive of `members` small text files made by Info-ZIP zip, at
// C:\FILES\GENERAL\<name>; gives its DOS path.
std::string make_zip(const DemoBbs& bbs, const std::string& name, int members) {
  const std::string dir = bbs.host("FILES/GENERAL/src-" + name);
  std::filesystem::create_directories(dir);
  std::vector<std::string> argv = {"/usr/bin/zip", "-q", "-j", bbs.host("FILES/GENERAL/" + name)};
  for (int i = 1; i <= members; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "/M%04d.TXT", i);
    std::ofstream(dir + file) << "member " << i << "\r\n";
    argv.push_back(dir + file);
  }
  Driven zip(program(argv));
  EXPECT_EQ(zip.wait_exit(), 0) << zip.output();
  std::filesystem::remove_all(dir);
  return "C:\\FILES\\GENERAL\\" + name;
}

TEST(Commands, VerboseListingPagesOfTwentyWithTheTotalsInWhite) {
  DemoBbs bbs;
  const std::string archive = make_zip(bbs, "MANY.ZIP", 25);
  Session s(bbs, archive);
  const std::size_t from = s.door.output().size();
  const std::string titles = "  Length Method    Size  Ratio Date      Time    CRC-32 Attr Name";
  ASSERT_TRUE(s.door.press("D", kMorePrompt)) << s.since(from);
  const std::size_t page2 = s.door.output().size();
  ASSERT_TRUE(s.door.press("Y", kPressReturn)) << s.since(page2);

  const std::string shown = s.since(from);
  const auto lines = caller_lines(shown);
  // D, the screen cleared; page 1: the heading pair and 20 data lines.
  ASSERT_GE(lines.size(), 34u) << shown;
  EXPECT_EQ(lines[0], titles);  // D is not echoed
  EXPECT_EQ(lines[1].rfind(" ------  ------", 0), 0u) << lines[1];
  for (int i = 1; i <= 20; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "M%04d.TXT   ", i);
    EXPECT_EQ(lines[1 + i].size(), 61u + 12u) << lines[1 + i];
    EXPECT_EQ(lines[1 + i].substr(61), name) << i;
  }
  // The page prompt's line, rubbed out, then the heading pair again.
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(lines[23], titles);
  for (int i = 21; i <= 25; ++i) EXPECT_NE(lines[4 + i].find("M00"), std::string::npos) << i;
  EXPECT_EQ(lines[30].rfind(" ------          ------", 0), 0u) << lines[30];
  // The totals last, whole, in white; then the press-return prompt.
  EXPECT_EQ(lines[31].substr(lines[31].size() - 3), " 25") << lines[31];
  EXPECT_NE(shown.find(kWhite + lines[31] + "\r\n"), std::string::npos);
  EXPECT_EQ(lines[32], "");
  EXPECT_NE(lines[33].find("PRESS C/R TO CONTINUE"), std::string::npos);
  EXPECT_EQ(count_of(shown, kMorePrompt), 1u);

  // The member lines are shown in their colour segments.
  EXPECT_NE(shown.find("\x1b[0;1;36;40mM0001.TXT   \r\n"), std::string::npos);
  // Back at the menu, a second D logs again.
  const std::size_t again = s.door.output().size();
  ASSERT_TRUE(s.door.press("\r", kPrompt)) << s.since(again);
  ASSERT_TRUE(s.door.press("D", kMorePrompt)) << s.since(again);
  ASSERT_TRUE(s.door.press("N", kPrompt));
  EXPECT_EQ(s.menu_log(), (std::vector<std::string>{"      Display verbose listing",
                                                    "      Display verbose listing"}));
  s.quit();
}

TEST(Commands, VerboseListingOfEachFamily) {
  struct Case {
    const char* archive;
    const char* titles;
    const char* first;  // the start of the first data line
    const char* totals;
  } cases[] = {
      {"C:\\FILES\\GENERAL\\IMPLODE5.ZIP",
       "  Length Method    Size  Ratio Date      Time    CRC-32 Attr Name",
       "   16100 Implode   6046    62% 11-16-90  00:09 c5ac76b6 a-w- 4MAP.DOC",
       "   62734          41724    33%                                    5"},
      {"C:\\FILES\\GAMES\\GAMES.ICE",
       "  Name          Original    Packed Ratio   Date     Time      Attr  Type   CRC",
       "  GPL-2            18092      7518  41.6%", "  1 file           18092      7518  41.6%"},
      {"C:\\FILES\\PAK\\DEMO.PAK",
       "Name            Length Stowage   SF     Size now Date       Time      CRC", "README.TXT ",
       "Total      2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    DemoBbs bbs;
    Session s(bbs, c.archive);
    const std::size_t from = s.door.output().size();
    ASSERT_TRUE(s.door.press("D", kPressReturn)) << s.since(from);
    const auto lines = caller_lines(s.since(from));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], c.titles);
    EXPECT_EQ(lines[2].rfind(c.first, 0), 0u) << lines[2];
    const std::string& totals = lines[lines.size() - 3];
    EXPECT_EQ(totals.rfind(c.totals, 0), 0u) << totals;
    EXPECT_NE(s.since(from).find(kWhite + totals + "\r\n"), std::string::npos);
    ASSERT_TRUE(s.door.press("\r", kPrompt));
    EXPECT_EQ(s.menu_log(), std::vector<std::string>{"      Display verbose listing"});
    s.quit();
  }
}

}  // namespace
}  // namespace e2e
