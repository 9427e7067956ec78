/*
 * Runs DosInstallFiles, and the whole installer on top of it, against real files in a temporary
 * directory that stands for drive C:. The fixture changes the process's working directory and puts
 * it back afterwards, so the tests share that state with the rest of the process. Some tests call
 * the file class directly; the others script the sysop's keys and then compare the files left on
 * disk.
 */
#include "installer/install_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "installer/installer.h"
#include "platform/console/line_editor_fake.h"
#include "platform/console/window_video.h"
#include "platform/dos/dos.h"
#include "shared/configwc_layout.h"
#include "shared/record_codec.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

// A drive C: of its own in a temporary directory, with BBS\ in it; the
// process works in C:\BBS while a test runs.
class DriveC : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/arksinst-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root_ = name;
    fs::create_directory(root_ / "BBS");
    // Taken before enter() changes the working directory, so that TearDown() can return to it.
    saved_cwd_ = fs::current_path();
    enter("BBS");
  }
  void TearDown() override {
    // Leaves the temporary tree before deleting it.
    fs::current_path(saved_cwd_);
    fs::remove_all(root_);
  }
  // Works in `sub` (relative to the drive's root, "" for the root).
  void enter(const std::string& sub) {
    // The directory must change first, since the Dos made below starts from the working directory.
    // It replaces the one in dos_, so a test makes a new DosInstallFiles after calling this.
    fs::current_path(root_ / sub);
    dos::DriveMap drives;
    drives.set('C', root_.string());
    dos_.emplace(dos::Dos::at_working_directory(drives));
  }
  void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    // Directory iteration has no fixed order; sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Writes a record of full size in which only the node number is set and all else is zero bytes.
  void put_configwc(const fs::path& dir, int node) {
    std::string record(shared::configwc::kRecordSize, '\0');
    shared::put_int(record, shared::configwc::kNodeNumber, node);
    put(dir / "CONFIGWC.BBS", record);
  }
  // Each "\r" in the keys ends one of the three text answers; the file area is a single letter and
  // needs none.
  InstallerResult run_with_keys(const std::string& keys_typed) {
    console::Screen screen;
    console::WindowKit windows(screen, {}, nullptr);
    console::ScriptedKeys keys(keys_typed);
    console::LineEditor editor(screen, keys);
    DosInstallFiles files(*dos_);
    InstallerParts parts{screen, windows, editor, files, console::kColourTextMode};
    return run_installer(parts);
  }

  fs::path root_;
  fs::path saved_cwd_;
  std::optional<dos::Dos> dos_;
};

TEST_F(DriveC, ReportsTheDirectoryAsDosDoes) {
  DosInstallFiles files(*dos_);
  EXPECT_EQ(files.current_directory(), "C:\\BBS");
  enter("");
  DosInstallFiles at_root(*dos_);
  EXPECT_EQ(at_root.current_directory(), "C:\\");
}

TEST_F(DriveC, ReadsTheStartOfAFileFoundInAnyCase) {
  // The name on disk is lower case and the request is in capitals. The file is longer than the
  // limit, so exactly 11769 of its 20000 bytes must come back.
  put(root_ / "BBS" / "configwc.bbs", std::string(20000, 'x'));
  DosInstallFiles files(*dos_);
  ReadOutcome got = files.read_start("CONFIGWC.BBS", 11769);
  EXPECT_TRUE(got.opened);
  EXPECT_EQ(got.bytes.size(), 11769u);
  EXPECT_FALSE(files.read_start("NOSUCH.BBS", 10).opened);
  fs::create_directory(root_ / "BBS" / "ADIR.BBS");
  EXPECT_FALSE(files.read_start("ADIR.BBS", 10).opened);
}

TEST_F(DriveC, AFailedWriteLeavesNoFileBehind) {
  DosInstallFiles files(*dos_);
  EXPECT_EQ(files.write_whole("ARKSCOPE.CFG", "old\r\n"), "");
  EXPECT_EQ(files.write_whole("ARKSCOPE.CFG", "new\r\n"), "");
  EXPECT_EQ(get(root_ / "BBS" / "ARKSCOPE.CFG"), "new\r\n");

  // A directory in the file's place cannot be replaced.
  fs::create_directory(root_ / "BBS" / "VIEWCOMP.BAT");
  EXPECT_NE(files.write_whole("VIEWCOMP.BAT", "@ECHO OFF\r\n"), "");
  EXPECT_TRUE(fs::is_directory(root_ / "BBS" / "VIEWCOMP.BAT"));

  // The file system refuses the bytes half-way (a file size limit in a child):
  // the old file stays whole and no partial copy is left.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exceeding the size limit raises SIGXFSZ, which would kill the child; ignored, it lets the
    // write fail with an error that write_whole() can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // 100 bytes cannot fit under the 16-byte limit. The child exits with 0 when the error was
    // reported, and by _exit() so that it never runs the parent's test cleanup.
    std::string err = files.write_whole("ARKSCOPE.CFG", std::string(100, 'y'));
    ::_exit(err.empty() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
  EXPECT_EQ(get(root_ / "BBS" / "ARKSCOPE.CFG"), "new\r\n");
  // The complete list of names also shows that no temporary file was left.
  EXPECT_EQ(names(root_ / "BBS"), (std::vector<std::string>{"ARKSCOPE.CFG", "VIEWCOMP.BAT"}));
}

TEST_F(DriveC, InstallsIntoTheRootDirectory) {
  put_configwc(root_, 7);
  enter("");
  // Typed in small letters to show that the answers are stored in capitals. Node 7 becomes the
  // "07" in MYFILE07, and the root keeps its backslash in both files.
  InstallerResult r = run_with_keys("555-1234\rc:\\work\rc:\\myf\rz");
  ASSERT_EQ(r.exit_code, kExitOk) << r.message;
  EXPECT_EQ(get(root_ / "ARKSCOPE.CFG"),
            "555-1234\r\nC:\\\r\nC:\\WORK\r\nC:\\MYF\\MYFILE07.\r\nZ\r\nEXTRA\r\n");
  EXPECT_EQ(get(root_ / "VIEWCOMP.BAT"), "@ECHO OFF\r\nC:\r\nCD\\\r\nARKSCOPE %1\r\n");
}

TEST_F(DriveC, AnUnwritableConfigurationStopsBeforeTheBatchFile) {
  put_configwc(root_ / "BBS", 3);
  // A directory under the configuration's name makes that write fail; the names checked below show
  // that no batch file followed.
  fs::create_directory(root_ / "BBS" / "ARKSCOPE.CFG");
  InstallerResult r = run_with_keys("555-1234\rC:\\WORK\rC:\\BBS\\MYF\rm");
  EXPECT_EQ(r.exit_code, kExitWriteFailed);
  EXPECT_NE(r.message.find("ARKSCOPE.CFG"), std::string::npos) << r.message;
  EXPECT_EQ(names(root_ / "BBS"), (std::vector<std::string>{"ARKSCOPE.CFG", "CONFIGWC.BBS"}));
}

TEST_F(DriveC, AShortConfigwcIsAnErrorAndWritesNothing) {
  // 11000 bytes are less than a record, so the run ends before any of the scripted keys is asked
  // for.
  put(root_ / "BBS" / "CONFIGWC.BBS", std::string(11000, '\0'));
  InstallerResult r = run_with_keys("555-1234\rC:\\WORK\rC:\\BBS\\MYF\rm");
  EXPECT_EQ(r.exit_code, kExitBadConfigwc);
  EXPECT_EQ(names(root_ / "BBS"), (std::vector<std::string>{"CONFIGWC.BBS"}));
}

}  // namespace
}  // namespace installer
