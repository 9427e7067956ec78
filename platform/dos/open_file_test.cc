/*
 * Exercises OpenFile on real files in a temporary folder mapped as C:. Contents are set up and
 * checked through the folder itself, so what OpenFile reports is compared with what is on the
 * disk. The tests cover the reading position against offset access, which paths are refused, the
 * lock between two handles, and whether the name still leads to the open file.
 */
#include "platform/dos/open_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

using std::chrono::milliseconds;

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_.set('C', tmp_.path());
    dos_.emplace(drives_, 'C');
  }
  // Gives the DosError number of a failed open, or 0 when it succeeds; the file is closed again at
  // once.
  int error_of(std::string_view path, OpenFile::Mode mode) {
    try {
      OpenFile f(*dos_, path, mode);
    } catch (const DosError& e) {
      return e.number();
    }
    return 0;
  }
  testing::TempDir tmp_;
  DriveMap drives_;
  std::optional<Dos> dos_;
};

TEST_F(OpenFileTest, ReadsPieceByPieceAndAtOffsetsAndWritesInPlace) {
  tmp_.write("Data/File.Bin", "0123456789");
  OpenFile f(*dos_, "C:\\DATA\\FILE.BIN", OpenFile::Mode::update);
  EXPECT_EQ(f.length(), 10u);
  char buf[4];
  EXPECT_EQ(f.read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // The file has 10 bytes, so only two remain at offset 8. The following read() still yields
  // "4567", as read_at leaves the position at 4.
  EXPECT_EQ(f.read_at(8, buf, 4), 2u);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(f.read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "4567");
  // Overwrites "89" and adds two bytes, so the length becomes 12; the reading position, now 8,
  // stays and the next read() returns "abcd".
  f.write_at(8, "abcd");
  f.sync();
  EXPECT_EQ(f.length(), 12u);
  EXPECT_EQ(tmp_.read("Data/File.Bin"), "01234567abcd");
  EXPECT_EQ(f.read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(f.read(buf, 4), 0u);
}

TEST_F(OpenFileTest, OnlyExistingRegularFilesOpenAndNoneIsCreated) {
  tmp_.mkdir("DIR");
  ASSERT_EQ(::mkfifo((tmp_ / "PIPE").c_str(), 0600), 0);
  for (OpenFile::Mode mode : {OpenFile::Mode::read_shared, OpenFile::Mode::update}) {
    EXPECT_EQ(error_of("C:\\MISSING.DAT", mode), kFileNotFound);
    EXPECT_EQ(error_of("C:\\NODIR\\MISSING.DAT", mode), kPathNotFound);
    EXPECT_EQ(error_of("C:\\DIR", mode), kPathFileAccessError);
    EXPECT_EQ(error_of("C:\\PIPE", mode), kPathFileAccessError) << "a pipe nobody writes";
  }
  EXPECT_FALSE(tmp_.has("MISSING.DAT"));
}

// Both handles are in one process, yet they conflict because the lock belongs to the open file
// description; classic record locks belong to the process and would not.
TEST_F(OpenFileTest, TheWholeFileLockKeepsASecondHolderOutUntilItGoes) {
  tmp_.write("F.DAT", "x");
  OpenFile first(*dos_, "C:\\F.DAT", OpenFile::Mode::update);
  OpenFile second(*dos_, "C:\\F.DAT", OpenFile::Mode::update);
  ASSERT_TRUE(first.lock(milliseconds(1000)));
  EXPECT_TRUE(first.locked());
  EXPECT_FALSE(second.lock(milliseconds(20)));
  first.unlock();
  ASSERT_TRUE(second.lock(milliseconds(1000)));
  // With no patience the lock is tried once and given up without a nap.
  EXPECT_FALSE(first.lock(milliseconds(0)));
  second.close();  // closing lets go too
  EXPECT_TRUE(first.lock(milliseconds(1000)));
}

TEST_F(OpenFileTest, ItIsCutBackAndTellsWhenANewFileTookItsName) {
  tmp_.write("F.DAT", "0123456789");
  OpenFile f(*dos_, "C:\\F.DAT", OpenFile::Mode::update);
  f.truncate(4);
  EXPECT_EQ(f.length(), 4u);
  EXPECT_EQ(tmp_.read("F.DAT"), "0123");
  EXPECT_TRUE(f.still_named());
  dos_->write_file("C:\\F.DAT", "new");  // a new file renamed over it
  EXPECT_FALSE(f.still_named());
  OpenFile again(*dos_, "C:\\F.DAT", OpenFile::Mode::update);
  EXPECT_TRUE(again.still_named());
  // With the name gone there is nothing to compare the open file with, so the answer is false.
  std::remove((tmp_ / "F.DAT").c_str());
  EXPECT_FALSE(again.still_named());
}

}  // namespace
}  // namespace dos
