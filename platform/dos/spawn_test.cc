/*
 * Checks environment building, spawning and status decoding against real sh processes. Each child
 * is waited for before its result is judged, since an output file is complete only once its writer
 * has ended.
 */
#include "platform/dos/spawn.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

TEST(Spawn, EnvironmentWithReplacesByNameAndDropsByPrefix) {
  ::setenv("ARKS_SPAWN_KEEP", "1", 1);
  ::setenv("ARKS_SPAWN_SET", "old", 1);
  ::setenv("DOS_DRIVE_Q", "/nowhere", 1);
  const auto env = environment_with({"ARKS_SPAWN_SET=new", "ARKS_SPAWN_NEW="}, {"DOS_DRIVE_"});
  // Counts exact entries, so a replaced variable that was also left in, or added twice, would
  // fail.
  auto has = [&](const std::string& e) { return std::count(env.begin(), env.end(), e); };
  EXPECT_EQ(has("ARKS_SPAWN_KEEP=1"), 1);
  EXPECT_EQ(has("ARKS_SPAWN_SET=new"), 1);
  EXPECT_EQ(has("ARKS_SPAWN_SET=old"), 0);
  EXPECT_EQ(has("ARKS_SPAWN_NEW="), 1);
  EXPECT_EQ(std::count_if(env.begin(), env.end(),
                          [](const std::string& e) { return e.starts_with("DOS_DRIVE_"); }),
            0);
  ::unsetenv("ARKS_SPAWN_KEEP");
  ::unsetenv("ARKS_SPAWN_SET");
  ::unsetenv("DOS_DRIVE_Q");
}

TEST(Spawn, DirectoryEnvironmentAndRedirectsReachTheChild) {
  testing::TempDir tmp;
  tmp.write("in.txt", "from the file\n");
  SpawnRequest r;
  // One argument that a shell would split, as one argument.
  r.argv = {"sh", "-c", "pwd; echo \"$ARKS_ONLY\"; cat; echo \"$1\"; echo oops >&2", "sh", "a b;c"};
  // The shell needs this PATH to find cat, as nothing of the test's own environment reaches it.
  r.env = std::vector<std::string>{"ARKS_ONLY=only this", "PATH=/usr/bin:/bin"};
  r.dir = tmp.path();
  r.in = Redirect::to_file(tmp / "in.txt");
  r.out = Redirect::to_file(tmp / "out.txt");
  r.err = Redirect::to_file("/dev/null");
  const pid_t pid = spawn(r);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(exit_code(wait_for(pid)), 0);
  std::ifstream in(tmp / "out.txt");
  const std::string out{std::istreambuf_iterator<char>(in), {}};
  // One line per command in the script: the directory, the variable, standard input, then the
  // argument in one piece. The text sent to standard error must not appear.
  EXPECT_EQ(out, tmp.path() + "\nonly this\nfrom the file\na b;c\n");
}

TEST(Spawn, ExitCodesAndAProgramThatIsNotThere) {
  SpawnRequest r;
  r.argv = {"sh", "-c", "exit 7"};
  EXPECT_EQ(exit_code(wait_for(spawn(r))), 7);
  // The shell kills itself, so the status holds a signal and no exit code.
  r.argv = {"sh", "-c", "kill -TERM $$"};
  EXPECT_EQ(exit_code(wait_for(spawn(r))), 128 + 15);
  r.argv = {"/nonexistent/program"};
  // A missing program already fails in spawn, so there is no child to wait for.
  EXPECT_EQ(spawn(r), -1);
  EXPECT_EQ(exit_code(-1), -1);
  SpawnRequest none;
  EXPECT_EQ(spawn(none), -1);
}

}  // namespace
}  // namespace dos
