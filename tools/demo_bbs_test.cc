/*
 * Checks the demo board from the outside: init_demo writes it below a temporary directory that
 * serves as drive C, then the door's own readers and host archive tools read it back. Two smaller
 * tests cover the plan's log-off arithmetic and the error for a missing data directory, and one
 * covers make_directories. The full test needs zip, unzip and lhasa on the host, and lsar too when
 * a pak program is present.
 */
#include "tools/demo_bbs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "door/start/host_files.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/runner.h"
#include "shared/arkscope_cfg.h"
#include "shared/bbs_writer.h"
#include "shared/day_count.h"
#include "shared/filespec_record.h"
#include "shared/viewcomp_bat.h"

namespace bbs {
namespace {

namespace fs = std::filesystem;

class DemoBbs : public ::testing::Test {
 protected:
  // The process id and test name keep tests that run at the same time apart, and the first
  // remove_all clears what an earlier run with the same id left. The drive is mapped before dos_
  // is built on it, and dos_ before runner_.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("demo_bbs_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    drives_.set('C', root_.string());
    dos_.emplace(drives_, 'C');
    runner_.emplace(*dos_);
  }
  // Taken down in reverse, as runner_ was built on dos_. The process moves to the temporary
  // directory before the tree goes, so it cannot be left standing in a directory that no longer
  // exists.
  void TearDown() override {
    runner_.reset();
    dos_.reset();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root_);
  }
  // Runs a host tool on an argument vector; its output goes to a scratch file.
  int run_tool(const std::string& program, std::vector<std::string> args) {
    return runner_->run(dos::Command{program, std::move(args), "C:\\TOOL.OUT"});
  }

  fs::path root_;
  dos::DriveMap drives_;
  std::optional<dos::Dos> dos_;
  std::optional<dos::SpawnRunner> runner_;
};

// Follows the data the way a call does: host files first, then the caller's record, then each
// archive that FILESPEC.DAT names.
TEST_F(DemoBbs, InitWritesACompleteBbsThatTheDoorReadsBack) {
  dos::FakeClock clock(85000, "12-31-1991");  // 23:36:40 on new year's eve
  DemoResult result = init_demo(*dos_, *runner_, clock, {ARKS_TESTDATA_DIR, ARKS_BIN_DIR});
  const Bbs& b = result.bbs;

  for (const char* file : {"CONFIGWC.BBS", "NODEINFO.DAT", "CALLINFO.BBS", "FILESPEC.DAT",
                           "ARKSCOPE.CFG", "VIEWCOMP.BAT", "AREA-A.BBS", "AREA-E.BBS"}) {
    EXPECT_TRUE(dos_->exists(std::string("C:\\BBS\\") + file)) << file;
  }
  EXPECT_EQ(dos_->read_file("C:\\BBS\\VIEWCOMP.BAT"), shared::encode_viewcomp_bat("C:\\BBS"));
  auto cfg = shared::load_arkscope_cfg(*dos_, "C:\\BBS\\ARKSCOPE.CFG");
  ASSERT_TRUE(cfg.ok()) << cfg.error;
  EXPECT_EQ(cfg.value.work_path, "C:\\WORK");
  EXPECT_EQ(cfg.value.myfile_path, "C:\\BBS\\MYF\\MYFILE01.");
  EXPECT_TRUE(dos_->exists("C:\\WORK"));
  EXPECT_TRUE(dos_->exists("C:\\BBS\\MYF"));
  EXPECT_FALSE(dos_->exists("C:\\DEMOSRC")) << "staging is cleaned up";

  const fs::path arks = root_ / "BBS" / "ARKS.EXE";
  ASSERT_TRUE(fs::is_symlink(arks));
  // The link holds an absolute target; a relative one would be resolved from the link's own
  // directory, C:\BBS.
  EXPECT_EQ(fs::read_symlink(arks), fs::absolute(fs::path(ARKS_BIN_DIR) / "arks"));

  // The door's readers see the caller with an hour left, past midnight.
  dos_->change_directory("C:\\BBS");
  door::CallRecord r;
  auto read = door::read_host_files(*dos_, clock, r);
  ASSERT_TRUE(read.ok()) << read.error;
  // The plan stores the log-off as the next day at 2200 seconds (88600 - 86400). The door's reader
  // is expected to count on past midnight and give 88600 again.
  EXPECT_EQ(r.time_end, 85000 + 3600);
  EXPECT_EQ(r.colour_mode, door::on_off(true));
  EXPECT_EQ(r.bbs_name, "THE DEMO BOARD");
  auto level = door::find_level(r);
  ASSERT_TRUE(level.has_value());
  const std::string allowed = r.level_area_sets[*level];
  EXPECT_NE(allowed.find(cfg.value.myfile_area), std::string::npos);
  EXPECT_EQ(allowed.find('D'), std::string::npos) << "the sysop area is closed to the caller";
  EXPECT_GT(r.level_file_limits[*level] - r.files_used, 0);

  // Every record with a file names an archive of the right size in its area;
  // the records show each kind the viewer tells apart.
  const std::string filespec = dos_->read_file("C:\\BBS\\FILESPEC.DAT");
  const std::size_t count = door::filespec_record_count(filespec);
  // One record comes before those of the files, so 11 files give a count of 12. Record numbers run
  // up to and including the count.
  ASSERT_EQ(count, b.files.size() + 1);
  int archives = 0, not_available = 0, password = 0, personal = 0, ice = 0, zip = 0;
  for (std::size_t n = door::filespec::kFirstFileRecord; n <= count; ++n) {
    const door::FilespecRecord f = *door::read_filespec_record(filespec, n);
    // Both bounds are asserted before the letter is used as an index into area_paths.
    ASSERT_GE(f.area, 'A');
    ASSERT_LT(static_cast<std::size_t>(f.area - 'A'), r.area_paths.size());
    // Personal archives have a record but no file until a call makes one, so the checks on the
    // file are skipped.
    if (f.name.starts_with("MYFILE")) {
      ++personal;
      continue;
    }
    const std::string path = r.area_paths[static_cast<std::size_t>(f.area - 'A')] + f.name;
    ASSERT_TRUE(dos_->exists(path)) << path;
    // Holds only because init_demo writes FILESPEC.DAT a second time, after the archives have
    // sizes.
    EXPECT_EQ(static_cast<std::uintmax_t>(f.size), dos_->file_length(path).value()) << path;
    ++archives;
    not_available += f.status == door::filespec::kStatusNotAvailable;
    password +=
        f.status != door::filespec::kStatusFree && f.status != door::filespec::kStatusNotAvailable;
    // The extension picks the tool that tests the archive. They are host programs, so they get the
    // resolved host path and not the DOS one.
    if (f.name.ends_with(".ICE")) {
      ++ice;
      EXPECT_EQ(run_tool("lhasa", {"t", dos_->resolve(path)}), 0) << path;
    } else if (f.name.ends_with(".PAK")) {
      EXPECT_TRUE(result.pak_area);
    } else if (f.name.ends_with(".ZIP")) {
      ++zip;
      EXPECT_EQ(run_tool("unzip", {"-tqq", dos_->resolve(path)}), 0) << path;
    }
  }
  // Lower bounds, not exact counts, so the plan can change a little: without PAK it now has 9
  // archives, 6 of them ZIP and 3 ICE.
  EXPECT_GE(archives, 6);
  EXPECT_GE(zip, 4);
  EXPECT_GE(ice, 2);
  EXPECT_GE(not_available, 1);
  EXPECT_GE(password, 1);
  EXPECT_GE(personal, 1);
  EXPECT_EQ(result.pak_area, fs::exists(fs::path(ARKS_BIN_DIR) / "pak"));
  if (result.pak_area) {
    EXPECT_EQ(run_tool("lsar", {"-t", dos_->resolve("C:\\FILES\\PAK\\DEMO.PAK")}), 0);
  }

  // The made ZIP has a long README and a member in a folder.
  ASSERT_EQ(run_tool("unzip", {"-Z1", dos_->resolve("C:\\FILES\\GENERAL\\DEMO.ZIP")}), 0);
  const std::string names = dos_->read_file("C:\\TOOL.OUT");
  EXPECT_NE(names.find("README.TXT"), std::string::npos);
  EXPECT_NE(names.find("DOCS/MANUAL.TXT"), std::string::npos);
}

// Late: 86000 + 3600 is 89600, so day 1001 at 3200. Noon: 43200.7 is floored to 43200 and gives
// 46800, still day 1000. The two plans also differ in with_pak, which must add exactly one area,
// at the end.
TEST_F(DemoBbs, PlanGivesAnHourOnTomorrowsDateAfterMidnight) {
  const DemoPlan late = demo_plan(1000, 86000, false);
  EXPECT_EQ(late.bbs.caller.logoff_day, 1001);
  EXPECT_EQ(late.bbs.caller.logoff_time, 86000 + 3600 - 86400);
  const DemoPlan noon = demo_plan(1000, 43200.7, true);
  EXPECT_EQ(noon.bbs.caller.logoff_day, 1000);
  EXPECT_EQ(noon.bbs.caller.logoff_time, 43200 + 3600);
  EXPECT_EQ(noon.bbs.areas.back().path, "C:\\FILES\\PAK\\");
  EXPECT_EQ(late.bbs.areas.size() + 1, noon.bbs.areas.size());
}

// DEMO.ZIP comes first in the plan and is made with zip, so zip must work before the first copy,
// IMPLODE5.ZIP, fails on the missing directory. The empty bin_dir simply means no PAK area.
TEST_F(DemoBbs, MissingArchivesDirectoryIsNamed) {
  dos::FakeClock clock(43200, "03-15-1991");
  try {
    init_demo(*dos_, *runner_, clock, {(root_ / "nowhere").string(), ""});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos) << e.what();
  }
}

// The second call finds everything there already and must not fail; the trailing backslash must
// make no difference.
TEST_F(DemoBbs, MakeDirectoriesMakesEveryParent) {
  make_directories(*dos_, "C:\\A\\B\\C\\");
  make_directories(*dos_, "C:\\A\\B\\C");
  EXPECT_TRUE(fs::is_directory(root_ / "A" / "B" / "C"));
}

}  // namespace
}  // namespace bbs
