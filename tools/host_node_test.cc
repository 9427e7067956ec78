// What the host shows of the door's log after a call.

#include "tools/host_node.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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

}  // namespace
}  // namespace bbs
