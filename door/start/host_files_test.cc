/*
 * Checks that the three host files turn into the right call record, first in memory and then on
 * disk. Most cases start from one sample board, encode it into the files' bytes, damage or vary
 * those bytes or the board, and compare the decoded values or the record filled from them. The
 * log-off time and level lookups are also called directly with small tables of cases. The on-disk
 * cases write the same board to a DOS drive in a temporary directory and go through
 * read_host_files, which adds the file errors and the order of reading.
 */
#include "door/start/host_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "shared/bbs_writer.h"
#include "shared/configwc_layout.h"
#include "shared/day_count.h"
#include "shared/host_records.h"

namespace door {
namespace {

namespace cw = shared::configwc;

// 31 + 28 + 14 is the 73 days from January 1 to March 15 in a year that is not a leap year, giving
// 142883. It has to agree with shared::date_to_day, because derive_time_end compares the two.
constexpr std::int32_t kDay15Mar1991 = 142810 + 31 + 28 + 14;

// The board nearly every test starts from. Tests change their own copy, but several expect its
// exact values: node 3, port 2, three areas, and a log-off on 15 March at 50000.
bbs::Bbs sample_bbs() {
  bbs::Bbs b;
  b.sysop_first_name = "JANE";
  b.sysop_last_name = "SYSOP";
  b.bbs_name = "THE TEST BOARD";
  b.bbs_phone = "555-1234";
  b.area_files_dir = "C:\\BBS\\AREAS\\";
  b.filespec_dir = "C:\\BBS\\FS\\";
  b.nodeinfo_dir = "C:\\BBS\\NODES\\";
  b.node_number = 3;
  b.com_port = 2;
  b.areas = {{"General", "C:\\FILES\\GEN\\", {"General files"}},
             {"Games", "C:\\FILES\\GAMES\\", {}},
             {"Personal", "C:\\BBS\\MYF\\", {}}};
  // Level 10 is there twice with different limits and area sets, so a lookup that took the second
  // row instead of the first would show.
  b.levels = {{5, 0, "A"}, {10, 25, "ABC"}, {10, 99, "AB"}};
  b.caller.name = "JOHN DOE";
  b.caller.password = "SECRET";
  b.caller.security_level = 10;
  b.caller.logoff_day = kDay15Mar1991;
  b.caller.logoff_time = 50000;
  b.caller.local_screen = 1;
  b.caller.colour = true;
  b.caller.expert = true;
  b.caller.files_used = 4;
  b.caller.connection = "MNP/2400";
  b.myfile_path = "C:\\BBS\\MYF\\MYFILE03.";
  b.myfile_area = "C";
  return b;
}

// Encodes the board, decodes it and applies the three parts in the order read_host_files uses,
// without touching a disk. The default date is the sample's log-off date, so time_end stays as
// stored unless a test passes an earlier day.
CallRecord decode_all(const bbs::Bbs& b, const std::string& today = "03-15-1991") {
  auto cfg = decode_configwc(bbs::encode_configwc(b));
  // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(cfg.ok()) << cfg.error;
  // The node number comes from the decoded CONFIGWC.BBS, as in the real start-up, so a wrong one
  // there would pick the wrong caller record here.
  auto node = decode_nodeinfo(bbs::encode_nodeinfo(b), cfg.value.node_number);
  EXPECT_TRUE(node.ok()) << node.error;
  auto call = decode_callinfo(bbs::join_crlf(bbs::callinfo_lines(b)));
  EXPECT_TRUE(call.ok()) << call.error;
  CallRecord r;
  apply_configwc(cfg.value, r);
  apply_nodeinfo(node.value, shared::parse_date(today), r);
  apply_callinfo(call.value, r);
  return r;
}

TEST(HostFiles, BuilderOutputReadsBackFieldByField) {
  const bbs::Bbs b = sample_bbs();
  const CallRecord r = decode_all(b);
  EXPECT_EQ(r.sysop_first_name, "JANE");
  EXPECT_EQ(r.sysop_name, "JANE SYSOP");
  EXPECT_EQ(r.bbs_name, "THE TEST BOARD");
  EXPECT_EQ(r.area_files_dir, b.area_files_dir);
  EXPECT_EQ(r.filespec_dir, b.filespec_dir);
  EXPECT_EQ(r.nodeinfo_dir, b.nodeinfo_dir);
  EXPECT_EQ(r.area_count, 3);
  EXPECT_EQ(r.area_names, (std::vector<std::string>{"General", "Games", "Personal"}));
  EXPECT_EQ(r.area_paths,
            (std::vector<std::string>{"C:\\FILES\\GEN\\", "C:\\FILES\\GAMES\\", "C:\\BBS\\MYF\\"}));
  EXPECT_EQ(r.level_count, 3);
  EXPECT_EQ(r.level_numbers, (std::vector<int>{5, 10, 10}));
  EXPECT_EQ(r.level_file_limits, (std::vector<int>{0, 25, 99}));
  EXPECT_EQ(r.level_area_sets, (std::vector<std::string>{"A", "ABC", "AB"}));
  EXPECT_EQ(r.com_port, 2);
  EXPECT_EQ(r.node_number, 3);
  EXPECT_EQ(r.caller_name, "JOHN DOE");
  EXPECT_EQ(r.security_level, 10);
  // The log-off day equals today's, and only a later day adds 86400.
  EXPECT_EQ(r.time_end, 50000);
  EXPECT_EQ(r.local_display, on_off(true));
  EXPECT_EQ(r.caller_password, "SECRET");
  EXPECT_EQ(r.files_used, 4);
  EXPECT_EQ(r.connection, "MNP/2400");
  EXPECT_EQ(r.colour_mode, on_off(true));
  EXPECT_EQ(r.expert_mode, on_off(true));

  // The same board with the switches off, so that the values above cannot pass merely because a
  // switch is stuck on.
  bbs::Bbs plain = b;
  plain.caller.colour = false;
  plain.caller.expert = false;
  plain.caller.local_screen = 0;
  plain.node_number = 0;  // node 0 is record 1
  const CallRecord p = decode_all(plain);
  EXPECT_EQ(p.caller_name, "JOHN DOE");
  EXPECT_EQ(p.colour_mode, on_off(false));
  EXPECT_EQ(p.expert_mode, on_off(false));
  EXPECT_EQ(p.local_display, on_off(false));
}

// The names the door shows and logs come from files any host may write:
// their control bytes (ESC, BEL, CR, DEL) are "_" in the call record; the
// rest stays, the CP437 letters from 128 among them.
TEST(HostFiles, TheNamesShownAndLoggedHaveNoControlBytes) {
  bbs::Bbs b = sample_bbs();
  b.sysop_first_name = "JA\x1b[2JNE";
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x9b
  // and the 5 would be read as one number too large for a char.
  b.sysop_last_name =
      "SY\x9b"
      "5mSOP";
  b.bbs_name = "THE\x1b]0;PWN\x07 BOARD \xb0\xa4";
  b.areas[0].name = "Gen\reral\x7f";
  b.areas[1].name = "Ga\x85mes";
  b.caller.name = "EVIL\r5\rGUY\x1b[2J";
  // Each control byte gives exactly one "_", so the printable rest of an escape sequence, such as
  // "[2J", stays as plain text. Bytes 0x9b, 0x85, 0xb0 and 0xa4 pass unchanged.
  const CallRecord r = decode_all(b);
  EXPECT_EQ(r.sysop_first_name, "JA_[2JNE");
  EXPECT_EQ(r.sysop_name,
            "JA_[2JNE SY\x9b"
            "5mSOP");
  EXPECT_EQ(r.bbs_name, "THE_]0;PWN_ BOARD \xb0\xa4");
  EXPECT_EQ(r.area_names, (std::vector<std::string>{"Gen_eral_", "Ga\x85mes", "Personal"}));
  EXPECT_EQ(r.caller_name, "EVIL_5_GUY_[2J");
}

TEST(HostFiles, TimeEndAddsADayOnlyWhenTheLogOffDateIsLater) {
  struct Case {
    const char* today;
    shared::CalendarDate logoff;
    std::int32_t time;
    double time_end;
  };
  // The dates are compared as day counts, so the turn of a year needs no special case: January 1,
  // 1992 is later than December 31, 1991, and 300 becomes 300 + 86400 = 86700. An earlier log-off
  // date adds nothing and takes nothing away.
  const Case cases[] = {
      {"03-15-1991", {1991, 3, 16}, 300, 86700},    // ends 00:05 tomorrow
      {"03-15-1991", {1991, 3, 15}, 85800, 85800},  // today
      {"03-15-1991", {1991, 3, 14}, 85800, 85800},  // earlier
      {"12-31-1991", {1992, 1, 1}, 300, 86700},     // across a year's end
      {"01-01-1992", {1991, 12, 31}, 300, 300},     // last year's date is earlier
      {"02-28-1992", {1992, 2, 29}, 0, 86400},      // leap day
  };
  for (const Case& c : cases) {
    const auto day = static_cast<std::int32_t>(shared::date_to_day(c.logoff));
    EXPECT_EQ(derive_time_end(day, c.time, *shared::parse_date(c.today)), c.time_end) << c.today;
  }
}

// 2 and 255 are the telling cases: a plain test for non-zero would switch the display on for them.
// The sample is a remote call, so apply_callinfo leaves the value alone.
TEST(HostFiles, NodeinfoLocalScreenOnlyOneCountsAsOn) {
  for (int byte : {0, 1, 2, 255}) {
    bbs::Bbs b = sample_bbs();
    b.caller.local_screen = byte;
    EXPECT_EQ(decode_all(b).local_display, on_off(byte == 1)) << byte;
  }
}

TEST(HostFiles, CallinfoValuesAreComparedExactly) {
  struct Case {
    const char* line2;
    const char* line6;
    const char* line19;
    bool local, colour, expert;
  };
  const Case cases[] = {
      {"5", "COLOR", "EXPERT", true, true, true},
      {"5 ", "color", "expert", false, false, false},  // trailing blank; small letters
      // Fields skip leading blanks, line 2 does not.
      {" 5", "  COLOR", " EXPERT", false, true, true},
      {"3", "COLOR,MORE", "EXPERT ", false, true, false},
      {"", "", "", false, false, false},
  };
  for (const Case& c : cases) {
    bbs::Bbs b = sample_bbs();
    b.caller.local_screen = 0;
    auto lines = bbs::callinfo_lines(b);
    lines[1] = c.line2;
    lines[5] = c.line6;
    lines[18] = c.line19;
    auto call = decode_callinfo(bbs::join_crlf(lines));
    ASSERT_TRUE(call.ok()) << call.error;
    CallRecord r = decode_all(b);
    // Applied a second time, over a record that already holds the sample's remote call. Only a
    // local call writes com_port and local_display, so in the other cases port 2 and the
    // switched-off display must survive.
    apply_callinfo(call.value, r);
    EXPECT_EQ(r.colour_mode, on_off(c.colour)) << c.line6;
    EXPECT_EQ(r.expert_mode, on_off(c.expert)) << c.line19;
    EXPECT_EQ(r.local_display, on_off(c.local)) << c.line2;
    EXPECT_EQ(r.com_port, c.local ? 0 : 2) << c.line2;
  }
}

TEST(HostFiles, CallinfoFieldLinesStopAtACommaWithoutShiftingLines) {
  bbs::Bbs b = sample_bbs();
  auto lines = bbs::callinfo_lines(b);
  // The text after the comma is dropped, not handed on as the next value. If it were, the later
  // lines would move down by one and files_used and connection would be read from the wrong
  // places.
  lines[6] = "  PASS,WORD";
  lines[12] = " 7 ";
  lines[32] = "14400/ARQ,V42BIS";
  lines.resize(33);
  auto call = decode_callinfo(bbs::join_crlf(lines));
  ASSERT_TRUE(call.ok()) << call.error;
  EXPECT_EQ(call.value.password, "PASS");
  EXPECT_EQ(call.value.files_used, 7);
  EXPECT_EQ(call.value.connection, "14400/ARQ");
  EXPECT_TRUE(call.value.colour_on());
}

TEST(HostFiles, LengthBytesLargerThanTheirFieldsStopAtTheFieldEnd) {
  std::string cfg = bbs::encode_configwc(sample_bbs());
  // The first byte of a field is its text length. Where char is signed, 200 is stored as -56, so
  // the decoder has to read it as unsigned before it cuts it to the field's 30 characters.
  cfg[cw::kBbsName.offset] = static_cast<char>(200);
  // Slots count from 1 and the decoded vector from 0, so slot 1 is area_names[0].
  cfg[cw::kAreaNames.slot(1).offset] = static_cast<char>(255);
  auto v = decode_configwc(cfg);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v.value.bbs_name.size(), 30u);
  EXPECT_EQ(v.value.bbs_name.substr(0, 14), "THE TEST BOARD");
  EXPECT_EQ(v.value.area_names[0].size(), 30u);

  std::string node = bbs::encode_nodeinfo(sample_bbs());
  // Node 0 has the first record, so node 3's starts after three whole ones. The claimed length 99
  // is cut to the 37 characters the name field holds.
  node[3 * nodeinfo::kRecordSize + nodeinfo::kCallerName.offset] = static_cast<char>(99);
  auto n = decode_nodeinfo(node, 3);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n.value.caller_name.size(), 37u);
  EXPECT_EQ(n.value.caller_name.substr(0, 8), "JOHN DOE");
}

TEST(HostFiles, CountsAreClampedToTheSlots) {
  struct Case {
    int areas, levels;
    int want_areas, want_levels;
  };
  // One past the slots, the largest 16-bit value, negative counts, and counts that just fit. The
  // sample fills only three slots of each table, yet a count of 26 still gives 26 entries: the
  // count decides, not whether a slot has text.
  const Case cases[] = {{27, 51, 26, 50}, {32767, 32767, 26, 50}, {-1, -5, 0, 0}, {26, 50, 26, 50}};
  for (const Case& c : cases) {
    std::string cfg = bbs::encode_configwc(sample_bbs());
    shared::put_int(cfg, cw::kAreaCount, c.areas);
    shared::put_int(cfg, cw::kLevelCount, c.levels);
    auto v = decode_configwc(cfg);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v.value.area_count, c.want_areas);
    // The tables must be as long as the clamped count, since callers index them by it.
    EXPECT_EQ(v.value.area_names.size(), static_cast<std::size_t>(c.want_areas));
    EXPECT_EQ(v.value.area_paths.size(), static_cast<std::size_t>(c.want_areas));
    EXPECT_EQ(v.value.level_count, c.want_levels);
    EXPECT_EQ(v.value.level_numbers.size(), static_cast<std::size_t>(c.want_levels));
    EXPECT_EQ(v.value.level_area_sets.size(), static_cast<std::size_t>(c.want_levels));
  }
}

// The table is 5, 10, 10: a caller gets the entry of the highest level at
// or below their own, the first of equal ones.
TEST(HostFiles, FindLevelTakesTheHighestLevelAtOrBelowWithinTheCount) {
  CallRecord r = decode_all(sample_bbs());
  struct Row {
    int level, count;
    std::optional<std::size_t> entry;
  } rows[] = {
      {10, 3, 1},             // its own level, the first of the two 10s
      {5, 3, 0},              // its own level
      {99, 3, 1},             // above every level: the highest, 10
      {7, 3, 0},              // between 5 and 10: 5's
      {4, 3, std::nullopt},   // below every level
      {10, 1, 0},             // entries past level_count are never looked at
      {5, 0, std::nullopt},   // no entries
      {-1, 3, std::nullopt},  // below every level
  };
  for (const Row& row : rows) {
    // Only the level and the count change between rows; the three-entry tables stay, so a count of
    // 1 shows that the lookup stops at level_count and not at the end of the vector.
    r.security_level = row.level;
    r.level_count = row.count;
    EXPECT_EQ(find_level(r), row.entry) << row.level << " of " << row.count;
  }
  // The table's order does not matter: 100, 10, 50 gives 60 the row of 50.
  r.level_numbers = {100, 10, 50};
  r.level_count = 3;
  r.security_level = 60;
  // 100 is above 60 and skipped, 10 becomes the best so far, then 50 replaces it, which gives
  // index 2.
  EXPECT_EQ(find_level(r), std::optional<std::size_t>(2));
}

TEST(HostFiles, BadBytesGiveErrorsNamingTheFile) {
  // One byte short of a record is already an error; nothing is decoded from a partial one.
  auto short_cfg = decode_configwc(std::string(cw::kRecordSize - 1, '\0'));
  EXPECT_FALSE(short_cfg.ok());
  EXPECT_NE(short_cfg.error.find("CONFIGWC.BBS"), std::string::npos) << short_cfg.error;
  EXPECT_FALSE(decode_configwc("").ok());

  const std::string node = bbs::encode_nodeinfo(sample_bbs());  // nodes 0 to 3
  EXPECT_TRUE(decode_nodeinfo(node, 3).ok());
  // The board's file has four records, so node 4 would need a fifth. The path passed in is the one
  // the error must show.
  auto missing = decode_nodeinfo(node, 4, "C:\\BBS\\NODEINFO.DAT");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("C:\\BBS\\NODEINFO.DAT"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find("node 4"), std::string::npos) << missing.error;
  // A torn last record is not the node's record.
  EXPECT_FALSE(decode_nodeinfo(node.substr(0, node.size() - 1), 3).ok());

  auto lines = bbs::callinfo_lines(sample_bbs());
  lines.resize(32);
  auto call = decode_callinfo(bbs::join_crlf(lines));
  EXPECT_FALSE(call.ok());
  EXPECT_NE(call.error.find("CALLINFO.BBS"), std::string::npos) << call.error;
  EXPECT_NE(call.error.find("32 lines"), std::string::npos) << call.error;
  EXPECT_FALSE(decode_callinfo("").ok());
  lines.resize(33);
  EXPECT_TRUE(decode_callinfo(bbs::join_crlf(lines)).ok()) << "an empty line 33 is a line";
}

// The three files on a DOS drive in a temporary directory.
class HostFilesOnDisk : public ::testing::Test {
 protected:
  // The process number and the test's name keep tests that run at the same time out of each
  // other's directories. The current directory is set last, because read_host_files looks for
  // CONFIGWC.BBS and CALLINFO.BBS there.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("host_files_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    dos::DriveMap drives;
    drives.set('C', root_.string());
    dos_.emplace(drives, 'C');
    bbs::write_bbs(*dos_, bbs_);
    dos_->change_directory("C:\\BBS");
  }
  void TearDown() override {
    dos_.reset();
    // Moves the process out of the tree before it is deleted, so that the next test does not start
    // in a directory that is gone.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root_);
  }
  HostFilesResult read(CallRecord& r) { return read_host_files(*dos_, clock_, r); }

  std::filesystem::path root_;
  bbs::Bbs bbs_ = sample_bbs();
  // Optional because the drive needs its root directory, which exists only once SetUp has made it.
  std::optional<dos::Dos> dos_;
  // The day before the sample's log-off date, so reading from disk takes the branch that adds a
  // day.
  dos::FakeClock clock_{85800, "03-14-1991"};
};

TEST_F(HostFilesOnDisk, ReadsTheWrittenBbs) {
  CallRecord r;
  HostFilesResult result = read(r);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(r.sysop_name, "JANE SYSOP");
  EXPECT_EQ(r.caller_name, "JOHN DOE");
  EXPECT_EQ(r.time_end, 50000 + 86400) << "log-off on the 15th, today the 14th";
  EXPECT_EQ(r.caller_password, "SECRET");
  EXPECT_EQ(r.area_paths.size(), 3u);
}

TEST_F(HostFilesOnDisk, MissingFilesAreNamed) {
  // The files go in the reverse of the order they are read, and none is put back. Each removal
  // therefore hits an earlier step than the last one; starting with CONFIGWC.BBS, every later read
  // would stop there and name the wrong file.
  for (const char* name :
       {"C:\\BBS\\CALLINFO.BBS", "C:\\BBS\\NODES\\NODEINFO.DAT", "C:\\BBS\\CONFIGWC.BBS"}) {
    dos_->remove_file(name);
    CallRecord r;
    HostFilesResult result = read(r);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.dos_error, dos::kFileNotFound) << result.error;
    // Only the bare name is compared, since the files in the current directory are reported
    // without a path.
    const std::string file = std::string(name).substr(std::string(name).find_last_of('\\') + 1);
    EXPECT_NE(result.error.find(file), std::string::npos) << result.error;
  }
}

TEST_F(HostFilesOnDisk, ShortFilesAreNamed) {
  struct Case {
    const char* path;
    std::size_t keep;
    const char* named;
  };
  // Three records cover nodes 0 to 2, so node 3's is missing entirely. The other length is below
  // the size of a CONFIGWC.BBS record.
  const Case cases[] = {
      {"C:\\BBS\\NODES\\NODEINFO.DAT", 3 * nodeinfo::kRecordSize, "NODEINFO.DAT"},
      {"C:\\BBS\\CONFIGWC.BBS", 11768, "CONFIGWC.BBS"},
  };
  for (const Case& c : cases) {
    const std::string whole = dos_->read_file(c.path);
    dos_->write_file(c.path, whole.substr(0, c.keep));
    CallRecord r;
    HostFilesResult result = read(r);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.dos_error, dos::kInputPastEnd);
    EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
    // Put back so that each case has a single short file.
    dos_->write_file(c.path, whole);
  }
}

TEST_F(HostFilesOnDisk, OnlyTheStartOfACallinfoIsRead) {
  // One line without an end, larger than what is read: named as such.
  dos_->write_file("C:\\BBS\\CALLINFO.BBS", std::string(callinfo::kMaxBytes + 10, 'x'));
  CallRecord r;
  // The read stops at kMaxBytes and the decoder finds too few lines. Because the buffer is exactly
  // full, read_host_files replaces the decoder's message with one about the size limit.
  HostFilesResult result = read(r);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("CALLINFO.BBS: its 33 lines are not within its first"),
            std::string::npos)
      << result.error;
}

}  // namespace
}  // namespace door
