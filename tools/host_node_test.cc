// What the host shows of the door's log after a call.

#include "tools/host_node.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/dos/temp_dir_for_test.h"

namespace bbs {
namespace {

TEST(LastLines, TheEndOfALogOfAnySizeOrKind) {
  dos::testing::TempDir tmp;
  {
    std::ofstream log(tmp / "BIG.LOG", std::ios::binary);
    for (int i = 1; i <= 20000; ++i) log << "line " << i << "\r\n";
  }
  EXPECT_EQ(last_lines(tmp / "BIG.LOG", 3),
            (std::vector<std::string>{"line 19998", "line 19999", "line 20000"}));
  EXPECT_TRUE(last_lines(tmp / "NONE.LOG", 3).empty());

  // A log that is a device or a pipe gives nothing, at once: it neither
  // waits for a writer nor reads without end.
  ASSERT_EQ(::symlink("/dev/zero", (tmp / "ZERO.LOG").c_str()), 0);
  ASSERT_EQ(::mkfifo((tmp / "PIPE.LOG").c_str(), 0600), 0);
  EXPECT_TRUE(last_lines(tmp / "ZERO.LOG", 3).empty());
  EXPECT_TRUE(last_lines(tmp / "PIPE.LOG", 3).empty());
}

// The caller's line is handed to the door as the COM port the BBS gives the
// node, and a node without one (0, a local node) cannot take a remote call.
// The environment start_door gives the door (a "dos" that only notes it).
std::string door_env(const dos::testing::TempDir& tmp, DoorStart start) {
  start.drive_c = tmp.path();
  start.bin_dir = tmp / "bin";
  start.bbs_dir = "C:\\BBS";
  start.archive = "C:\\FILES\\DEMO.ZIP";
  start.line_fd = ::dup(2);
  const auto pid = start_door(start);
  ::close(start.line_fd);
  EXPECT_TRUE(pid) << pid.reason();
  if (!pid) return "";
  int status = 0;
  EXPECT_EQ(::waitpid(*pid, &status, 0), *pid);
  return "\n" + tmp.read("env.txt");
}

// The caller's window size goes with the line when the host learned it,
// and not otherwise (nor from the host's own environment).
TEST(StartDoor, TheWindowSizeGoesWithTheLineWhenKnown) {
  dos::testing::TempDir tmp;
  tmp.mkdir("BBS");
  tmp.mkdir("bin");
  tmp.write("bin/dos", "#!/bin/sh\nenv > " + (tmp / "env.txt") + "\n");
  ASSERT_EQ(::chmod((tmp / "bin/dos").c_str(), 0755), 0);
  ::setenv("DOS_COM1_WINDOW", "40x10", 1);
  DoorStart start;
  start.telnet = true;
  std::string env = door_env(tmp, start);
  EXPECT_NE(env.find("\nDOS_COM1=telnet:3\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("_WINDOW="), std::string::npos) << env;
  start.window_cols = 100;
  start.window_rows = 30;
  env = door_env(tmp, start);
  EXPECT_NE(env.find("\nDOS_COM1_WINDOW=100x30\n"), std::string::npos) << env;
  start.window_cols = 0;  // a size with only rows is no size
  env = door_env(tmp, start);
  EXPECT_EQ(env.find("_WINDOW="), std::string::npos) << env;
  ::unsetenv("DOS_COM1_WINDOW");
}

TEST(StartDoor, TheLineIsTheBbsComPort) {
  dos::testing::TempDir tmp;
  tmp.mkdir("BBS");
  tmp.mkdir("bin");
  // A "dos" that only notes the environment it was started with.
  tmp.write("bin/dos", "#!/bin/sh\nenv > " + (tmp / "env.txt") + "\n");
  ASSERT_EQ(::chmod((tmp / "bin/dos").c_str(), 0755), 0);
  DoorStart start;
  start.drive_c = tmp.path();
  start.bin_dir = tmp / "bin";
  start.bbs_dir = "C:\\BBS";
  start.archive = "C:\\FILES\\DEMO.ZIP";
  start.line_fd = ::dup(2);
  start.com_port = 2;
  const auto pid = start_door(start);
  ::close(start.line_fd);
  ASSERT_TRUE(pid) << pid.reason();
  int status = 0;
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
  const std::string env = "\n" + tmp.read("env.txt");
  EXPECT_NE(env.find("\nDOS_COM2=fd:3\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("DOS_COM1="), std::string::npos) << env;

  Bbs bbs;
  for (int port : {1, 4}) {
    bbs.com_port = port;
    EXPECT_TRUE(remote_port_usable(bbs));
  }
  for (int port : {0, 5}) {
    bbs.com_port = port;
    const dos::Outcome usable = remote_port_usable(bbs);
    EXPECT_FALSE(usable);
    EXPECT_NE(usable.reason().find("COM port " + std::to_string(port)), std::string::npos);
  }
}

}  // namespace
}  // namespace bbs
