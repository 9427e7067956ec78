/*
 * Exercises AppendLog on real files in a temporary directory. The first test follows one open log
 * through writing, moving and destruction, then checks the error numbers of two failures. The
 * second forks writers onto one path and parses the file they leave.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

TEST(AppendLogTest, LinesEndInCrLfAndAppend) {
  testing::TempDir tmp;
  tmp.write("ARKSCOPE.LOG", "earlier\r\n");
  {
    AppendLog log(tmp / "ARKSCOPE.LOG");
    ASSERT_TRUE(log.is_open());
    log.line("14:05 start");
    // The move sets the source's descriptor to -1, so the file is closed once, by moved.
    AppendLog moved = std::move(log);
    EXPECT_FALSE(log.is_open());
    // An empty text still writes its CR LF, the bare pair that ends the expected contents.
    moved.line("");
  }
  EXPECT_EQ(tmp.read("ARKSCOPE.LOG"), "earlier\r\n14:05 start\r\n\r\n");

  AppendLog closed;
  try {
    closed.line("x");
    ADD_FAILURE() << "a closed log took a line";
  } catch (const DosError& e) {
    EXPECT_EQ(e.number(), kBadFileNameOrNumber);
  }
  try {
    AppendLog bad(tmp / "nodir/X.LOG");
    ADD_FAILURE() << "opened a log in a missing directory";
  } catch (const DosError& e) {
    EXPECT_EQ(e.number(), kPathNotFound);
  }
}

TEST(AppendLogTest, LinesFromSeveralProcessesNeverInterleave) {
  testing::TempDir tmp;
  const std::string path = tmp / "SHARED.LOG";
  constexpr int kProcs = 6;
  constexpr int kLines = 400;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child opens the path itself, so no file offset is shared; O_APPEND puts each write at
      // the current end.
      AppendLog log(path);
      // Long lines, so that a torn write would show.
      std::string body(300 + p * 50, static_cast<char>('a' + p));
      for (int i = 0; i < kLines; ++i) log.line(std::to_string(p) + ":" + body);
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(k, &status, 0), k);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string all = tmp.read("SHARED.LOG");
  std::map<int, int> count;
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = all.substr(pos, end - pos);
    pos = end + 2;
    int p = line[0] - '0';
    ASSERT_TRUE(p >= 0 && p < kProcs) << line.substr(0, 20);
    // Writer 5's line, for example, must be "5:" and 550 times 'f', 552 bytes.
    ASSERT_EQ(line,
              std::to_string(p) + ":" + std::string(300 + p * 50, static_cast<char>('a' + p)));
    ++count[p];
  }
  // The order among writers is free; a lost line shows only in these totals.
  for (int p = 0; p < kProcs; ++p) EXPECT_EQ(count[p], kLines) << p;
}

}  // namespace
}  // namespace dos
