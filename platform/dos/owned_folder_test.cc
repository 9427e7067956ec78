/*
 * Runs the folder's whole life on the real file system, with a TempDir for each test: making and
 * locking, clearing, removal by call or by destructor, moves, and the sweep of folders left by
 * dead makers. The sweeps use scratch_name, which accepts names beginning with "QX!". The dead
 * maker is a real forked child killed by a signal, because a folder held by the test process
 * itself counts as live.
 */
#include "platform/dos/owned_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

bool scratch_name(std::string_view name) { return name.substr(0, 3) == "QX!"; }

void put_file(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A child process makes the folder, writes a file in it and is then killed
// outright, as a door killed with SIGKILL in the middle of an extraction.
void made_by_a_killed_process(const std::string& folder) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OwnedFolder f;
    if (!f.make(folder)) ::_exit(1);
    put_file(fs::path(folder) / "MEMBER.TXT", "half a member");
    // Sent once the folder, its lock and the member exist, so the parent's kill cannot come before
    // there is something to leave behind.
    if (::write(ready[1], "y", 1) != 1) ::_exit(1);
    // Returning instead would run f's destructor, which removes the folder, and let the child go
    // on with the parent's tests.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  // The parent's write end is closed by now, so a child that failed early gives end of file (0)
  // here instead of a read that blocks.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // Once the child is reaped its descriptors are closed and its lock is free, so a sweep that
  // follows cannot find it still held.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST(OwnedFolderTest, MadeLockedAndRemovedWithEverythingInIt) {
  TempDir dir;
  const std::string path = dir.path() + "/QX!-X000";
  {
    OwnedFolder f;
    ASSERT_TRUE(f.make(path));
    EXPECT_TRUE(fs::is_regular_file(fs::path(path) / kFolderLock));
    put_file(fs::path(path) / "A.TXT", "a");
    OwnedFolder again;
    EXPECT_FALSE(again.make(path));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_FALSE(fs::exists(path));
}

// What a tool left in the folder goes; the folder stays held, so a sweep of
// dead folders still leaves it alone.
TEST(OwnedFolderTest, ClearedItKeepsOnlyItsLockAndStaysHeld) {
  TempDir dir;
  const std::string path = dir.path() + "/QX!-X001";
  OwnedFolder f;
  ASSERT_TRUE(f.make(path));
  put_file(fs::path(path) / "ZIAB1234", "zip's temporary archive");
  fs::create_directory(fs::path(path) / "SUB");
  put_file(fs::path(path) / "SUB" / "B.TXT", "b");
  f.clear();
  EXPECT_EQ(std::distance(fs::directory_iterator(path), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_regular_file(fs::path(path) / kFolderLock));
  // A flock belongs to the open file, not the process, so f's lock also holds against a sweep made
  // in this same process.
  EXPECT_EQ(remove_dead_folders(dir.path(), scratch_name), 0);
  EXPECT_TRUE(fs::exists(path));
}

TEST(OwnedFolderTest, ADeadMakersFolderGoesAndALiveOnesStays) {
  TempDir dir;
  const std::string dead = dir.path() + "/QX!-X000";
  made_by_a_killed_process(dead);
  ASSERT_TRUE(fs::exists(fs::path(dead) / "MEMBER.TXT"));
  OwnedFolder live;
  ASSERT_TRUE(live.make(dir.path() + "/QX!-X001"));
  put_file(fs::path(live.path()) / "B.TXT", "b");

  EXPECT_EQ(remove_dead_folders(dir.path(), scratch_name), 1);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(fs::path(live.path()) / "B.TXT"));
  EXPECT_TRUE(fs::exists(fs::path(live.path()) / kFolderLock));
  // The live folder is still its maker's: it goes when the maker lets it go.
  live.remove();
  EXPECT_FALSE(fs::exists(dir.path() + "/QX!-X001"));
}

TEST(OwnedFolderTest, OnlyUnlockedFoldersOfTheGivenNamesAreTaken) {
  TempDir dir;
  const fs::path root = dir.path();
  fs::create_directory(root / "QX!-NOLOCK");  // no lock file at all: dead
  put_file(root / "QX!-NOLOCK" / "X", "x");
  fs::create_directory(root / "KEEP");  // not a scratch name
  put_file(root / "KEEP" / kFolderLock, "");
  put_file(root / "QX!-FILE", "a plain file");
  fs::create_directory(root / "ELSEWHERE");
  put_file(root / "ELSEWHERE" / "Y", "y");
  fs::create_directory_symlink(root / "ELSEWHERE", root / "QX!-LINK");

  // Three names begin with "QX!", but one is a plain file and one a link, which leaves QX!-NOLOCK
  // as the 1.
  EXPECT_EQ(remove_dead_folders(dir.path(), scratch_name), 1);
  EXPECT_FALSE(fs::exists(root / "QX!-NOLOCK"));
  EXPECT_TRUE(fs::exists(root / "KEEP"));
  EXPECT_TRUE(fs::exists(root / "QX!-FILE"));
  EXPECT_TRUE(fs::is_symlink(root / "QX!-LINK"));
  // Would be gone had the sweep followed the link and emptied its target.
  EXPECT_TRUE(fs::exists(root / "ELSEWHERE" / "Y"));
}

TEST(OwnedFolderTest, UniqueNamesBesideEachOther) {
  TempDir dir;
  OwnedFolder a, b;
  ASSERT_TRUE(a.make_unique(dir.path(), ".arks-new-"));
  ASSERT_TRUE(b.make_unique(dir.path(), ".arks-new-"));
  EXPECT_NE(a.path(), b.path());
  // The prefix has 10 characters and the random part 6.
  EXPECT_EQ(fs::path(a.path()).filename().string().size(), 16u);
  OwnedFolder moved = std::move(a);
  EXPECT_TRUE(moved.made());
  EXPECT_FALSE(a.made());
  const std::string path = moved.path();
  // Assigning over a held folder removes it; the path was copied first because path() returns a
  // reference into the object.
  moved = OwnedFolder();
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace dos
