// The archiver stand-ins' output read by the door's own readers: the
// listing parser fills the member table with the names that extraction
// accepts, and the test output, skipped and read the way the integrity test
// reads it, gives one verdict per member.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/archive/listing_parser.h"
#include "platform/archivers/test_archives.h"
#include "platform/dos/spawn.h"
#include "platform/dos/text_reader.h"
#include "tests/process_driver.h"

namespace {

namespace fs = std::filesystem;
using archivers::testing::Entry;

// Runs a stand-in (by its name in bin/) in `dir`; returns its standard output.
std::string run(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir) {
  const std::string out = dir + "/QX!-OUT";
  std::vector<std::string> argv = {e2e::bin_dir() + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  dos::SpawnRequest request;
  request.argv = std::move(argv);
  request.dir = dir;
  request.in = dos::Redirect::to_file("/dev/null");
  request.out = dos::Redirect::to_file(out);
  // The exit status is dropped: callers judge a run by its output, or by the files it leaves.
  if (const pid_t pid = dos::spawn(request); pid >= 0) dos::wait_for(pid);
  std::string text = e2e::read_host_file(out);
  // The capture file lies in the program's own working directory, so it must go before the caller
  // counts what an extraction left there.
  fs::remove(out);
  return text;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Drops trailing spaces so that a table entry can serve as a command argument and be compared with
// a file name on disk.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One archive format under test: the parser family, the program to run, its list, test and extract
// commands, and the file extension. Two rows may share a family and differ only in extension, as
// .PAK and .ARC do.
struct Family {
  door::ArchiveFamily family;
  std::string program, list, test, extract, ext;
};
const Family kFamilies[] = {
    {door::ArchiveFamily::kZip, "pkunzip", "-vn", "-T", "-X", ".ZIP"},
    {door::ArchiveFamily::kPak, "pak", "v", "t", "e", ".PAK"},
    {door::ArchiveFamily::kPak, "pak", "v", "t", "e", ".ARC"},
    {door::ArchiveFamily::kIce, "ice", "l", "T", "X", ".ICE"},
};

std::string build(const Family& f, const std::vector<Entry>& entries) {
  if (f.family == door::ArchiveFamily::kZip) return archivers::testing::make_zip(entries);
  if (f.family == door::ArchiveFamily::kPak) return archivers::testing::make_arc(entries);
  // Members are joined one after another and lzh_end is applied last, also when there are no
  // entries, so an empty list still yields a file to read.
  std::string lzh;
  for (const Entry& e : entries) lzh += archivers::testing::lzh_level2(e, "");
  return archivers::testing::lzh_end(lzh);
}

// The verdicts of a test output, read as the integrity test reads them: a
// row is read first, the end looked for after it, so every read must find
// what it reads.
std::vector<bool> verdicts(const Family& f, const std::string& out, int data_start) {
  dos::TextReader reader(out);
  std::string line;
  // PAK output has one line to skip whatever the listing said. For the others the count comes from
  // the parsed listing: a data_start of 8 skips 4 lines for ZIP, and 6 skips 2 for ICE.
  const int skip = f.family == door::ArchiveFamily::kPak ? 1 : data_start - 4;
  for (int i = 0; i < skip; ++i) EXPECT_TRUE(reader.read_line(line));
  std::vector<bool> good;
  do {
    if (f.family == door::ArchiveFamily::kZip) {
      EXPECT_TRUE(reader.read_line(line)) << out;
      // Lines without this prefix are read but give no verdict. The verdict sits in columns 23 and
      // 24 counted from 0, hence the minimum length of 25, which also keeps substr from throwing.
      if (line.rfind("Testing:", 0) == 0)
        good.push_back(line.size() >= 25 && line.substr(23, 2) == "OK");
    } else if (f.family == door::ArchiveFamily::kPak) {
      // A PAK row takes two field reads. The first is discarded, and the verdict is the last three
      // characters of the second.
      std::string first, second;
      EXPECT_TRUE(reader.read_field(first)) << out;
      EXPECT_TRUE(reader.read_field(second)) << out;
      good.push_back(second.size() >= 3 && second.substr(second.size() - 3) == "OK!");
    } else {
      std::string field;
      EXPECT_TRUE(reader.read_field(field)) << out;
      // A failed expectation does not leave the function, so the next line still needs its own
      // length check before substr. The trailing space belongs to the seven characters compared.
      EXPECT_GE(field.size(), 8u);
      good.push_back(field.size() >= 7 && field.substr(field.size() - 7) == "Tested ");
    }
  } while (!reader.at_end());
  return good;
}

TEST(ArchiversForTheDoor, ListingFillsTheTableWithExtractableNames) {
  // The names are chosen to be awkward: folders, a long name with spaces, the same base name in
  // two folders, and a character DOS forbids. Each must still come out under a distinct name that
  // the extractor accepts.
  const std::vector<Entry> entries = {{"docs/README.DOC", "read me\r\n"},
                                      {"a long name.txt", "long"},
                                      {"x/README.DOC", "again"},
                                      {"SETUP.EXE", std::string(100, 'e')},
                                      {"b>c.txt", "odd"}};
  for (const Family& f : kFamilies) {
    e2e::Scratch scratch;
    const std::string arch = scratch.path() + "/ARCHIVE" + f.ext;
    write(arch, build(f, entries));
    // Parsing comes before everything else in the round: it supplies the names to extract and the
    // data_start that verdicts needs for ZIP and ICE.
    door::MemberTable table;
    const std::string listing = run(f.program, {f.list, arch}, scratch.path());
    ASSERT_EQ(door::parse_listing_text(f.family, listing, table), door::ListingResult::kListed)
        << f.ext << "\n"
        << listing;
    ASSERT_EQ(table.members(), 5) << f.ext << "\n" << listing;
    if (f.family != door::ArchiveFamily::kPak) {
      EXPECT_EQ(table.data_start, f.family == door::ArchiveFamily::kZip ? 8 : 6);
    }
    std::set<std::string> names;
    // Table entries are numbered from 1, so the last index is members() itself.
    for (int i = 1; i <= table.members(); ++i) {
      const std::string name = trimmed(table.entries[i]);
      ASSERT_FALSE(name.empty());
      names.insert(name);
      // A fresh directory for each member means that the single file found there can only come
      // from this extraction.
      const std::string dir = scratch.path() + "/work" + std::to_string(i);
      fs::create_directories(dir);
      run(f.program, {f.extract, arch, name}, dir);
      const std::vector<fs::path> left(fs::directory_iterator(dir), {});
      ASSERT_EQ(left.size(), 1u) << name;
      EXPECT_EQ(left[0].filename().string(), name);
    }
    // Five distinct names, with README.DOC among them once, show that the second README.DOC was
    // listed and extracted under another name.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(names.count("README.DOC"), 1u) << f.ext;

    // The integrity test's rows, one per member, all good.
    const std::vector<bool> good =
        verdicts(f, run(f.program, {f.test, arch}, scratch.path()), table.data_start);
    EXPECT_EQ(good, std::vector<bool>(5, true)) << f.ext;
  }
}

TEST(ArchiversForTheDoor, AnEmptyArchiveListsNoMemberAndTestsAsOneGoodRow) {
  for (const Family& f : kFamilies) {
    e2e::Scratch scratch;
    const std::string arch = scratch.path() + "/EMPTY" + f.ext;
    // A ZIP of one folder entry shows no member either.
    const bool zip = f.family == door::ArchiveFamily::kZip;
    write(arch, build(f, zip ? std::vector<Entry>{{"FOLDER/", ""}} : std::vector<Entry>{}));
    door::MemberTable table;
    const std::string listing = run(f.program, {f.list, arch}, scratch.path());
    ASSERT_EQ(door::parse_listing_text(f.family, listing, table), door::ListingResult::kListed)
        << listing;
    EXPECT_EQ(table.members(), 0) << f.ext;
    // The loop in verdicts reads a row before it looks for the end, so even an empty archive must
    // supply one, and that row must read as good.
    EXPECT_EQ(verdicts(f, run(f.program, {f.test, arch}, scratch.path()), table.data_start),
              std::vector<bool>{true})
        << f.ext;
  }
}

TEST(ArchiversForTheDoor, FailuresGiveResultOne) {
  for (const Family& f : kFamilies) {
    e2e::Scratch scratch;
    const std::string junk = scratch.path() + "/JUNK" + f.ext;
    write(junk, "MZ this is no archive\r\n");
    // The first path exists but holds no archive; the second is never created. Both must end in
    // the same result.
    for (const std::string& arch : {junk, scratch.path() + "/MISSING" + f.ext}) {
      door::MemberTable table;
      EXPECT_EQ(
          door::parse_listing_text(f.family, run(f.program, {f.list, arch}, scratch.path()), table),
          door::ListingResult::kNotAvailable)
          << arch;
    }
  }
}

TEST(ArchiversForTheDoor, AThousandMembersFillTheTable) {
  std::vector<Entry> entries;
  for (int i = 0; i < 1000; ++i) entries.push_back({"M" + std::to_string(i) + ".TXT", "x"});
  for (const Family& f : kFamilies) {
    e2e::Scratch scratch;
    const std::string arch = scratch.path() + "/BIG" + f.ext;
    write(arch, build(f, entries));
    door::MemberTable table;
    ASSERT_EQ(
        door::parse_listing_text(f.family, run(f.program, {f.list, arch}, scratch.path()), table),
        door::ListingResult::kListed);
    // The table stops short of the 1000 members, yet the listing still counts as listed.
    // member_count runs one ahead of members(), so 998 stands for 997 usable entries.
    EXPECT_EQ(table.member_count, 998) << f.ext;
    EXPECT_EQ(table.members(), 997);
  }
}

}  // namespace
