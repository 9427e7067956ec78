/*
 * Checks how batch lines are split into words and how whole batches run. The BatchLineTest cases
 * pass single lines to parse_batch_line, first a fixed table and then random text. The BatchTest
 * cases build a Dos over a temporary directory and hand it to a BatchInterpreter with a
 * FakeRunner. They then compare the commands the runner recorded, the text in the two streams, the
 * return code and the current directory.
 */
#include "platform/dos/batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <sstream>

#include "platform/dos/fake_runner.h"
#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

using Words = std::vector<std::string>;

// params[0] is the batch's own name, so %1 is params[1]. The values hold > and | to show that
// these redirect or fail when the line itself has them, not when a value brings them in: "PROG %1
// >OUT.TXT" keeps "A&B>C;D.TXT" as one word and takes OUT.TXT as the output file.
TEST(BatchLineTest, SubstitutedValuesStayOneArgument) {
  const Words params{"VIEWCOMP.BAT", "A&B>C;D.TXT", "two words | more"};
  struct Case {
    const char* line;
    bool quiet;
    Words words;
    const char* output;
    bool error;
  } cases[] = {
      {"@ECHO OFF", true, {"ECHO", "OFF"}, "", false},
      {"ARKSCOPE %1", false, {"ARKSCOPE", "A&B>C;D.TXT"}, "", false},
      {"  ARKSCOPE\t%2  ", false, {"ARKSCOPE", "two words | more"}, "", false},
      {"PROG %1%2", false, {"PROG", "A&B>C;D.TXTtwo words | more"}, "", false},
      {"PROG x%1y", false, {"PROG", "xA&B>C;D.TXTy"}, "", false},
      {"PROG %3 %9 end", false, {"PROG", "end"}, "", false},  // missing ones vanish
      {"PROG 100%% %0", false, {"PROG", "100%", "VIEWCOMP.BAT"}, "", false},
      {"PROG %1 >OUT.TXT", false, {"PROG", "A&B>C;D.TXT"}, "OUT.TXT", false},
      {"PROG a>OUT.TXT b", false, {"PROG", "a", "b"}, "OUT.TXT", false},
      {"PROG a | more", false, {}, "", true},
      {"PROG a >>LOG", false, {}, "", true},
      {"PROG <IN", false, {}, "", true},
      {"PROG >", false, {}, "", true},
      {"rem > | %1 anything", false, {"REM"}, "", false},
      {":LABEL", false, {}, "", false},
      {"   ", false, {}, "", false},
  };
  for (const Case& c : cases) {
    BatchLine b = parse_batch_line(c.line, params);
    EXPECT_EQ(b.quiet, c.quiet) << c.line;
    EXPECT_EQ(b.error.empty(), !c.error) << c.line;
    // For a line that fails, the table has no words or output file to compare.
    if (c.error) continue;
    EXPECT_EQ(b.words, c.words) << c.line;
    EXPECT_EQ(b.output_file, c.output) << c.line;
  }
  EXPECT_EQ(split_words(" a  b\tc "), (Words{"a", "b", "c"}));
}

// Random lines and hostile values: parsing never fails on them, and a value
// written alone as %1 always comes back as exactly one word.
TEST(BatchLineTest, RandomLinesAndValuesKeepTheirShape) {
  // The fixed seed gives the same sequence in each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  const std::string alphabet = "ab %%>|<&;\t\r\"'^()@:.\\/19\x1a\xff";
  // The length runs from 0 to max - 1, so empty values can turn up as well.
  auto random_text = [&](std::size_t max) {
    std::string t(rng() % max, ' ');
    for (char& c : t) c = alphabet[rng() % alphabet.size()];
    return t;
  };
  for (int i = 0; i < 3000; ++i) {
    Words params{"X.BAT", random_text(12), random_text(12)};
    BatchLine any = parse_batch_line(random_text(40), params);
    EXPECT_TRUE(any.error.empty() || any.words.empty());
    BatchLine b = parse_batch_line("PROG %1 >OUT", params);
    ASSERT_TRUE(b.error.empty());
    // An empty value leaves no word behind, not an empty one, so PROG stands alone.
    if (params[1].empty()) {
      EXPECT_EQ(b.words, Words{"PROG"});
    } else {
      EXPECT_EQ(b.words, (Words{"PROG", params[1]}));
    }
    EXPECT_EQ(b.output_file, "OUT");
  }
}

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() {
    tmp_.mkdir("bbs");
    tmp_.mkdir("files");
    drives_.set('C', tmp_.path());
    drives_.set('D', tmp_ / "files");
  }
  std::string cwd() const {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
  }
  testing::TempDir tmp_;
  DriveMap drives_;
  std::ostringstream out_, err_;
};

// The runner notes the process's working directory while the program runs, which shows that the C:
// and CD lines moved the process itself and not just the path that Dos reports. CD\BBS has to find
// the host directory "bbs" in spite of the case.
TEST_F(BatchTest, ViewcompSwitchesToTheBbsDirectoryAndStartsTheDoor) {
  Dos d(drives_, 'D');
  std::string ran_in;
  FakeRunner runner([&](const Command&) {
    ran_in = cwd();
    return 0;
  });
  BatchInterpreter bat(d, runner, out_, err_);
  int rc = bat.run_batch("@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n",
                         {"VIEWCOMP.BAT", "D:\\PKZ110.ZIP"});
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(runner.commands.size(), 1u);
  EXPECT_EQ(runner.commands[0].program, "ARKSCOPE");
  EXPECT_EQ(runner.commands[0].args, Words{"D:\\PKZ110.ZIP"});
  EXPECT_EQ(runner.commands[0].output_file, "");
  EXPECT_EQ(d.current_directory(), "C:\\BBS");
  // getcwd gives a path with links resolved, so the expected path is made canonical too.
  EXPECT_EQ(ran_in, std::filesystem::canonical(tmp_ / "bbs").string());
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(BatchTest, BadCommandsAreReportedAndTheBatchGoesOn) {
  // Dos takes its drive map by value, so Q: must be set before d is built.
  drives_.set('Q', tmp_ / "missing");
  Dos d(drives_);
  FakeRunner runner([](const Command& c) { return c.program == "NOSUCH" ? -1 : 7; });
  BatchInterpreter bat(d, runner, out_, err_);
  int rc = bat.run_batch(
      "NOSUCH a\nCD \\NODIR\nQ:\nREM nothing\n\nPROG x >OUT.TXT\nPROG a|b\nECHO done  now\n",
      {"T.BAT"});
  // The 7 from PROG outlasts the later line with a pipe and the ECHO.
  EXPECT_EQ(rc, 7);
  ASSERT_EQ(runner.commands.size(), 2u);
  EXPECT_EQ(runner.commands[1].program, "PROG");
  EXPECT_EQ(runner.commands[1].output_file, "OUT.TXT");
  EXPECT_EQ(err_.str(),
            "Bad command or file name: NOSUCH\nInvalid directory\n"
            "Invalid drive letter\nInput redirection and pipes are not supported\n");
  // Echo is on: each line is shown after the prompt before it runs.
  EXPECT_EQ(out_.str(),
            "C:\\>NOSUCH a\nC:\\>CD \\NODIR\nC:\\>Q:\nC:\\>REM\nC:\\>PROG x >OUT.TXT\n"
            "C:\\>ECHO done now\ndone now\n");
}

// SECOND.BAT replaces FIRST.BAT for good, so the NEVER after the call is not reached, and EXIT
// stops the second batch before its own NEVER. That leaves PROG as the one recorded command.
TEST_F(BatchTest, AnotherBatchFileTakesOverAndBuiltinsRunFromWords) {
  tmp_.write("bbs/SECOND.BAT", "@ECHO OFF\r\nPROG %1\r\nEXIT\r\nNEVER\r\n");
  Dos d(drives_);
  FakeRunner runner;
  BatchInterpreter bat(d, runner, out_, err_);
  EXPECT_EQ(bat.run_words({"CD\\bbs"}), 0);
  EXPECT_EQ(d.current_directory(), "C:\\BBS");
  EXPECT_EQ(bat.run_batch("@SECOND.BAT hello\r\nNEVER\r\n", {"FIRST.BAT"}), 0);
  ASSERT_EQ(runner.commands.size(), 1u);
  EXPECT_EQ(runner.commands[0].args, Words{"hello"});
  EXPECT_EQ(bat.run_words({"D:"}), 0);
  EXPECT_EQ(d.current_drive(), 'D');
  EXPECT_EQ(bat.run_words({"CD"}), 0);
  EXPECT_EQ(out_.str(), "D:\\\n");
}

}  // namespace
}  // namespace dos
