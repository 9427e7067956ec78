/*
 * Exercises the DOS file layer against real directories, with drive C mapped to a temporary
 * directory. Files are set up and checked straight on the host, while the operations under test go
 * through DOS paths, so a test sees both the result and the name stored on disk. Creating a Dos
 * object or changing its directory also moves the working directory of the whole test process, so
 * the order of those steps matters within a test.
 */
#include "platform/dos/dos.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

using testing::TempDir;

std::string cwd() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

// getcwd reports a path free of symbolic links, so an expected directory is brought to the same
// form before the two are compared.
std::string real(const std::string& p) { return std::filesystem::canonical(p).string(); }

// The error number a DOS operation fails with, 0 when it does not fail.
template <typename F>
int error_of(F f) {
  try {
    f();
  } catch (const DosError& e) {
    return e.number();
  }
  return 0;
}

class DosTest : public ::testing::Test {
 protected:
  DosTest() {
    drives_.set('C', tmp_.path());
    tmp_.mkdir("bbs/files");
    tmp_.mkdir("work");
  }
  TempDir tmp_;
  DriveMap drives_;
};

TEST_F(DosTest, ResolvesEachComponentCaseInsensitively) {
  tmp_.write("bbs/files/PKZ110.ZIP");
  Dos d(drives_);
  EXPECT_EQ(d.resolve("C:\\Bbs\\FILES\\pkz110.zip"), tmp_ / "bbs/files/PKZ110.ZIP");
  EXPECT_EQ(d.resolve("c:/BBS/files/PKZ110.ZIP"), tmp_ / "bbs/files/PKZ110.ZIP");
  // The first missing component and those after it stay as written.
  EXPECT_EQ(d.resolve("C:\\BBS\\New\\A.TXT"), tmp_ / "bbs/New/A.TXT");
  // ".." stops at the drive root.
  EXPECT_EQ(d.resolve("C:\\..\\..\\BBS\\..\\..\\work"), tmp_ / "work");
  EXPECT_EQ(d.resolve("C:\\"), tmp_.path());
  EXPECT_EQ(d.resolve("C:\\BBS\\MYFILE03."), tmp_ / "bbs/MYFILE03");
  // Blanks at a name's end are no part of it, for names there and new ones
  // (a hand-edited "C:\WORK   " in ARKSCOPE.CFG is the work directory).
  EXPECT_EQ(d.resolve("C:\\BBS  \\FILES \\PKZ110.ZIP  "), tmp_ / "bbs/files/PKZ110.ZIP");
  EXPECT_EQ(d.resolve("C:\\BBS\\NEW   \\MYFILE03. "), tmp_ / "bbs/NEW/MYFILE03");
  d.make_directory("C:\\WORK2  ");
  EXPECT_TRUE(std::filesystem::is_directory(tmp_ / "WORK2"));
  d.change_directory("C:\\WORK   ");
  EXPECT_EQ(d.current_directory(), "C:\\WORK");
  // NEW does not exist, yet ".." takes it back off, and matching against existing entries works
  // again for BBS and Files.
  EXPECT_EQ(d.resolve("C:\\NEW\\..\\BBS\\Files"), tmp_ / "bbs/files");
}

TEST_F(DosTest, ExactNameWinsAndNewNamesAreSeenDespiteTheCache) {
  tmp_.write("work/Mixed.txt", "old");
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  // This first lookup fills the cached listing of work, which is out of date once the files below
  // change.
  EXPECT_EQ(d.resolve("MIXED.TXT"), tmp_ / "work/Mixed.txt");
  // Another program replaces the file under another case, and adds one.
  std::filesystem::remove(tmp_ / "work/Mixed.txt");
  tmp_.write("work/MIXED.TXT", "new");
  tmp_.write("work/readme.doc");
  EXPECT_EQ(d.resolve("mixed.txt"), tmp_ / "work/MIXED.TXT");
  EXPECT_EQ(d.resolve("README.DOC"), tmp_ / "work/readme.doc");
  EXPECT_EQ(d.read_file("Mixed.Txt"), "new");
}

TEST_F(DosTest, CurrentDirectoryFollowsTheProcessWorkingDirectory) {
  tmp_.mkdir("bbs/Node1");
  Dos d(drives_);
  EXPECT_EQ(d.current_directory(), "C:\\");
  EXPECT_EQ(cwd(), real(tmp_.path()));
  d.change_directory("\\bbs\\node1");
  EXPECT_EQ(d.current_directory(), "C:\\BBS\\NODE1");
  EXPECT_EQ(cwd(), real(tmp_ / "bbs/Node1"));
  d.change_directory("..");
  EXPECT_EQ(d.current_directory(), "C:\\BBS");
  d.change_directory("..\\..\\..");
  EXPECT_EQ(d.current_directory(), "C:\\");
  EXPECT_EQ(error_of([&] { d.change_directory("\\NOPE"); }), kPathNotFound);
  EXPECT_EQ(d.current_directory(), "C:\\");

  // Another drive keeps its own current directory; switching moves the process.
  DriveMap two = drives_;
  // D's root lies inside C's, so the same host directory is both C:\WORK and D:\.
  two.set('D', tmp_ / "work");
  tmp_.mkdir("work/sub");
  Dos e(two);
  e.change_directory("D:\\SUB");
  EXPECT_EQ(e.current_drive(), 'C');
  // The process stays in C's directory until D becomes the current drive.
  EXPECT_EQ(cwd(), real(tmp_.path()));
  e.change_drive('d');
  EXPECT_EQ(e.current_directory(), "D:\\SUB");
  EXPECT_EQ(cwd(), real(tmp_ / "work/sub"));
  EXPECT_EQ(e.resolve("X.TXT"), tmp_ / "work/sub/X.TXT");
  EXPECT_EQ(error_of([&] { e.change_drive('1'); }), kDiskNotReady);
}

TEST_F(DosTest, StartsInTheWorkingDirectoryWhenItLiesOnTheDrive) {
  tmp_.mkdir("bbs/Node1");
  // The process must move before the object is made, because the starting directory is read at
  // construction.
  ASSERT_EQ(::chdir((tmp_ / "bbs/Node1").c_str()), 0);
  EXPECT_EQ(Dos(drives_).current_directory(), "C:\\BBS\\NODE1");

  DriveMap two = drives_;
  two.set('D', tmp_ / "bbs");
  Dos at = Dos::at_working_directory(two);
  // Both roots contain the working directory; D's is the longer prefix, so the result is D:\NODE1
  // and not C:\BBS\NODE1.
  EXPECT_EQ(at.current_directory(), "D:\\NODE1");
}

TEST_F(DosTest, FileOperationsFailWithDosErrorNumbers) {
  tmp_.write("work/A.TXT", "abc");
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((tmp_ / "work/FIFO.TXT").c_str(), 0600), 0);
  // An unbounded read through this link would never finish, since /dev/zero has no end.
  ASSERT_EQ(::symlink("/dev/zero", (tmp_ / "work/DEV.TXT").c_str()), 0);
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  EXPECT_EQ(d.read_file("A.TXT", 2), "ab") << "only the start is read";
  // The operations run in order on the one Dos object, from C:\WORK, and A.TXT has to survive them
  // all. Renaming "a.txt" to "A.TXT" names the same file twice and is still refused with 58.
  struct Case {
    const char* what;
    std::function<void()> op;
    int number;
  } cases[] = {
      {"read missing file", [&] { d.read_file("NONE.TXT"); }, kFileNotFound},
      {"read in missing dir", [&] { d.read_file("C:\\NODIR\\A.TXT"); }, kPathNotFound},
      {"read a directory", [&] { d.read_file("C:\\BBS"); }, kPathFileAccessError},
      // Neither waits for a writer nor reads on without end.
      {"read a pipe", [&] { d.read_file("FIFO.TXT"); }, kPathFileAccessError},
      {"read a device", [&] { d.read_file("DEV.TXT"); }, kPathFileAccessError},
      {"remove missing file", [&] { d.remove_file("NONE.TXT"); }, kFileNotFound},
      {"remove in missing dir", [&] { d.remove_file("\\NODIR\\A.TXT"); }, kPathNotFound},
      {"rename missing file", [&] { d.rename_file("NONE.TXT", "B.TXT"); }, kFileNotFound},
      {"rename onto a file", [&] { d.rename_file("a.txt", "A.TXT"); }, kFileAlreadyExists},
      {"rename into missing dir", [&] { d.rename_file("A.TXT", "\\NODIR\\B"); }, kPathNotFound},
      {"write in missing dir", [&] { d.write_file("\\NODIR\\B.TXT", "x"); }, kPathNotFound},
      {"write a wildcard name", [&] { d.write_file("B*.TXT", "x"); }, kBadFileName},
      {"append in missing dir", [&] { d.append_file("\\NODIR\\B.TXT", "x"); }, kPathNotFound},
      {"make existing dir", [&] { d.make_directory("\\BBS"); }, kPathFileAccessError},
      {"make dir without parent", [&] { d.make_directory("\\A\\B"); }, kPathNotFound},
      {"delete in missing dir", [&] { d.delete_matching("\\NODIR\\*.*"); }, kPathNotFound},
      {"NUL in a name", [&] { d.read_file(std::string("A\0B", 3)); }, kBadFileName},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.op), c.number) << c.what;
  EXPECT_EQ(tmp_.read("work/A.TXT"), "abc");

  try {
    d.read_file("C:\\WORK\\NONE.TXT");
  } catch (const DosError& e) {
    EXPECT_NE(std::string(e.what()).find("C:\\WORK\\NONE.TXT"), std::string::npos) << e.what();
  }
}

TEST_F(DosTest, WriteReplacesWholeAndLeavesNoTemporaryFile) {
  Dos d(drives_);
  d.change_directory("\\WORK");
  d.write_file("VIEWCOMP.DAT", "first version\r\n");
  // The other case finds the same file, which is replaced by an empty one under its stored name.
  d.write_file("viewcomp.dat", "");
  EXPECT_EQ(std::filesystem::file_size(tmp_ / "work/VIEWCOMP.DAT"), 0u);
  d.write_file("ARKS.DAT", "line\r\n");
  d.append_file("arks.dat", "more\r\n");
  EXPECT_EQ(d.read_file("Arks.Dat"), "line\r\nmore\r\n");
  EXPECT_EQ(d.file_length("ARKS.DAT"), 12u);
  EXPECT_EQ(d.file_length("NONE"), std::nullopt);
  EXPECT_EQ(d.file_length("\\BBS"), std::nullopt);
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(tmp_ / "work")) {
    names.push_back(e.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ARKS.DAT", "VIEWCOMP.DAT"}));
  // A directory in the way is refused, and left as it was.
  EXPECT_EQ(error_of([&] { d.write_file("C:\\BBS", "x"); }), kPathFileAccessError);
  EXPECT_TRUE(std::filesystem::is_directory(tmp_ / "bbs"));
}

// How many bytes the process has written so far (wchar of /proc/PID/io).
long long bytes_written_by(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);)
    if (line.rfind("wchar:", 0) == 0) return std::stoll(line.substr(6));
  // Also the answer when the file cannot be opened; being below the caller's threshold, it keeps
  // the caller polling.
  return -1;
}

// A writer killed outright half-way through its bytes leaves no file with
// a part of them (a hand-off's secret, say), named or not: the bytes had no
// name yet.
TEST_F(DosTest, AWriterKilledHalfWayLeavesNoFile) {
  // 256 MiB, far above the 16 MiB at which the child is killed, so that the kill is likely to land
  // during the write.
  const std::string bytes(256u << 20, 's');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit once the write is done, so it never returns into the test
  // runner or runs the fixture's destructors.
  if (child == 0) {
    Dos d(drives_);
    d.change_directory("\\WORK");
    d.write_file("ARKS.DAT", bytes, true);
    ::_exit(0);
  }
  // Polls about once a millisecond and gives up waiting after 60000 rounds, roughly a minute.
  for (int i = 0; i < 60000 && bytes_written_by(child) < (16 << 20); ++i) ::usleep(1000);
  ::kill(child, SIGKILL);
  int status = 0;
  // The child must be gone before the directory is read, or it could still change what is found
  // there.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(tmp_ / "work"))
    names.push_back(e.path().filename().string());
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(names, std::vector<std::string>{});
  } else {  // the machine wrote it all before the kill: it is whole
    EXPECT_EQ(names, std::vector<std::string>{"ARKS.DAT"});
    EXPECT_EQ(std::filesystem::file_size(tmp_ / "work/ARKS.DAT"), bytes.size());
  }
}

TEST_F(DosTest, DeleteMatchingRemovesExactlyTheMatchingFiles) {
  // The five names marked true have a name part starting with "QX!" in either case; "QX" is too
  // short, and the others differ within the first three characters. "QX!-III." has an empty
  // extension, which "*" accepts.
  struct Entry {
    const char* name;
    bool deleted;
  } entries[] = {
      {"QX!-VVV", true}, {"QX!-SVVV", true}, {"QX!A.TXT", true},
      {"qx!-rrr", true}, {"QX!-III.", true}, {"QX", false},
      {"AQX!-1", false}, {"QXA-1", false},   {"MYFILE03.ZIP", false},
  };
  for (const Entry& e : entries) tmp_.write(std::string("work/") + e.name);
  tmp_.mkdir("work/QX!DIR");  // directories are never deleted
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  // Listing and deleting have to agree on the count: five files, without the directory QX!DIR
  // although its name matches.
  EXPECT_EQ(d.list_matching("QX!*.*").size(), 5u);
  EXPECT_EQ(d.delete_matching("QX!*.*"), 5);
  for (const Entry& e : entries)
    EXPECT_EQ(tmp_.has(std::string("work/") + e.name), !e.deleted) << e.name;
  EXPECT_TRUE(tmp_.has("work/QX!DIR"));
  EXPECT_EQ(d.delete_matching("QX!*.*"), 0);  // no match is no error
  // A directory part, and a name without wildcards.
  EXPECT_EQ(d.delete_matching("C:\\work\\myfile03.zip"), 1);
  EXPECT_FALSE(tmp_.has("work/MYFILE03.ZIP"));
}

TEST_F(DosTest, RenameAndRemove) {
  tmp_.write("work/readme.doc", "text");
  Dos d(drives_);
  d.change_directory("C:\\WORK");
  // The source is found under its stored name readme.doc, and the target keeps the spelling given
  // here.
  d.rename_file("README.DOC", "QX!-RRR");
  EXPECT_EQ(tmp_.read("work/QX!-RRR"), "text");
  EXPECT_FALSE(d.exists("README.DOC"));
  d.make_directory("SUB");
  d.rename_file("QX!-RRR", "sub\\KEEP.TXT");
  EXPECT_TRUE(d.exists("C:\\WORK\\SUB\\KEEP.TXT"));
  d.remove_file("Sub\\keep.txt");
  EXPECT_FALSE(tmp_.has("work/SUB/KEEP.TXT"));
  // remove_file refuses a directory, even an empty one, with 75 and leaves it to remove_directory.
  EXPECT_EQ(error_of([&] { d.remove_file("SUB"); }), kPathFileAccessError);
}

}  // namespace
}  // namespace dos
