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

// Changes one byte of the first place `text` stands in a host file (inside
// a member's stored data, the member is damaged).
void damage(const std::string& path, const std::string& text) {
  std::string bytes = read_host_file(path);
  const std::size_t at = bytes.find(text);
  ASSERT_NE(at, std::string::npos) << text;
  bytes[at + text.size() / 2] ^= 0x20;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// IMPLODE5.ZIP with one byte in the middle of PUTMAP.EXE's imploded data
// changed, at C:\FILES\GENERAL\BROKEN.ZIP.
std::string broken_era_zip(const DemoBbs& bbs) {
  const std::string path = bbs.host("FILES/GENERAL/BROKEN.ZIP");
  std::string bytes = read_host_file(bbs.host("FILES/GENERAL/IMPLODE5.ZIP"));
  // The local header comes first: PK 3 4, 26 bytes, the name, the extra field.
  const std::size_t name = bytes.find("PUTMAP.EXE");
  EXPECT_NE(name, std::string::npos);
  const std::size_t header = name - 30;
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  };
  const std::size_t data = header + 30 + u16(header + 26) + u16(header + 28);
  const std::size_t packed = u16(header + 18) | static_cast<std::size_t>(u16(header + 20)) << 16;
  bytes[data + packed / 2] ^= 0x55;
  std::ofstream(path, std::ios::binary) << bytes;
  return "C:\\FILES\\GENERAL\\BROKEN.ZIP";
}

// An ICE (LZH) archive of three stored text members made by the ICE
// stand-in, at C:\FILES\GAMES\<name>.
std::string make_ice(const DemoBbs& bbs, const std::string& name) {
  const std::string dir = bbs.host("FILES/GAMES/src-" + name);
  std::filesystem::create_directories(dir);
  for (int i = 1; i <= 3; ++i) {
    std::ofstream(dir + "/M" + std::to_string(i) + ".TXT")
        << "member " << i << " of the ICE archive, with text of its own\r\n";
    Launch add = program({bin_dir() + "/ice", "A", bbs.host("FILES/GAMES/" + name),
                          "M" + std::to_string(i) + ".TXT"});
    add.cwd = dir;
    Driven ice(add);
    EXPECT_EQ(ice.wait_exit(), 0) << ice.output();
  }
  std::filesystem::remove_all(dir);
  return "C:\\FILES\\GAMES\\" + name;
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

const std::string kTestHeading = "TESTING   FILENAME       CONDITION";
const std::string kGreen = "\x1b[0;1;32;40m";
const std::string kRed = "\x1b[0;1;31;40m";

// A table row as the caller sees it: the row's text padded to its width
// (24 for ZIP and PAK, 25 for ICE), then the condition.
std::string row(const std::string& text, const std::string& condition) {
  std::string padded = text;
  padded.resize(text.rfind("Testing   ", 0) == 0 ? 25 : 24, ' ');
  return padded + "  " + condition;
}

// The table's rows (text and condition) of one T, as the caller sees them.
std::vector<std::string> test_table(const std::string& shown) {
  const auto lines = caller_lines(shown);
  std::vector<std::string> rows;
  bool in_table = false;
  for (const std::string& line : lines) {
    if (line == kTestHeading) {
      in_table = true;
    } else if (in_table && line.empty()) {
      break;
    } else if (in_table && line.find("  PASS") != std::string::npos) {
      rows.push_back(line);
    } else if (in_table && line.find("  ERROR DETECTED !!!") != std::string::npos) {
      rows.push_back(line);
    }
  }
  return rows;
}

TEST(Commands, TestOfIntactArchivesOfEachFamily) {
  struct Case {
    const char* archive;
    const char* name;
    std::vector<std::string> rows;
  } cases[] = {
      {"C:\\FILES\\GENERAL\\IMPLODE5.ZIP",
       "IMPLODE5.ZIP",
       {row("Testing: EDIT.ZIP", "PASS"), row("Testing: 4MAP.DOC", "PASS"),
        row("Testing: 4MAP.EXE", "PASS"), row("Testing: PUTMAP.EXE", "PASS"),
        row("Testing: MAPDEF", "PASS")}},
      {"C:\\FILES\\UTILS\\IMPLODE1.ZIP", "IMPLODE1.ZIP", {}},
      {"C:\\FILES\\GAMES\\GAMES.ICE", "GAMES.ICE", {row("Testing   GPL-2", "PASS")}},
      {"C:\\FILES\\UTILS\\TOOLS.ICE", "TOOLS.ICE", {}},
      {"C:\\FILES\\PAK\\DEMO.PAK",
       "DEMO.PAK",
       {row("Checking README.TXT", "PASS"), row("Checking PAKNOTE.TXT", "PASS")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    DemoBbs bbs;
    Session s(bbs, c.archive);
    const std::size_t from = s.door.output().size();
    ASSERT_TRUE(s.door.press("T", kPressReturn, 30000)) << s.since(from);
    const std::string shown = s.since(from);
    const auto rows = test_table(shown);
    if (c.rows.empty()) {
      // Every row passes; the names are the stand-in's.
      EXPECT_FALSE(rows.empty());
      for (const std::string& row : rows) EXPECT_NE(row.find("  PASS"), std::string::npos) << row;
    } else {
      EXPECT_EQ(rows, c.rows);
    }
    const std::string summary = std::string(c.name) + " is error free";
    EXPECT_NE(shown.find(kGreen + summary + "\r\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ERROR"), std::string::npos);
    ASSERT_TRUE(s.door.press("\r", kPrompt));
    EXPECT_EQ(s.menu_log(),
              (std::vector<std::string>{"      Test " + std::string(c.name) + " integrity",
                                        "      " + summary}));
    s.quit();
  }
}

TEST(Commands, TestTablePagesOfTwentyRows) {
  DemoBbs bbs;
  const std::string archive = make_zip(bbs, "MANY.ZIP", 25);
  Session s(bbs, archive);
  const std::size_t from = s.door.output().size();
  ASSERT_TRUE(s.door.press("T", kMorePrompt, 30000)) << s.since(from);
  const std::size_t page2 = s.door.output().size();
  ASSERT_TRUE(s.door.press("\r", kPressReturn)) << s.since(page2);
  const auto first = test_table(s.since(from).substr(0, page2 - from));
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first[0], row("Testing: M0001.TXT", "PASS"));
  EXPECT_EQ(first[19], row("Testing: M0020.TXT", "PASS"));
  const auto second = test_table(s.since(page2));
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[4], row("Testing: M0025.TXT", "PASS"));
  EXPECT_NE(s.since(page2).find("MANY.ZIP is error free"), std::string::npos);
  ASSERT_TRUE(s.door.press("\r", kPrompt));
  s.quit();
}

// A 25-member ZIP damaged in member 23, on the second page of the table.
// The first T is answered "N" at its page prompt, so member 23 is never
// shown; the second is paged to its end. Both give the verdict on every
// member, the log has it once, and the two tables differ only in what was
// shown.
TEST(Commands, TestAnsweredNBeforeADamagedMemberStillTellsAndLogsTheError) {
  DemoBbs bbs;
  const std::string archive = make_zip(bbs, "MANY.ZIP", 25);
  damage(bbs.host("FILES/GENERAL/MANY.ZIP"), "member 23");
  Session s(bbs, archive);
  const std::string summary = "MANY.ZIP has error.  JANE was notified";

  std::size_t from = s.door.output().size();
  ASSERT_TRUE(s.door.press("T", kMorePrompt, 30000)) << s.since(from);
  ASSERT_TRUE(s.door.press("N", kPressReturn)) << s.since(from);
  std::string shown = s.since(from);
  auto rows = test_table(shown);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[19], row("Testing: M0020.TXT", "PASS"));
  EXPECT_EQ(shown.find("ERROR DETECTED"), std::string::npos);
  EXPECT_NE(shown.find(kRed + summary + "\r\n"), std::string::npos) << shown;
  ASSERT_TRUE(s.door.press("\r", kPrompt));
  const std::vector<std::string> logged = {"      Test MANY.ZIP integrity", "      " + summary};
  EXPECT_EQ(s.menu_log(), logged);

  from = s.door.output().size();
  ASSERT_TRUE(s.door.press("T", kMorePrompt, 30000)) << s.since(from);
  const std::size_t page2 = s.door.output().size();
  ASSERT_TRUE(s.door.press("\r", kPressReturn)) << s.since(from);
  rows = test_table(s.since(page2));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2], row("Testing: M0023.TXT", "ERROR DETECTED !!!"));
  EXPECT_NE(s.since(page2).find(kRed + summary + "\r\n"), std::string::npos) << s.since(page2);
  ASSERT_TRUE(s.door.press("\r", kPrompt));
  EXPECT_EQ(s.menu_log(), logged);
  s.quit();
}

TEST(Commands, ThreeTestsOfADamagedEraArchiveRunTheArchiverOnce) {
  DemoBbs bbs;
  const std::string archive = broken_era_zip(bbs);
  Session s(bbs, archive);
  const std::size_t from = s.door.output().size();
  const std::string summary = "BROKEN.ZIP has error.  JANE was notified";
  std::filesystem::file_time_type tested;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::size_t at = s.door.output().size();
    ASSERT_TRUE(s.door.press("T", kPressReturn, 30000)) << s.since(at);
    const std::string shown = s.since(at);
    EXPECT_EQ(count_of(shown, "Analyzing BROKEN.ZIP........please wait !"), i == 0 ? 1u : 0u);
    EXPECT_EQ(
        test_table(shown),
        (std::vector<std::string>{
            row("Testing: EDIT.ZIP", "PASS"), row("Testing: 4MAP.DOC", "PASS"),
            row("Testing: 4MAP.EXE", "PASS"), row("Testing: PUTMAP.EXE", "ERROR DETECTED !!!"),
            row("Testing: MAPDEF", "PASS")}));
    EXPECT_NE(shown.find(kRed + "  ERROR DETECTED !!!\r\n"), std::string::npos);
    EXPECT_NE(shown.find(kRed + summary + "\r\n"), std::string::npos) << shown;
    // The kept test output is read again, not written again.
    const auto written = std::filesystem::last_write_time(bbs.host("WORK/QX!-III"));
    if (i == 0) tested = written;
    EXPECT_EQ(written, tested);
    ASSERT_TRUE(s.door.press("\r", kPrompt));
  }
  EXPECT_EQ(count_of(s.since(from), "Analyzing"), 1u);
  EXPECT_EQ(s.menu_log(),
            (std::vector<std::string>{"      Test BROKEN.ZIP integrity", "      " + summary}));
  s.quit();
}

TEST(Commands, WithPersonalArchivesOffAnIceTestShowsEveryRow) {
  DemoBbs bbs;
  std::ofstream(bbs.host("BBS/ARKSCOPE.CFG"), std::ios::binary | std::ios::trunc)
      << "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nnO\r\nE\r\nEXTRA\r\n";
  const std::string archive = make_ice(bbs, "THREE.ICE");
  damage(bbs.host("FILES/GAMES/THREE.ICE"), "member 3 of the ICE archive");
  Driven door(direct_door(bbs, archive, true));
  const std::string prompt = " minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q): ";
  ASSERT_TRUE(door.wait_for(prompt)) << door.output();
  const std::size_t from = door.output().size();
  ASSERT_TRUE(door.press("T", kPressReturn, 30000)) << door.output().substr(from);
  const std::string shown = door.output().substr(from);
  EXPECT_EQ(test_table(shown), (std::vector<std::string>{
                                   row("Testing   M1.TXT", "PASS"), row("Testing   M2.TXT", "PASS"),
                                   row("Testing   M3.TXT", "ERROR DETECTED !!!")}));
  EXPECT_NE(shown.find("THREE.ICE has error.  JANE was notified"), std::string::npos) << shown;
  ASSERT_TRUE(door.press("\r", prompt));
  EXPECT_TRUE(door.press("Q", "Returning to " + kBbsName));
  EXPECT_EQ(door.wait_exit(), 0);
  bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
}

TEST(Commands, HelpPagesAfterLines23_46And69ThenPressReturn) {
  DemoBbs bbs;
  Session s(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP");
  const std::size_t from = s.door.output().size();
  ASSERT_TRUE(s.door.press("?", kMorePrompt)) << s.since(from);
  for (int page = 2; page <= 3; ++page) {
    const std::size_t at = s.door.output().size();
    ASSERT_TRUE(s.door.press("Y", kMorePrompt)) << page << s.since(at);
  }
  const std::size_t last = s.door.output().size();
  ASSERT_TRUE(s.door.press("\r", kPressReturn)) << s.since(last);
  const std::string shown = s.since(from);
  EXPECT_EQ(count_of(shown, kMorePrompt), 3u);
  EXPECT_EQ(count_of(shown, kPressReturn), 1u);

  // 76 lines, each ten blanks and its text; an empty line where each page
  // prompt began (rubbed out, the next page written over it), one before
  // the press-return prompt.
  auto lines = caller_lines(shown);
  ASSERT_EQ(lines.size(), 76u + 3u + 2u) << shown;
  ASSERT_EQ(lines[0].rfind("?", 0), 0u);
  lines[0].erase(0, 1);  // the echo
  const std::string indent(10, ' ');
  const std::size_t prompts[] = {23, 47, 71};  // where lines 24, 47 and 70 would be without them
  for (std::size_t at : prompts) EXPECT_EQ(lines[at], "") << at;
  EXPECT_EQ(lines[2], indent + std::string(17, '\xcd') + "[  ARKSCOPE HELP SCREEN  ]" +
                          std::string(17, '\xcd'));
  EXPECT_EQ(lines[22], indent + "on an ASCII file. ");  // line 23
  EXPECT_EQ(lines[25], indent);                         // line 25, empty
  EXPECT_EQ(lines[46], indent + " ");                   // line 46
  EXPECT_EQ(lines[48], indent + "This option allow you to grab another compress file and/or");
  EXPECT_EQ(lines[70], indent + " ");  // line 69
  EXPECT_EQ(lines[72], indent + "When you are all finished, choose this option to return to");
  EXPECT_EQ(lines[77], indent + std::string(4, '\xcd') +
                           "[ END OF HELP SCREEN. THANK YOU FOR USING ARKSCOPE ]" +
                           std::string(4, '\xcd'));
  EXPECT_EQ(lines[78], indent + " ");  // line 76
  EXPECT_EQ(lines[79], "");
  EXPECT_NE(lines[80].find("PRESS C/R TO CONTINUE"), std::string::npos);
  for (std::size_t i = 0; i < 79; ++i) {
    if (lines[i].empty()) continue;
    EXPECT_EQ(lines[i].rfind(indent, 0), 0u) << i;
  }
  // Back at the menu; the help writes nothing to the log.
  ASSERT_TRUE(s.door.press("\r", kPrompt));
  EXPECT_TRUE(s.menu_log().empty());
  s.quit();
}

}  // namespace
}  // namespace e2e
