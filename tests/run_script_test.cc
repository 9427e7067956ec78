// ./run itself, as a newcomer meets it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/process_driver.h"

namespace e2e {
namespace {

// ARKS_DEMO_DIR names a folder that ./run demo replaces: one that holds
// files and was not made by ./run demo is refused and left as it is.
TEST(RunScript, TheDemoRefusesAFolderOfFilesThatIsNoDemoBbs) {
  Scratch scratch;
  const std::string build_dir = bin_dir().substr(0, bin_dir().rfind('/'));
  const std::string folder = scratch.path() + "/my-documents";
  std::filesystem::create_directories(folder + "/letters");
  std::ofstream(folder + "/letters/precious.txt") << "keep me\n";
  Launch l = program({std::string(ARKS_SOURCE_DIR) + "/run", "demo"});
  l.env = {"ARKS_BUILD_DIR=" + build_dir, "ARKS_DEMO_DIR=" + folder};
  Driven run(l);
  EXPECT_EQ(run.wait_exit(30000), 1) << run.output();
  EXPECT_NE(run.output().find(folder + " holds files and is not a demo BBS made by ./run demo"),
            std::string::npos)
      << run.output();
  EXPECT_EQ(read_host_file(folder + "/letters/precious.txt"), "keep me\n");
}

}  // namespace
}  // namespace e2e
