/*
 * Checks how a record gets into FILESPEC.DAT at three levels: finding its place in a byte stream,
 * writing it to a file on a drive C mapped to a temporary directory, and the arks run that takes
 * its values from a hand-off. Files are laid down as bytes from encode_filespec and read back from
 * the disk afterwards, so the records that had to stay as they were are compared too. The arks
 * tests build on the fixture of the file tests and add a fake clock. Record numbers count from 1
 * and record 1 is the host's, so the first file has number 2.
 */
#include "tools/filespec_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/open_file.h"
#include "platform/dos/temp_dir_for_test.h"
#include "shared/day_count.h"
#include "shared/host_records.h"
#include "tools/arks_run.h"
#include "tools/filespec_lock.h"

namespace bbs {
namespace {

namespace fs = door::filespec;
using std::chrono::milliseconds;

// All but name, area and size is fixed. The empty password and the 17 downloads serve the
// replacing test: it expects "Secret" and 0 afterwards, so a value left over from the old record
// would show.
door::FilespecRecord file(const std::string& name, char area, std::int32_t size) {
  door::FilespecRecord r;
  r.name = name;
  r.password = "";
  r.date = 140000;
  r.description1 = "A file of the host's";
  r.uploader = "SOMEONE";
  r.area = area;
  r.downloads = 17;
  r.size = size;
  return r;
}

// Differs from file() in password, status and downloads, so a record written by the code under
// test can be told from one that was there before.
door::FilespecRecord personal(const std::string& name, std::int32_t size) {
  door::FilespecRecord r = file(name, 'E', size);
  r.password = "Secret";
  r.status = fs::kStatusPassword;
  r.downloads = 0;
  return r;
}

// `n` counts from 1: record 3 starts at 2 * kRecordSize. substr throws when the start lies past
// the end and gives a short string for a cut record, so the tests assert the size of a file read
// back before they come here.
std::string record_at(const std::string& bytes, std::size_t n) {
  return bytes.substr((n - 1) * fs::kRecordSize, fs::kRecordSize);
}

struct PlaceCase {
  const char* what;
  std::vector<door::FilespecRecord> files;
  std::size_t cut;  // bytes cut off the end of the file
  std::string name;
  // The record number, then whether that record already has the name: {3, true} is the second
  // file's record, written over.
  Placement expected;
};

TEST(FilespecUpdate, ARecordGoesOverItsNameOrAfterTheLastWholeRecord) {
  // A new name goes after the whole records: with k files that is number k + 2, so no files give 2
  // and two files give 4. Names match without regard to case but only in full, and the first match
  // wins.
  const PlaceCase cases[] = {
      {"no file records", {}, 0, "MYFILE01.ZIP", {2, false}},
      {"other names",
       {file("A.ZIP", 'A', 1), file("B.ZIP", 'B', 2)},
       0,
       "MYFILE01.ZIP",
       {4, false}},
      {"its name",
       {file("A.ZIP", 'A', 1), file("MYFILE01.ZIP", 'E', 2)},
       0,
       "MYFILE01.ZIP",
       {3, true}},
      {"its name in lower case", {file("myfile01.zip", 'E', 2)}, 0, "MYFILE01.ZIP", {2, true}},
      {"the first of two",
       {file("MYFILE01.ZIP", 'E', 1), file("MYFILE01.ZIP", 'E', 2)},
       0,
       "MYFILE01.ZIP",
       {2, true}},
      {"a shorter name is another", {file("MYFILE01.ZI", 'E', 1)}, 0, "MYFILE01.ZIP", {3, false}},
      {"a torn last record",
       {file("A.ZIP", 'A', 1), file("B.ZIP", 'A', 1)},
       100,
       "MYFILE01.ZIP",
       {3, false}},
      {"its own record torn", {file("MYFILE01.ZIP", 'E', 1)}, 1, "MYFILE01.ZIP", {2, false}},
  };
  for (const PlaceCase& c : cases) {
    std::string bytes = encode_filespec(c.files);
    // One byte off the end is enough for the last record not to count. In "its own record torn"
    // the only file is cut that way, so the answer is number 2 with nothing replaced.
    bytes.resize(bytes.size() - c.cut);
    // The same bytes come in pieces of 7 and of 100000, because the place found must not depend on
    // where a read ends within a record or a name.
    for (std::size_t piece : {std::size_t{7}, std::size_t{100000}}) {
      door::MemorySource source(bytes, piece);
      Placement p = place_record(source, c.name);
      EXPECT_EQ(p.number, c.expected.number) << c.what;
      EXPECT_EQ(p.replaces, c.expected.replaces) << c.what;
    }
  }
  // Record 1 is the host's and never taken for a file's record.
  std::string bytes = encode_filespec({});
  // The name goes into the name field of the header record itself. A search starting at record 1
  // would answer 1; the expected 2 is the end of a file of one record.
  shared::put_text(bytes, fs::kName, "MYFILE01.ZIP");
  door::MemorySource source(bytes);
  EXPECT_EQ(place_record(source, "MYFILE01.ZIP").number, 2u);
}

// The tests lay files down and look at them through tmp_, while the code under test reaches the
// same files by DOS paths through dos_.
class FilespecFileTest : public ::testing::Test {
 protected:
  // dos_ is an optional because it is built on drives_, which gets its drive C only here.
  void SetUp() override {
    drives_.set('C', tmp_.path());
    dos_.emplace(drives_, 'C');
  }
  std::string filespec() const { return tmp_.read("FILESPEC.DAT"); }

  // The order of these three matters: members are destroyed in reverse, so dos_ goes before the
  // drive map it was built on, and the directory goes last.
  dos::testing::TempDir tmp_;
  dos::DriveMap drives_;
  std::optional<dos::Dos> dos_;
};

// Header and two files make three records, so the new one becomes number 4. The old bytes, with
// the changed one in record 1, must be an exact prefix of the result.
TEST_F(FilespecFileTest, AddingAppendsOneWholeRecordAndLeavesTheOthersByteForByte) {
  std::string before = encode_filespec({file("A.ZIP", 'A', 10), file("B.ZIP", 'B', 20)});
  before[0] = 'H';  // the host's own bytes in record 1
  tmp_.write("FILESPEC.DAT", before);
  UpdateResult r = put_filespec_record(*dos_, "C:\\FILESPEC.DAT", personal("MYFILE01.ZIP", 99),
                                       milliseconds(1000));
  ASSERT_TRUE(r.written);
  EXPECT_EQ(r.placement.number, 4u);
  EXPECT_FALSE(r.placement.replaces);
  const std::string after = filespec();
  ASSERT_EQ(after.size(), 4 * fs::kRecordSize);
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(record_at(after, 4), encode_filespec_record(personal("MYFILE01.ZIP", 99)));
}

// The name stands in records 3 and 4. Only 3 may change; a second record of the same name is left
// alone, not removed, so the size stays the same.
TEST_F(FilespecFileTest, ReplacingWritesOverTheFirstRecordOfTheNameOnly) {
  std::string before = encode_filespec(
      {file("A.ZIP", 'A', 10), file("MYFILE01.ZIP", 'E', 20), file("MYFILE01.ZIP", 'E', 30)});
  // Bytes of the record that no field describes belong to the host.
  before[2 * fs::kRecordSize + 40] = 'k';
  tmp_.write("FILESPEC.DAT", before);
  UpdateResult r = put_filespec_record(*dos_, "C:\\FILESPEC.DAT", personal("MYFILE01.ZIP", 555),
                                       milliseconds(1000));
  ASSERT_TRUE(r.written);
  EXPECT_EQ(r.placement.number, 3u);
  EXPECT_TRUE(r.placement.replaces);
  const std::string after = filespec();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(record_at(after, 2), record_at(before, 2));
  EXPECT_EQ(record_at(after, 4), record_at(before, 4));
  // Decoded and checked by field, not compared whole: byte 40 has to keep the host's 'k', which a
  // freshly encoded record would not have.
  const door::FilespecRecord got = door::decode_filespec_record(record_at(after, 3));
  EXPECT_EQ(got.size, 555);
  EXPECT_EQ(got.password, "Secret");
  EXPECT_EQ(got.downloads, 0);
  EXPECT_EQ(got.status, fs::kStatusPassword);
  EXPECT_EQ(record_at(after, 3)[40], 'k');
}

TEST_F(FilespecFileTest, AFileWithoutItsHeaderRecordGetsOneAndATornTailIsWrittenOver) {
  tmp_.write("FILESPEC.DAT", "");
  ASSERT_TRUE(put_filespec_record(*dos_, "C:\\FILESPEC.DAT", personal("MYFILE01.ZIP", 1),
                                  milliseconds(1000))
                  .written);
  // An empty file has no record 1, so one of zero bytes goes in first and the new record still
  // lands at number 2.
  EXPECT_EQ(filespec(), std::string(fs::kRecordSize, '\0') +
                            encode_filespec_record(personal("MYFILE01.ZIP", 1)));

  // Two whole records and 50 bytes of a third. The new record starts at 2 * kRecordSize and covers
  // the 50 bytes, so no 'x' is left.
  std::string torn = encode_filespec({file("A.ZIP", 'A', 10)}) + std::string(50, 'x');
  tmp_.write("FILESPEC.DAT", torn);
  UpdateResult r = put_filespec_record(*dos_, "C:\\FILESPEC.DAT", personal("MYFILE02.ZIP", 2),
                                       milliseconds(1000));
  EXPECT_EQ(r.placement.number, 3u);
  EXPECT_EQ(filespec(), torn.substr(0, 2 * fs::kRecordSize) +
                            encode_filespec_record(personal("MYFILE02.ZIP", 2)));
}

TEST_F(FilespecFileTest, AMissingFileIsNotCreatedAndALockedOneIsNotWritten) {
  try {
    // A missing file is an exception, not `written == false`; that result is for a lock that was
    // not got in time.
    put_filespec_record(*dos_, "C:\\FILESPEC.DAT", personal("MYFILE01.ZIP", 1), milliseconds(10));
    FAIL() << "a missing FILESPEC.DAT was written";
  } catch (const dos::DosError& e) {
    EXPECT_EQ(e.number(), dos::kFileNotFound);
  }
  EXPECT_FALSE(tmp_.has("FILESPEC.DAT"));

  const std::string before = encode_filespec({file("A.ZIP", 'A', 10)});
  tmp_.write("FILESPEC.DAT", before);
  // The holder is in the same process and on the same Dos as the writer, so this test needs a lock
  // that counts for each open of the file, not for the whole process.
  dos::OpenFile holder(*dos_, "C:\\FILESPEC.DAT", dos::OpenFile::Mode::update);
  ASSERT_TRUE(holder.lock(milliseconds(1000)));
  UpdateResult r =
      put_filespec_record(*dos_, "C:\\FILESPEC.DAT", personal("MYFILE01.ZIP", 1), milliseconds(50));
  EXPECT_FALSE(r.written);
  EXPECT_EQ(filespec(), before);
  holder.unlock();
  // The holder still has the file open here; giving up the lock alone must let the writer in.
  EXPECT_TRUE(put_filespec_record(*dos_, "C:\\FILESPEC.DAT", personal("MYFILE01.ZIP", 1),
                                  milliseconds(1000))
                  .written);
}

// How many descriptors of this process have the file at `host_path` open.
int times_open(const std::string& host_path) {
  int count = 0;
  std::error_code ec;
  // The links under /proc/self/fd show real paths, so symbolic links in the temporary directory's
  // path are resolved before comparing.
  const std::filesystem::path file = std::filesystem::weakly_canonical(host_path, ec);
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code link_ec;
    // A descriptor closed since it was listed makes read_symlink fail and give an empty path,
    // which does not equal `file` and so is not counted.
    count += std::filesystem::read_symlink(fd.path(), link_ec) == file;
  }
  return count;
}

TEST_F(FilespecFileTest, AWriterWaitingWhileANewFileTookThePlaceWritesIntoTheNewOne) {
  tmp_.write("FILESPEC.DAT", encode_filespec({file("OLD.ZIP", 'A', 10)}));
  const std::string replaced = encode_filespec({file("NEW.ZIP", 'A', 20)});
  std::optional<dos::OpenFile> holder =
      lock_filespec(*dos_, "C:\\FILESPEC.DAT", milliseconds(1000));
  ASSERT_TRUE(holder.has_value());
  UpdateResult r;
  std::thread node([&] {
    // The thread uses a Dos of its own, as another node would. `r` belongs to the thread until
    // join() and is read only after it.
    dos::Dos own(drives_, 'C');
    r = put_filespec_record(own, "C:\\FILESPEC.DAT", personal("MYFILE01.ZIP", 5),
                            milliseconds(20000));
  });
  // The whole file replaced under the lock, as bbshost board does, once
  // the node has the old one open and waits for its lock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Two opens are the holder's and the node's. Replacing the file before the node has opened it
  // would let the test pass without the node ever meeting the old file.
  while (times_open(tmp_ / "FILESPEC.DAT") < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(1));
  EXPECT_EQ(times_open(tmp_ / "FILESPEC.DAT"), 2);
  dos_->write_file("C:\\FILESPEC.DAT", replaced);
  // The node can now get its lock, but on a file that no longer has the name. It must notice and
  // open the new one; a record put into the old file would be lost.
  holder.reset();
  node.join();
  ASSERT_TRUE(r.written);
  EXPECT_EQ(filespec(), replaced + encode_filespec_record(personal("MYFILE01.ZIP", 5)));
}

TEST_F(FilespecFileTest, TheWholeFileIsReplacedUnderTheLockOrNotAtAll) {
  // Appends to what it is given, so the contents show both that the old bytes were passed in and
  // how often a result was stored: "more", then "moremore".
  auto add = [](std::string_view old) { return std::string(old) + "more"; };
  // None yet: made.
  ASSERT_TRUE(replace_filespec(*dos_, "C:\\FILESPEC.DAT", add, milliseconds(1000)));
  EXPECT_EQ(filespec(), "more");
  ASSERT_TRUE(replace_filespec(*dos_, "C:\\FILESPEC.DAT", add, milliseconds(1000)));
  EXPECT_EQ(filespec(), "moremore");
  // A make that fails leaves the file as it was; none, when there was none.
  auto fails = [](std::string_view) -> std::string { throw dos::DosError(dos::kDiskFull, "full"); };
  EXPECT_THROW(replace_filespec(*dos_, "C:\\NEW.DAT", fails, milliseconds(1000)), dos::DosError);
  EXPECT_FALSE(tmp_.has("NEW.DAT"));
  EXPECT_THROW(replace_filespec(*dos_, "C:\\FILESPEC.DAT", fails, milliseconds(1000)),
               dos::DosError);
  EXPECT_EQ(filespec(), "moremore");
  // Held by another program past the patience: untouched.
  dos::OpenFile holder(*dos_, "C:\\FILESPEC.DAT", dos::OpenFile::Mode::update);
  ASSERT_TRUE(holder.lock(milliseconds(1000)));
  // A lock not got within 30 ms is told by false, whereas an error in the make function reaches
  // the caller as its DosError.
  EXPECT_FALSE(replace_filespec(*dos_, "C:\\FILESPEC.DAT", add, milliseconds(30)));
  EXPECT_EQ(filespec(), "moremore");
}

// run_arks in process: what it writes, and what it refuses to touch.
class ArksRunTest : public FilespecFileTest {
 protected:
  // `errors` is overwritten by each run, so a second run in the same test is not judged by the
  // messages of the first.
  int run(std::string& errors, milliseconds patience = milliseconds(1000)) {
    std::ostringstream out;
    const int status = run_arks(*dos_, clock_, "C:\\BBS\\ARKS.DAT", out, patience);
    errors = out.str();
    return status;
  }
  void write_handoff(const std::string& area = "E") {
    tmp_.write("BBS/ARKS.DAT", "JOHN SYSOP\r\n" + std::string(kPassword) +
                                   "\r\nC:\\BBS\\FILESPEC.DAT\r\nC:\\BBS\\MYF\\MYFILE01.ZIP\r\n" +
                                   area + "\r\n \r\n");
  }
  // An unusual text, because the tests search the messages for it to show that the password is not
  // printed.
  static constexpr const char* kPassword = "tOp$ecret";
  dos::FakeClock clock_{3600, "12-25-2026"};
};

TEST_F(ArksRunTest, TheArchiveIsOfferedWithItsSizeTodayAndThePassword) {
  tmp_.write("BBS/FILESPEC.DAT", encode_filespec({file("A.ZIP", 'A', 10)}));
  tmp_.write("BBS/MYF/MYFILE01.ZIP", std::string(1234, 'z'));
  write_handoff();
  std::string errors;
  ASSERT_EQ(run(errors), kArksDone) << errors;
  EXPECT_EQ(errors, "");
  const std::string after = tmp_.read("BBS/FILESPEC.DAT");
  ASSERT_EQ(after.size(), 3 * fs::kRecordSize);
  const door::FilespecRecord r = door::decode_filespec_record(record_at(after, 3));
  EXPECT_EQ(r.name, "MYFILE01.ZIP");
  EXPECT_EQ(r.password, kPassword);
  EXPECT_EQ(r.status, fs::kStatusPassword);
  EXPECT_EQ(r.area, 'E');
  // The hand-off carries no size; this one has to come from the archive on the disk, 1234 bytes
  // here and 99 in the second run.
  EXPECT_EQ(r.size, 1234);
  EXPECT_EQ(shared::day_to_date(r.date), "12-25-2026");
  EXPECT_EQ(r.uploader, "JOHN SYSOP");
  EXPECT_FALSE(tmp_.has("BBS/ARKS.DAT")) << "the password stays on the disk no longer than read";

  // The next call's archive replaces it: still one record.
  tmp_.write("BBS/MYF/MYFILE01.ZIP", std::string(99, 'z'));
  // The first run deleted the hand-off, so a second run needs a new one.
  write_handoff();
  ASSERT_EQ(run(errors), kArksDone) << errors;
  const std::string again = tmp_.read("BBS/FILESPEC.DAT");
  ASSERT_EQ(again.size(), 3 * fs::kRecordSize);
  EXPECT_EQ(door::decode_filespec_record(record_at(again, 3)).size, 99);
}

TEST_F(ArksRunTest, FailuresAreToldInOneLineAndLeaveFilespecAsItWas) {
  const std::string before = encode_filespec({file("A.ZIP", 'A', 10)});
  struct Case {
    const char* what;
    // Runs after a complete set of files is in place, so each case spoils one thing only.
    std::function<void()> set_up;
    const char* told;
  };
  const Case cases[] = {
      {"no hand-off", [&] { std::remove((tmp_ / "BBS/ARKS.DAT").c_str()); }, "ARKS.DAT"},
      {"a bad area", [&] { write_handoff("5"); }, "line 5"},
      {"no personal archive",
       [&] {
         write_handoff();
         std::remove((tmp_ / "BBS/MYF/MYFILE01.ZIP").c_str());
       },
       "is not there"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, since a case or its run may have removed the archive or the
    // hand-off.
    tmp_.write("BBS/FILESPEC.DAT", before);
    tmp_.write("BBS/MYF/MYFILE01.ZIP", "zip");
    write_handoff();
    c.set_up();
    std::string errors;
    EXPECT_EQ(run(errors), kArksFailed) << c.what;
    EXPECT_NE(errors.find(c.told), std::string::npos) << c.what << ": " << errors;
    EXPECT_NE(errors.find("FILESPEC.DAT not touched"), std::string::npos)
        << c.what << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
    EXPECT_EQ(errors.find(kPassword), std::string::npos) << c.what;
    EXPECT_EQ(tmp_.read("BBS/FILESPEC.DAT"), before) << c.what;
  }
  // A file that is no hand-off is not arks's to delete.
  write_handoff("5");
  std::string bad;
  EXPECT_EQ(run(bad), kArksFailed);
  EXPECT_TRUE(tmp_.has("BBS/ARKS.DAT"));

  // FILESPEC.DAT itself missing, or held by another node past the patience.
  std::remove((tmp_ / "BBS/FILESPEC.DAT").c_str());
  // The last case above removed the archive. It is put back so that the missing FILESPEC.DAT is
  // the only thing wrong.
  tmp_.write("BBS/MYF/MYFILE01.ZIP", "zip");
  write_handoff();
  std::string errors;
  EXPECT_EQ(run(errors), kArksFailed);
  EXPECT_NE(errors.find("File not found"), std::string::npos) << errors;
  // A failed run must not leave a new FILESPEC.DAT behind either.
  EXPECT_FALSE(tmp_.has("BBS/FILESPEC.DAT"));

  tmp_.write("BBS/FILESPEC.DAT", before);
  dos::OpenFile holder(*dos_, "C:\\BBS\\FILESPEC.DAT", dos::OpenFile::Mode::update);
  ASSERT_TRUE(holder.lock(milliseconds(1000)));
  write_handoff();
  EXPECT_EQ(run(errors, milliseconds(30)), kArksFailed);
  EXPECT_NE(errors.find("stayed locked"), std::string::npos) << errors;
  EXPECT_FALSE(tmp_.has("BBS/ARKS.DAT")) << "gone before the wait for FILESPEC.DAT";
  EXPECT_EQ(errors.find(kPassword), std::string::npos);
  EXPECT_EQ(tmp_.read("BBS/FILESPEC.DAT"), before);
}

}  // namespace
}  // namespace bbs
