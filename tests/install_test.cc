// `cmake --install` into a prefix of the sysop's choice, then the DOOR32.SYS
// command line exactly as docs/hosting.md gives it, run from that prefix: a
// whole call with the installed programs only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/process_driver.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The words of the first line of docs/hosting.md that starts with `start`.
std::vector<std::string> documented_command(const std::string& start) {
  std::ifstream in(std::string(ARKS_SOURCE_DIR) + "/docs/hosting.md");
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, start.size(), start) != 0) continue;
    std::istringstream split(line.substr(at));
    for (std::string w; split >> w;) words.push_back(w);
    break;
  }
  return words;
}

TEST(Install, TheHostingPagesDoor32CommandRunsACallFromThePrefix) {
  Scratch scratch;
  const std::string prefix = scratch.path() + "/prefix";
  const std::string build_dir = fs::path(bin_dir()).parent_path().string();
  Driven install(program({"/usr/bin/env", "cmake", "--install", build_dir, "--prefix", prefix}));
  ASSERT_EQ(install.wait_exit(60000), 0) << install.output();
  for (const char* prog :
       {"arkscope", "arksinst", "bbshost", "dos", "pkunzip", "pkzip", "pak", "ice"})
    EXPECT_TRUE(fs::exists(prefix + "/bin/" + prog)) << prog;
  EXPECT_TRUE(fs::exists(prefix + "/share/arkscope/data/IMPLODE5.ZIP"));

  // A board set up with the installed bbshost.
  const std::string board = scratch.path() + "/bbs";
  Driven init(program({prefix + "/bin/bbshost", "init", board}));
  ASSERT_EQ(init.wait_exit(), 0) << init.output();
  const std::string drop = board + "/NODE2/door32.sys";
  fs::create_directories(board + "/NODE2");
  std::ofstream(drop)
      << "2\r\n3\r\n38400\r\nSome BBS 1.0\r\n7\r\nAda Lovelace\r\nada\r\n10\r\n30\r\n1\r\n2\r\n";

  auto words = documented_command("/opt/arkscope/bin/bbshost door32 ");
  ASSERT_EQ(words.size(), 4u) << "docs/hosting.md lost its door32 line";
  words[0] = prefix + "/bin/bbshost";
  ASSERT_EQ(words[2], "/srv/bbs");
  words[2] = board;
  words[3] = drop;
  Launch call = program(words);
  call.socket_line = true;
  Driven caller(call);
  ASSERT_TRUE(caller.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << caller.output();
  EXPECT_NE(caller.output().find("Presented by:  JANE SYSOP"), std::string::npos);
  ASSERT_TRUE(caller.press("Q", " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD"));
  EXPECT_EQ(caller.wait_exit(), 0);
  EXPECT_NE(read_host_file(board + "/NODE2/ARKSCOPE.LOG").find("ADA LOVELACE Executed Arkscope"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
