// parse_listing on the real archiver stand-ins: what the door offers must
// be exactly the members that the host's own tools find in the archive,
// under the DOS names the stand-ins give them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door/archive/archive_test_support.h"
#include "door/archive/listing.h"
#include "platform/dos/ascii.h"

namespace door {
namespace {

namespace fs = std::filesystem;
using testing_support::dos_on;
using testing_support::TempDir;
using Names = std::vector<std::string>;

bool allowed_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%'()-@^_{}~").find(c) != std::string_view::npos;
}

bool valid_8_3(const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), allowed_char) &&
         std::all_of(ext.begin(), ext.end(), allowed_char);
}

std::string allowed_upper(std::string_view text, std::size_t most) {
  std::string out;
  for (char c : text) {
    if (out.size() < most && allowed_char(c)) out += dos::ascii_upper(c);
  }
  return out;
}

// The DOS names the stand-ins show for stored names in archive order: the
// file name only, folders left out, valid 8.3 names kept, every other name
// and every later duplicate given a NAME~N.EXT alias that no shown name has.
Names dos_names(const Names& stored) {
  std::vector<std::string> shown;
  std::vector<std::size_t> aliased;
  std::set<std::string> used;
  for (const std::string& s : stored) {
    if (s.empty() || s.back() == '/') continue;
    const std::size_t slash = s.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
    if (valid_8_3(name) && used.insert(dos::ascii_upper(name)).second) {
      shown.push_back(name);
    } else {
      aliased.push_back(shown.size());
      shown.push_back(name);
    }
  }
  for (std::size_t i : aliased) {
    const std::string& name = shown[i];
    const std::size_t dot = name.rfind('.');
    std::string base = allowed_upper(name.substr(0, dot), 6);
    if (base.empty()) base = "NONAME";
    const std::string ext = dot == std::string::npos ? "" : allowed_upper(name.substr(dot + 1), 3);
    for (int n = 1;; ++n) {
      const std::string tail = "~" + std::to_string(n);
      std::string alias = base.substr(0, std::min<std::size_t>(6, 8 - tail.size())) + tail;
      if (!ext.empty()) alias += "." + ext;
      if (used.insert(alias).second) {
        shown[i] = alias;
        break;
      }
    }
  }
  for (std::string& s : shown) s = dos::ascii_upper(s);
  std::sort(shown.begin(), shown.end());
  return shown;
}

Names lines_of(const std::string& text) {
  Names lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class ListingRuns : public testing::Test {
 protected:
  ListingRuns() : dos_(dos_on(dir_)), runner_(dos_) {
    const char* path = getenv("PATH");
    setenv("PATH", (std::string(ARKS_BIN_DIR) + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }

  void SetUp() override {
    if (dos::find_program(dos_, "PKUNZIP").empty()) GTEST_FAIL() << "no stand-ins in " ARKS_BIN_DIR;
  }

  fs::path host(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& bytes) const { dir_.write(name, bytes); }

  // Runs a program in the directory; returns its standard output.
  std::string run(const std::string& program, const Names& args) {
    dos::Command command{program, args, "OUT.TXT"};
    EXPECT_EQ(runner_.run(command), 0) << command.text();
    std::string out = dos_.exists("OUT.TXT") ? dos_.read_file("OUT.TXT") : "";
    if (dos_.exists("OUT.TXT")) dos_.remove_file("OUT.TXT");
    return out;
  }

  // The host tools' view of the archive: Info-ZIP for ZIP, lsar for the rest.
  Names host_members(const std::string& archive) {
    if (listing_family(archive) == ArchiveFamily::kZip) {
      return dos_names(lines_of(run("unzip", {"-Z1", archive})));
    }
    Names lines = lines_of(run("lsar", {archive}));
    if (!lines.empty()) lines.erase(lines.begin());  // "NAME: FORMAT"
    return dos_names(lines);
  }

  ListingResult list(const std::string& archive) {
    call_.archive_path = "C:\\" + archive;
    call_.archive_name = dos::ascii_upper(archive);
    return parse_listing(call_, table_, dos_, runner_);
  }

  // The members offered, trimmed and upper-cased as the member grid takes them.
  Names offered() const {
    Names names;
    for (int i = 1; i <= table_.members(); ++i) {
      std::string entry = dos::ascii_upper(table_.entries[i]);
      names.push_back(entry.substr(0, entry.find(' ')));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void expect_lists_like_host_tools(const std::string& archive, std::size_t members) {
    SCOPED_TRACE(archive);
    ASSERT_EQ(list(archive), ListingResult::kListed);
    const Names expected = host_members(archive);
    EXPECT_EQ(expected.size(), members);
    EXPECT_EQ(offered(), expected);
  }

  TempDir dir_;
  dos::Dos dos_;
  dos::SpawnRunner runner_;
  CallRecord call_;
  MemberTable table_;
};

TEST_F(ListingRuns, EraArchives) {
  fs::copy_file(fs::path(ARKS_TESTDATA_DIR) / "IMPLODE5.ZIP", host("IMPLODE5.ZIP"));
  fs::copy_file(fs::path(ARKS_TESTDATA_DIR) / "LH1.LZH", host("LH1.ICE"));
  expect_lists_like_host_tools("IMPLODE5.ZIP", 5);
  EXPECT_EQ(table_.data_start, 8);
  EXPECT_EQ(table_.member_count, 6);
  expect_lists_like_host_tools("LH1.ICE", 1);
  EXPECT_EQ(table_.data_start, 6);
}

// The work folder takes 3,000 bytes a file (a file-size limit, as a full
// disk): the stand-in's listing of 100 members is cut off. Runs in a child
// process, whose exit code tells what the door made of it.
TEST_F(ListingRuns, AListingCutOffByAFullWorkFolderIsNoListing) {
  Names args = {"-q", "HUNDRED.ZIP"};
  for (int i = 0; i < 100; ++i) {
    const std::string name = "M" + std::to_string(100 + i) + ".TXT";
    write(name, name + "\r\n");
    args.push_back(name);
  }
  run("zip", args);
  auto list_in_a_full_folder = [this] {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);  // as the door: a write fails instead
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 3000;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
    call_.archive_path = "C:\\HUNDRED.ZIP";
    call_.archive_name = "HUNDRED.ZIP";
    std::string problem;
    const ListingResult result = parse_listing(call_, table_, dos_, runner_, &problem);
    if (result != ListingResult::kCutShort) std::_Exit(3);
    if (table_.member_count != 0) std::_Exit(4);
    if (problem != "the work folder C:\\ is full") std::_Exit(5);
    std::_Exit(0);
  };
  EXPECT_EXIT(list_in_a_full_folder(), testing::ExitedWithCode(0), "");
  // Without the limit the same archive lists whole.
  expect_lists_like_host_tools("HUNDRED.ZIP", 100);
}

TEST_F(ListingRuns, InfoZipArchives) {
  const Names files = {
      "README.TXT",      "ReadMe.Doc",           "docs/GUIDE.DOC",          "docs/sub/DEEP.TXT",
      "docs/readme.txt", "a long file name.txt", "Long Name Document.text", "DATA.BIN"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    write(files[i], std::string(200 + 50 * i, static_cast<char>('a' + i)) + "\r\n");
  }
  struct Made {
    std::string archive;
    Names options;
  };
  for (const Made& m : {Made{"STORED.ZIP", {"-0"}}, Made{"DEFLATED.ZIP", {"-9"}}}) {
    Names args = {"-q", "-X"};
    args.insert(args.end(), m.options.begin(), m.options.end());
    args.push_back(m.archive);
    args.insert(args.end(), {"README.TXT", "ReadMe.Doc", "docs/", "docs/GUIDE.DOC", "docs/sub/",
                             "docs/sub/DEEP.TXT", "docs/readme.txt", "a long file name.txt",
                             "Long Name Document.text", "DATA.BIN"});
    run("zip", args);
    expect_lists_like_host_tools(m.archive, 8);
  }
  // The names the grid will offer, aliases included.
  EXPECT_EQ(offered(), (Names{"ALONGF~1.TXT", "DATA.BIN", "DEEP.TXT", "GUIDE.DOC", "LONGNA~1.TEX",
                              "README.DOC", "README.TXT", "README~1.TXT"}));
}

TEST_F(ListingRuns, StandInWriters) {
  const Names files = {"ONE.TXT", "TWO.DOC", "THREE"};
  for (const std::string& f : files) write(f, "text of " + f + "\r\n");
  for (const char* personal : {"NEW.PAK", "NEW.ICE"}) {
    const std::string adder = listing_family(personal) == ArchiveFamily::kIce ? "ICE" : "pak";
    for (const std::string& f : files) {
      run(adder, {adder == "ICE" ? "A" : "u", personal, f});
    }
    expect_lists_like_host_tools(personal, 3);
  }
}

TEST_F(ListingRuns, MissingOrGarbageArchiveIsNotAvailable) {
  // Binary noise (not starting with the LZH end mark, a 0 byte, which makes
  // an empty LZH archive) and a text file under an archive's name.
  std::string noise;
  for (int i = 1; i <= 4000; ++i) noise += static_cast<char>((i * 7919 + i / 13) % 251);
  std::string text;
  for (int i = 0; i < 50; ++i) text += "This is a text file, line " + std::to_string(i) + "\r\n";
  Names names = {"NOPE.ZIP", "NOPE.ARC", "NOPE.PAK", "NOPE.ICE"};
  for (const char* ext : {".ZIP", ".ARC", ".PAK", ".ICE"}) {
    write(std::string("NOISE") + ext, noise);
    write(std::string("TEXT") + ext, text);
    names.push_back(std::string("NOISE") + ext);
    names.push_back(std::string("TEXT") + ext);
  }
  for (const std::string& name : names) {
    EXPECT_EQ(list(name), ListingResult::kNotAvailable) << name;
    EXPECT_EQ(table_.member_count, 0) << name;
  }
}

// An archive without members lists; only the closing rule line is stored,
// so nothing is offered.
TEST_F(ListingRuns, EmptyArchivesOfferNothing) {
  write("EMPTY.ZIP", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  write("EMPTY.ICE", std::string(1, '\0'));  // the LZH end mark alone
  for (const char* name : {"EMPTY.ZIP", "EMPTY.ICE"}) {
    EXPECT_EQ(list(name), ListingResult::kListed) << name;
    EXPECT_EQ(table_.member_count, 1) << name;
    EXPECT_EQ(table_.members(), 0) << name;
  }
}

TEST_F(ListingRuns, ThousandMemberZipFillsTheTable) {
  Names args = {"-q", "-X", "-0", "BIG.ZIP"};
  Names names;
  for (int i = 1; i <= 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.TXT", i);
    write(name, name);
    args.push_back(name);
    names.push_back(name);
  }
  run("zip", args);
  ASSERT_EQ(list("BIG.ZIP"), ListingResult::kListed);
  EXPECT_EQ(table_.member_count, 998);
  EXPECT_EQ(table_.members(), 997);
  EXPECT_EQ(offered(), Names(names.begin(), names.begin() + 997));
  EXPECT_EQ(table_.entries[998], "F0998.TXT   ");
}

}  // namespace
}  // namespace door
