// `bbshost init` as a program: the demo BBS it writes is one that the
// archiver stand-ins, run the DOS way on its drive C, can list.

#include <gtest/gtest.h>

#include "tests/process_driver.h"

namespace {

// Runs a program to its end with drive C mapped to drive_c and returns its exit code. The output
// is handed over whatever that code is, so callers can check error messages too; a null output
// discards it.
int run(const std::vector<std::string>& argv, const std::string& drive_c, std::string* output) {
  e2e::Launch launch;
  launch.argv = argv;
  launch.env = {"DOS_DRIVE_C=" + drive_c, e2e::path_with_bin()};
  e2e::Driven program(launch);
  const int code = program.wait_exit(60000);
  if (output) *output = program.output();
  return code;
}

TEST(BbshostInit, WritesADemoThatTheStandInsList) {
  e2e::Scratch scratch;
  // The test does not create this directory; init has to.
  const std::string dir = scratch.path() + "/demo";
  const std::string bbshost = e2e::bin_dir() + "/bbshost";
  std::string said;
  ASSERT_EQ(run({bbshost, "init", dir}, dir, &said), 0) << said;
  EXPECT_NE(said.find("THE DEMO BOARD"), std::string::npos) << said;
  // A second init over the first replaces what it wrote.
  ASSERT_EQ(run({bbshost, "init", dir}, dir, &said), 0) << said;

  struct Case {
    const char* program;
    const char* command;
    const char* archive;
    const char* member;
  };
  // The C: paths resolve under dir, so the first archive is dir/FILES/GENERAL/DEMO.ZIP. The last
  // column is text that the listing must contain.
  const Case cases[] = {
      {"pkunzip", "-vn", "C:\\FILES\\GENERAL\\DEMO.ZIP", "MANUAL.TXT"},
      {"pkunzip", "-vn", "C:\\FILES\\UTILS\\PRIVATE.ZIP", "PRIVATE.TXT"},
      {"ice", "l", "C:\\FILES\\GAMES\\GAMES.ICE", "18092"},
      {"pak", "v", "C:\\FILES\\PAK\\DEMO.PAK", "PAKNOTE.TXT"},
  };
  for (const Case& c : cases) {
    std::string listing;
    // The exit code is ignored here; the listing alone decides.
    run({e2e::bin_dir() + "/" + c.program, c.command, c.archive}, dir, &listing);
    EXPECT_NE(listing.find(c.member), std::string::npos) << c.archive << "\n" << listing;
  }
  EXPECT_TRUE(e2e::host_file_exists(dir + "/BBS/VIEWCOMP.BAT"));
}

TEST(BbshostInit, UsageAndBadArgumentsExitNonZero) {
  e2e::Scratch scratch;
  const std::string bbshost = e2e::bin_dir() + "/bbshost";
  std::string said;
  EXPECT_EQ(run({bbshost}, scratch.path(), &said), 2);
  EXPECT_NE(said.find("usage"), std::string::npos) << said;
  // Missing arguments exit with 2. A complete command line whose data directory does not exist
  // exits with 1 instead, and its message has to name that directory.
  EXPECT_EQ(run({bbshost, "init"}, scratch.path(), &said), 2);
  EXPECT_EQ(run({bbshost, "init", scratch.path() + "/d", "--data", scratch.path() + "/none"},
                scratch.path(), &said),
            1);
  EXPECT_NE(said.find("none"), std::string::npos) << said;
}

}  // namespace
