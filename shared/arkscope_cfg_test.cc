/*
 * Checks the configuration text in both directions, the names built from a node number, the batch
 * file that starts the door, and loading through the DOS layer. The first tests work on strings in
 * memory; the last one maps drive C to a temporary directory and puts real files there.
 */
#include "shared/arkscope_cfg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "shared/viewcomp_bat.h"

namespace shared {
namespace {

TEST(ArkscopeCfg, WritesSixCrLfLinesAndReadsFiveBack) {
  ArkscopeConfig c{"555-1234", "C:\\BBS", "C:\\WORK", myfile_base("C:\\BBS\\MYF", 3), "M"};
  const std::string bytes = encode_arkscope_cfg(c);
  EXPECT_EQ(bytes, "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE03.\r\nM\r\nEXTRA\r\n");
  // The decoder stops after five fields, so the closing EXTRA line does not disturb the round
  // trip.
  auto back = decode_arkscope_cfg(bytes);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.value.bbs_phone, "555-1234");
  EXPECT_EQ(back.value.bbs_dir, "C:\\BBS");
  EXPECT_EQ(back.value.work_path, "C:\\WORK");
  EXPECT_EQ(back.value.myfile_path, "C:\\BBS\\MYF\\MYFILE03.");
  EXPECT_EQ(back.value.myfile_area, "M");
}

TEST(ArkscopeCfg, FieldsEndAtCommasAndSkipLeadingBlanks) {
  // The comma ends the phone number, so four lines carry five values. Blanks before a value are
  // dropped, while the one inside the phone number stays.
  auto r = decode_arkscope_cfg("(555) 123-4567, C:\\BBS\r\n   C:\\WORK\r\nnO\r\nE\r\n");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.bbs_phone, "(555) 123-4567");
  EXPECT_EQ(r.value.bbs_dir, "C:\\BBS");
  EXPECT_EQ(r.value.work_path, "C:\\WORK");
  EXPECT_EQ(r.value.myfile_path, "nO");
  EXPECT_EQ(r.value.myfile_area, "E");
}

TEST(ArkscopeCfg, ShortFileNamesTheFile) {
  // These inputs hold 0, 2 and 4 fields, each short of the five needed.
  for (const char* bytes : {"", "555\r\nC:\\BBS\r\n", "a,b,c,d"}) {
    auto r = decode_arkscope_cfg(bytes);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("ARKSCOPE.CFG"), std::string::npos) << r.error;
  }
}

TEST(ArkscopeCfg, NodeNumberInTheName) {
  EXPECT_EQ(myfile_base("C:\\BBS\\MYF", 0), "C:\\BBS\\MYF\\MYFILE00.");
  EXPECT_EQ(myfile_base("C:\\BBS\\MYF", 12), "C:\\BBS\\MYF\\MYFILE12.");
  EXPECT_EQ(myfile_base("C:\\BBS\\MYF\\", 3), "C:\\BBS\\MYF\\\\MYFILE03.");
  EXPECT_EQ(node_two_digits(123), "12");
}

TEST(ViewcompBat, FourLines) {
  // The drive has a line of its own because CD in DOS does not switch the current drive.
  EXPECT_EQ(encode_viewcomp_bat("C:\\BBS"), "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n");
  EXPECT_EQ(encode_viewcomp_bat("C:\\"), "@ECHO OFF\r\nC:\r\nCD\\\r\nARKSCOPE %1\r\n");
  EXPECT_EQ(viewcomp_bat_path("C:\\"), "C:\\\\VIEWCOMP.BAT");
  EXPECT_EQ(viewcomp_bat_path("C:\\BBS"), "C:\\BBS\\VIEWCOMP.BAT");
}

TEST(ArkscopeCfg, LoadThroughTheDosLayer) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() / ("arkscope_cfg_test_" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart; a tree left behind by an earlier run with the same
  // id is cleared here.
  fs::remove_all(root);
  fs::create_directories(root / "BBS");
  {
    dos::DriveMap drives;
    drives.set('C', root.string());
    dos::Dos dos(drives, 'C');
    // The loader is called without a path below, so its bare file name is looked up in this
    // directory.
    dos.change_directory("C:\\BBS");
    auto missing = load_arkscope_cfg(dos);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.dos_error, dos::kFileNotFound);
    EXPECT_NE(missing.error.find("ARKSCOPE.CFG"), std::string::npos) << missing.error;
    // Written in lower case but loaded in upper case, so the DOS layer has to treat both as one
    // name.
    dos.write_file("C:\\BBS\\arkscope.cfg",
                   encode_arkscope_cfg({"1", "C:\\BBS", "C:\\W", "nO", "A"}));
    auto found = load_arkscope_cfg(dos);
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_EQ(found.value.myfile_path, "nO");
    // A file of any size is read only as far as its start: one endless line
    // is reported as such, never read whole.
    dos.write_file("C:\\BBS\\ARKSCOPE.CFG", std::string(kArkscopeCfgMaxBytes + 10, 'x'));
    // The loader gets exactly kArkscopeCfgMaxBytes bytes, which form a single field. Decoding
    // fails at the second value, and the full size selects the message about the limit.
    auto endless = load_arkscope_cfg(dos);
    EXPECT_FALSE(endless.ok());
    EXPECT_NE(endless.error.find("are not within its first"), std::string::npos) << endless.error;
  }
  // The working directory is set outside the tree first, so that the removal cannot take it away.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(root);
}

}  // namespace
}  // namespace shared
