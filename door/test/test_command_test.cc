// Menu T over the fake call: the runner plays the archiver's test and
// writes QX!-III as the stand-ins do.

#include "door/test/test_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "door/terminal/call_fakes.h"

namespace door {
namespace {

const std::string kZipBanner =
    "PKUNZIP  ZIP extract utility  version 1.10 for this host\r\n"
    "Lists, tests and extracts ZIP archives of PKZIP 1.x and 2.x.\r\n"
    "\r\n"
    "Searching ZIP: DEMO.ZIP\r\n";

std::string zip_output(int members, int damaged = 0) {
  std::string out = kZipBanner;
  for (int i = 1; i <= members; ++i) {
    char row[64];
    std::snprintf(row, sizeof row, "Testing: FILE%04d.TXT  %s\r\n", i,
                  i == damaged ? "CRC error" : "OK");
    out += row;
  }
  return out;
}

const std::string kHeading = "TESTING   FILENAME       CONDITION\r\n";
const std::string kRule =
    "\xc4\xc4\xc4\xc4\xc4\xc4\xc4  \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4      "
    "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\r\n";
const std::string kMore = "  MORE (Y/N)   ENTER=Y \xcd\xcd\xcd>";
const std::string kPressReturn = "PRESS C/R TO CONTINUE";
const std::string kPass = "  PASS\r\n";
const std::string kError = "  ERROR DETECTED !!!\r\n";

// A call whose runner writes `output` as the test's QX!-III.
struct TestRig : CommandCall {
  std::string output;
  explicit TestRig(std::string output, const std::string& archive = "DEMO.ZIP")
      : CommandCall(archive), output(std::move(output)) {
    call->members.data_start = archive.ends_with(".ICE") ? 6 : 8;
    runner.set_action([this](const dos::Command& c) {
      if (!this->output.empty()) dos->write_file(c.output_file, this->output);
      return 0;
    });
  }
  // One T, with `keys` answering its prompts one a second.
  void t(const std::string& keys = "\r") {
    for (std::size_t i = 0; i < keys.size(); ++i) this->keys(1.0 + i, keys.substr(i, 1));
    test_archive(*call);
  }
};

TEST(TestCommand, AnIntactArchive) {
  TestRig rig(zip_output(3));
  rig.t();
  const std::string expected =
      "T\x0c"
      "Analyzing DEMO.ZIP........please wait !\x0c\r\n\r\n" +
      kHeading + kRule + "Testing: FILE0001.TXT   " + kPass + "Testing: FILE0002.TXT   " + kPass +
      "Testing: FILE0003.TXT   " + kPass + "\r\nDEMO.ZIP is error free\r\n\r\n";
  EXPECT_EQ(rig.sent().substr(0, expected.size()), expected);
  EXPECT_NE(rig.sent().find(kPressReturn, expected.size()), std::string::npos);
  ASSERT_EQ(rig.runner.commands.size(), 1u);
  EXPECT_EQ(rig.runner.commands[0].text(), "PKUNZIP -T C:\\FILES\\DEMO.ZIP >QX!-III");
  EXPECT_EQ(rig.log(), "      Test DEMO.ZIP integrity\r\n      DEMO.ZIP is error free\r\n");
  EXPECT_TRUE(rig.call->test_done);
  EXPECT_FALSE(rig.call->test_failed);
}

TEST(TestCommand, ThreeTestsRunTheArchiverOnceAndLogOnce) {
  TestRig rig(zip_output(4, 3));
  rig.ft.term.set_colours_on();
  for (int i = 0; i < 3; ++i) rig.t();
  EXPECT_EQ(rig.runner.commands.size(), 1u);
  EXPECT_EQ(count_of(rig.sent(), "Analyzing"), 1u);
  EXPECT_EQ(rig.log(),
            "      Test DEMO.ZIP integrity\r\n"
            "      DEMO.ZIP has error.  JANE was notified\r\n");
  // Each T shows the same table and summary.
  const std::string red_row = "\x1b[0;1;33;40mTesting: FILE0003.TXT   \x1b[0;1;31;40m" + kError;
  const std::string green_row = "\x1b[0;1;33;40mTesting: FILE0004.TXT   \x1b[0;1;32;40m" + kPass;
  EXPECT_EQ(count_of(rig.sent(), red_row), 3u);
  EXPECT_EQ(count_of(rig.sent(), green_row), 3u);
  EXPECT_EQ(count_of(rig.sent(), "\x1b[0;1;31;40mDEMO.ZIP has error.  JANE was notified\r\n"), 3u);
  EXPECT_EQ(count_of(rig.sent(), "\x1b[0;1;34;40m" + kHeading), 3u);
  EXPECT_TRUE(rig.call->test_failed);
  // The later T commands re-read the kept output.
  EXPECT_TRUE(rig.tmp.has("WORK/QX!-III"));
}

TEST(TestCommand, PagesOfTwentyRows) {
  struct Case {
    int rows;
    std::string keys;
    int prompts;
    int shown;
  } cases[] = {
      {20, "\r", 0, 20},
      {21, "\r\r", 1, 21},
      {41, "yy\r", 2, 41},
      {45, "n\r", 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    TestRig rig(zip_output(c.rows, c.rows));
    rig.t(c.keys);
    EXPECT_EQ(count_of(rig.sent(), kMore), static_cast<std::size_t>(c.prompts));
    EXPECT_EQ(count_of(rig.sent(), "Testing: FILE"), static_cast<std::size_t>(c.shown));
    // A heading a page; "N" shows no page after its prompt.
    const int pages = c.shown == c.rows ? c.prompts + 1 : c.prompts;
    EXPECT_EQ(count_of(rig.sent(), kHeading), static_cast<std::size_t>(pages));
    // The summary comes after every answer, "N" too; the last row is the
    // damaged one, and it counts whether it was shown or not.
    EXPECT_NE(rig.sent().find("\r\nDEMO.ZIP has error.  JANE was notified\r\n"), std::string::npos);
    EXPECT_EQ(count_of(rig.sent(), kPressReturn), 1u);
  }
}

// The test output of `members` rows of a family, the row `damaged` failing.
std::string family_output(const std::string& archive, int members, int damaged) {
  if (archive.ends_with(".ZIP")) return zip_output(members, damaged);
  const bool ice = archive.ends_with(".ICE");
  std::string out = ice ? "ICE  LZH archive utility  version 1.14 for this host\r\n"
                          "Lists, tests and extracts LZH archives (-lh0- to -lh7-).\r\n"
                        : "PAK  ARC/PAK archive utility  version 2.51 for this host\r\n";
  for (int i = 1; i <= members; ++i) {
    char row[64];
    if (ice) {
      std::snprintf(row, sizeof row, "FILE%04d.TXT %s\r\n", i,
                    i == damaged ? "Bad CRC" : "Tested ");
    } else {
      std::snprintf(row, sizeof row, "Checking FILE%04d.TXT, %s\r\n", i,
                    i == damaged ? "CRC error" : "OK!");
    }
    out += row;
  }
  return out;
}

TEST(TestCommand, TheVerdictIsOnEveryRowShownOrNotAndTheSameAtEveryT) {
  // Two T commands for one archive: the first answered at its page prompts
  // with `first`, the second with `second`. Whatever is shown, both tell
  // the verdict on every row, and the log has it once.
  struct Case {
    const char* archive;
    int members;
    int damaged;  // 0: none
    std::string first, second;
    bool failed;
  } cases[] = {
      {"DEMO.ZIP", 25, 23, "n\r", "y\r", true},   // damaged on the page not shown
      {"DEMO.ZIP", 25, 23, "y\r", "n\r", true},   // the same, shown first
      {"DEMO.ZIP", 65, 61, "yn\r", "n\r", true},  // N at the second prompt
      {"DEMO.ZIP", 25, 3, "n\r", "n\r", true},    // damaged on the first page
      {"DEMO.ZIP", 25, 0, "n\r", "y\r", false},   {"DEMO.PAK", 25, 23, "n\r", "y\r", true},
      {"OLD.ARC", 25, 0, "n\r", "n\r", false},    {"GAMES.ICE", 25, 23, "n\r", "y\r", true},
      {"GAMES.ICE", 41, 41, "n\r", "yy\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " " + std::to_string(c.damaged) + " " + c.first);
    TestRig rig(family_output(c.archive, c.members, c.damaged), c.archive);
    const std::string summary = c.failed ? std::string(c.archive) + " has error.  JANE was notified"
                                         : std::string(c.archive) + " is error free";
    std::size_t from = 0;
    for (const std::string& keys : {c.first, c.second}) {
      rig.t(keys);
      const std::string shown = rig.sent().substr(from);
      from = rig.sent().size();
      EXPECT_EQ(count_of(shown, summary + "\r\n"), 1u) << shown;
      // What was shown: "N" at the first prompt stops after 20 rows.
      EXPECT_EQ(count_of(shown, kPass) + count_of(shown, kError),
                keys == "n\r"    ? 20u
                : keys == "yn\r" ? 40u
                                 : static_cast<std::size_t>(c.members));
    }
    EXPECT_EQ(rig.runner.commands.size(), 1u);
    EXPECT_EQ(rig.log(),
              "      Test " + std::string(c.archive) + " integrity\r\n      " + summary + "\r\n");
    EXPECT_EQ(rig.call->test_failed, c.failed);
  }
}

// The heading, 20 rows, a blank line and the prompt fill 24 rows: a
// smaller window told loses the blank line first, then rows.
TEST(TestCommand, PagesFitAWindowOfFewerRows) {
  struct Case {
    int window_rows;
    std::size_t rows;  // a page
    bool blank;        // before the page prompt
  } cases[] = {{0, 20, true}, {24, 20, true}, {23, 20, false}, {12, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window_rows);
    TestRig rig(zip_output(30, 30));
    rig.ft.memory_line.set_window({80, c.window_rows});
    rig.t("n\r");
    ASSERT_EQ(count_of(rig.sent(), kMore), 1u);
    const std::string page = rig.sent().substr(0, rig.sent().find(kMore));
    EXPECT_EQ(count_of(page, "Testing: FILE"), c.rows);
    EXPECT_TRUE(page.ends_with(kPass + (c.blank ? "\r\n" : ""))) << page;
  }
}

TEST(TestCommand, ALongOutputShowsEveryRowInTurnAndTheSummaryOfThemAll) {
  // Thousands of rows, read from QX!-III a piece at a time: each row once,
  // in order, 20 a page, the damaged last one counted in the summary.
  auto ice_output = [](int members) {
    std::string out =
        "ICE  LZH archive utility  version 1.14 for this host\r\n"
        "Lists, tests and extracts LZH archives (-lh0- to -lh7-).\r\n";
    for (int i = 1; i <= members; ++i) {
      char row[64];
      std::snprintf(row, sizeof row, "FILE%04d.TXT %s\r\n", i,
                    i == members ? "Bad CRC" : "Tested ");
      out += row;
    }
    return out;
  };
  struct Case {
    const char* archive;
    int members;
    std::string output;
    const char* row_start;
    const char* summary;
  } cases[] = {
      {"DEMO.ZIP", 5000, zip_output(5000, 5000), "Testing: FILE", "DEMO.ZIP has error."},
      {"GAMES.ICE", 3001, ice_output(3001), "Testing   FILE", "GAMES.ICE has error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    TestRig rig(c.output, c.archive);
    const int members = c.members;
    const std::size_t pages = static_cast<std::size_t>((members + 19) / 20);
    rig.t(std::string(pages - 1, 'y') + "\r");
    const std::string& sent = rig.sent();
    int number = 0;
    for (std::size_t at = sent.find(c.row_start); at != std::string::npos;
         at = sent.find(c.row_start, at + 1)) {
      const int shown = std::atoi(sent.c_str() + at + std::strlen(c.row_start));
      ASSERT_EQ(shown, ++number) << "a row out of turn";
    }
    EXPECT_EQ(number, members);
    EXPECT_EQ(count_of(sent, kMore), pages - 1);
    EXPECT_EQ(count_of(sent, kHeading), pages);
    EXPECT_EQ(count_of(sent, kError), 1u);
    EXPECT_NE(sent.find(kError + "\r\n" + c.summary), std::string::npos);
    EXPECT_NE(rig.log().find(c.summary), std::string::npos);
  }
}

TEST(TestCommand, PakAndIceTables) {
  struct Case {
    const char* archive;
    std::string output;
    const char* command;
    std::vector<std::string> rows;  // text and condition as sent
    const char* summary;
  } cases[] = {
      {"DEMO.PAK",
       "PAK  ARC/PAK archive utility  version 2.51 for this host\r\n"
       "Checking README.TXT  , OK!\r\n"
       "Checking NUMBERS.DAT , CRC error\r\n",
       "pak t C:\\FILES\\DEMO.PAK >QX!-III",
       {"Checking README.TXT     " + kPass, "Checking NUMBERS.DAT    " + kError},
       "DEMO.PAK has error.  JANE was notified"},
      {"OLD.ARC",
       "PAK  ARC/PAK archive utility  version 2.51 for this host\r\n"
       "Checking README.TXT  , OK!\r\n",
       "pak t C:\\FILES\\OLD.ARC >QX!-III",
       {"Checking README.TXT     " + kPass},
       "OLD.ARC is error free"},
      {"GAMES.ICE",
       "ICE  LZH archive utility  version 1.14 for this host\r\n"
       "Lists, tests and extracts LZH archives (-lh0- to -lh7-).\r\n"
       "GPL-2        Tested \r\n",
       "ICE T C:\\FILES\\GAMES.ICE >QX!-III",
       {"Testing   GPL-2          " + kPass},
       "GAMES.ICE is error free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    TestRig rig(c.output, c.archive);
    rig.t();
    ASSERT_EQ(rig.runner.commands.size(), 1u);
    EXPECT_EQ(rig.runner.commands[0].text(), c.command);
    std::string table = kHeading + kRule;
    for (const std::string& row : c.rows) table += row;
    EXPECT_NE(rig.sent().find(table + "\r\n" + c.summary + "\r\n"), std::string::npos)
        << rig.sent();
  }
}

TEST(TestCommand, WithPersonalArchivesOffEveryIceRowIsShown) {
  // Stopping after the first row would call this archive error free.
  TestRig rig(
      "ICE  LZH archive utility  version 1.14 for this host\r\n"
      "Lists, tests and extracts LZH archives (-lh0- to -lh7-).\r\n"
      "GPL-2        Tested \r\n"
      "README.TXT   Tested \r\n"
      "GAME.EXE     Bad CRC\r\n",
      "GAMES.ICE");
  rig.ft.call.personal_on = false;
  rig.ft.call.myfile_path = "";
  rig.t();
  EXPECT_EQ(count_of(rig.sent(), "Testing   "), 3u);
  EXPECT_NE(rig.sent().find("Testing   GAME.EXE       " + kError), std::string::npos);
  EXPECT_NE(rig.sent().find("\r\nGAMES.ICE has error.  JANE was notified\r\n"), std::string::npos);
  EXPECT_EQ(rig.log(),
            "      Test GAMES.ICE integrity\r\n"
            "      GAMES.ICE has error.  JANE was notified\r\n");
}

TEST(TestCommand, AnOutputThatTellsNothingIsSaidAndTriedAgain) {
  // The archiver leaves nothing (it could not be started); an output of an
  // earlier archive is not taken for this one's.
  TestRig rig("");
  rig.write_work_file("QX!-III", zip_output(2));
  rig.t();
  EXPECT_NE(rig.sent().find(" DEMO.ZIP could not be tested\r\n"), std::string::npos);
  EXPECT_EQ(rig.sent().find("Testing: FILE"), std::string::npos);
  EXPECT_EQ(rig.sent().find("error free"), std::string::npos);
  EXPECT_EQ(count_of(rig.sent(), kPressReturn), 1u);
  EXPECT_FALSE(rig.call->test_done);
  EXPECT_EQ(rig.log(), "      Test DEMO.ZIP integrity\r\n      DEMO.ZIP could not be tested\r\n");
  // Cut short before the rows: the same. The next T runs the archiver again.
  rig.output = "PKUNZIP  ZIP extract utility  version 1.10 for this host\r\n";
  rig.t();
  EXPECT_EQ(rig.runner.commands.size(), 2u);
  EXPECT_EQ(count_of(rig.sent(), " DEMO.ZIP could not be tested\r\n"), 2u);
  // Once it gives its rows, the test is done.
  rig.output = zip_output(2);
  rig.t();
  EXPECT_TRUE(rig.call->test_done);
  EXPECT_NE(rig.log().find("      DEMO.ZIP is error free\r\n"), std::string::npos);
}

TEST(TestCommand, AnOutputCutOffByAFullWorkFolderIsNoTestAndTheLogSaysWhy) {
  // The archiver's output stops inside a row, and the work folder takes no
  // probe file either (a directory stands in its way, as a full disk would).
  const std::string whole = zip_output(100);
  TestRig rig(whole.substr(0, whole.size() / 2 + 5));
  rig.tmp.mkdir("WORK/QX!-DSK");
  rig.t();
  EXPECT_NE(rig.sent().find(" DEMO.ZIP could not be tested\r\n"), std::string::npos);
  EXPECT_EQ(rig.sent().find("Testing: FILE"), std::string::npos);  // no half table
  EXPECT_EQ(rig.sent().find("error free"), std::string::npos);
  EXPECT_FALSE(rig.call->test_done);
  EXPECT_EQ(rig.log(),
            "      Test DEMO.ZIP integrity\r\n      DEMO.ZIP could not be tested: the work "
            "folder C:\\WORK cannot be written (Path/File access error: QX!-DSK)\r\n");
  // Once the folder takes files again, the next T tests.
  rig.output = zip_output(3);
  std::filesystem::remove(rig.tmp / "WORK/QX!-DSK");
  rig.t();
  EXPECT_TRUE(rig.call->test_done);
  EXPECT_NE(rig.log().find("      DEMO.ZIP is error free\r\n"), std::string::npos);
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-DSK"));
}

}  // namespace
}  // namespace door
