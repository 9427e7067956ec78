// The stand-in program itself (bin/pkunzip and its links), run the way the
// door runs it, on real archives, on archives made by Info-ZIP zip and by
// our own writers, and on hostile ones; the reference tools judge the
// results.

#include "platform/archivers/stand_in.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/archivers/crc.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/test_archives.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/ascii.h"
#include "platform/dos/spawn.h"

namespace archivers {
namespace {

namespace fs = std::filesystem;
using testing::Entry;

struct Ran {
  int status = -1;
  std::string out;
};

// Runs argv (argv[0] a program in bin/ or along PATH) in `dir`, standard
// output captured, standard error checked for sanitizer reports.
Ran run(std::vector<std::string> argv, const fs::path& dir, std::vector<std::string> env = {}) {
  // The door finds programs without regard to case; here the lower-case
  // names in bin/ stand for them.
  std::string lower = argv[0];
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (argv[0].find('/') == std::string::npos && fs::exists(fs::path(ARKS_BIN_DIR) / lower)) {
    argv[0] = (fs::path(ARKS_BIN_DIR) / lower).string();
  }
  const fs::path out_file = dir.parent_path() / ("run-" + std::to_string(getpid()) + ".out");
  const fs::path err_file = dir.parent_path() / ("run-" + std::to_string(getpid()) + ".err");
  dos::SpawnRequest request;
  request.argv = std::move(argv);
  request.env = dos::environment_with(env);
  request.dir = dir.string();
  request.in = dos::Redirect::to_file("/dev/null");
  request.out = dos::Redirect::to_file(out_file.string());
  request.err = dos::Redirect::to_file(err_file.string());
  Ran r;
  if (const pid_t pid = dos::spawn(request); pid >= 0) {
    const int status = dos::wait_for(pid);
    r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ifstream in(out_file, std::ios::binary);
  r.out.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(out_file);
  // A sanitizer report from the program (in the sanitizer build) fails the test.
  std::ifstream err_in(err_file, std::ios::binary);
  const std::string err{std::istreambuf_iterator<char>(err_in), {}};
  fs::remove(err_file);
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  return r;
}

// Starts one of the build's programs in `dir` with its output thrown away
// and does not wait for it: for tests that stop it half way. `env` empty
// keeps this environment. Gives the process id, or -1.
pid_t start_in(const fs::path& dir, std::vector<std::string> argv,
               std::vector<std::string> env = {}) {
  argv[0] = (fs::path(ARKS_BIN_DIR) / argv[0]).string();
  dos::SpawnRequest request;
  request.argv = std::move(argv);
  if (!env.empty()) request.env = std::move(env);
  request.dir = dir.string();
  request.out = dos::Redirect::to_file("/dev/null");
  return dos::spawn(request);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

enum class Fam { kZip, kPak, kIce };

// The names a listing offers, taken where the door takes them.
std::vector<std::string> listed_names(Fam fam, const std::string& listing) {
  const std::vector<std::string> l = lines_of(listing);
  std::vector<std::string> names;
  const std::size_t first = fam == Fam::kZip ? 7 : fam == Fam::kPak ? 3 : 5;
  for (std::size_t i = first; i + 2 < l.size(); ++i) {  // the closing rule and totals end it
    if (fam == Fam::kZip) {
      std::string last = l[i].substr(l[i].size() >= 12 ? l[i].size() - 12 : 0);
      names.push_back(last.substr(last.rfind(' ') == std::string::npos ? 0 : last.rfind(' ') + 1));
    } else if (fam == Fam::kPak) {
      names.push_back(trim(l[i].substr(0, 12)));
    } else {
      names.push_back(trim((l[i] + std::string(11, ' ')).substr(2, 12)));
    }
  }
  return names;
}

struct Family {
  Fam fam;
  std::string list_prog, list_switch, extract_prog, extract_switch, test_prog, test_switch;
  std::string add_prog, add_switch, ext;
};
const Family kZip{Fam::kZip, "PKUNZIP", "-vn",   "pkunzip", "-X",
                  "PKUNZIP", "-T",      "pkzip", "-u",      ".ZIP"};
const Family kPak{Fam::kPak, "pak", "v", "pak", "e", "pak", "t", "pak", "u", ".PAK"};
const Family kIce{Fam::kIce, "ICE", "l", "ICE", "X", "ICE", "T", "ICE", "A", ".ICE"};

// Rows of a test output, as {name, good}, read the way the door reads them.
std::vector<std::pair<std::string, bool>> test_rows(Fam fam, const std::string& out) {
  std::vector<std::pair<std::string, bool>> rows;
  const std::vector<std::string> l = lines_of(out);
  const std::size_t skip = fam == Fam::kZip ? 4 : fam == Fam::kPak ? 1 : 2;
  for (std::size_t i = skip; i < l.size(); ++i) {
    const std::string& s = l[i];
    if (fam == Fam::kZip) {
      if (s.rfind("Testing:", 0) != 0) continue;
      rows.emplace_back(trim(s.substr(9, 12)), s.size() >= 25 && s.substr(23, 2) == "OK");
    } else if (fam == Fam::kPak) {
      const std::size_t comma = s.find(',');
      rows.emplace_back(trim(s.substr(9, 12)), comma != std::string::npos && s.size() >= 3 &&
                                                   s.substr(s.size() - 3) == "OK!");
    } else {
      rows.emplace_back(trim(s.substr(0, s.size() - 8)),
                        s.size() >= 7 && s.substr(s.size() - 7) == "Tested ");
    }
  }
  return rows;
}

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/arks-standin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "arch");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A fresh, empty work directory.
  fs::path work(const std::string& name) {
    const fs::path w = root_ / name;
    fs::remove_all(w);
    fs::create_directories(w);
    return w;
  }
  fs::path archive(const std::string& name, const std::string& bytes) {
    spit(root_ / "arch" / name, bytes);
    return root_ / "arch" / name;
  }
  fs::path copy_data(const std::string& from, const std::string& to) {
    return archive(to, slurp(fs::path(ARKS_TESTDATA_DIR) / from));
  }

  // Every regular file and link under the scratch root but the archives.
  std::vector<fs::path> files_outside_archives() {
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      if (e.path().parent_path() == root_ / "arch") continue;
      if (!e.is_directory() || e.is_symlink()) found.push_back(e.path());
    }
    return found;
  }

  fs::path root_;
};

// The reference tools' own extraction of one stored member.
std::string reference(Fam fam, const fs::path& archive, const std::string& stored, int index,
                      const fs::path& dir) {
  if (fam == Fam::kZip) return run({"unzip", "-p", archive.string(), stored}, dir).out;
  if (fam == Fam::kIce) return run({"lhasa", "pq", archive.string(), stored}, dir).out;
  return run({"unar", "-nr", "-i", "-o", "-", archive.string(), std::to_string(index)}, dir).out;
}

struct Expected {
  std::string dos_name, stored;
  int index;  // unar's index
};

void check_extracts_like_reference(const Family& f, const fs::path& arch, const fs::path& w,
                                   const std::vector<Expected>& expected) {
  const Ran listing = run({f.list_prog, f.list_switch, arch.string()}, w);
  std::vector<std::string> names = listed_names(f.fam, listing.out);
  std::vector<std::string> wanted;
  for (const Expected& e : expected) wanted.push_back(e.dos_name);
  std::sort(names.begin(), names.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(names, wanted) << listing.out;
  for (const Expected& e : expected) {
    fs::remove_all(w);
    fs::create_directories(w);
    const Ran x = run({f.extract_prog, f.extract_switch, arch.string(), e.dos_name}, w);
    EXPECT_EQ(x.status, 0) << x.out;
    std::vector<fs::path> left(fs::directory_iterator(w), {});
    ASSERT_EQ(left.size(), 1u) << e.dos_name;
    EXPECT_EQ(left[0].filename(), e.dos_name);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(left[0])));
    const std::string ref = reference(f.fam, arch, e.stored, e.index, w.parent_path());
    EXPECT_FALSE(ref.empty()) << e.stored;
    EXPECT_EQ(slurp(left[0]), ref) << e.dos_name;
  }
}

// Damages one byte of the member's data and checks that only its row turns.
void check_test_rows(const Family& f, const fs::path& arch, const fs::path& w,
                     std::uint64_t damage_at, const std::string& damaged_member,
                     std::size_t count) {
  Ran t = run({f.test_prog, f.test_switch, arch.string()}, w);
  auto rows = test_rows(f.fam, t.out);
  ASSERT_EQ(rows.size(), count) << t.out;
  for (const auto& [name, good] : rows) EXPECT_TRUE(good) << name << "\n" << t.out;
  EXPECT_EQ(t.status, 0);

  std::string bytes = slurp(arch);
  bytes[damage_at] = static_cast<char>(bytes[damage_at] ^ 0x5a);
  const fs::path bad = arch.parent_path() / ("BAD" + arch.extension().string());
  spit(bad, bytes);
  t = run({f.test_prog, f.test_switch, bad.string()}, w);
  rows = test_rows(f.fam, t.out);
  ASSERT_EQ(rows.size(), count) << t.out;
  for (const auto& [name, good] : rows)
    EXPECT_EQ(good, name != damaged_member) << name << "\n" << t.out;
  // And the damaged member cannot be extracted: no file is left.
  const Ran x = run({f.extract_prog, f.extract_switch, bad.string(), damaged_member}, w);
  EXPECT_NE(x.status, 0) << x.out;
  EXPECT_TRUE(fs::is_empty(w)) << x.out;
}

std::uint64_t zip_data_offset(const fs::path& arch, const std::string& stored) {
  const std::string bytes = slurp(arch);
  const Catalogue cat =
      read_zip({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  for (const Member& m : cat.members) {
    if (m.stored_name == stored) return m.data_offset + m.packed / 2;
  }
  ADD_FAILURE() << stored;
  return 0;
}

TEST(StandInNames, PersonalityFromTheProgramName) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"PKUNZIP.EXE", "pkunzip"}, {"/opt/bin/pkunzip", "pkunzip"}, {"PkZip", "pkzip"},
      {"pak.exe", "pak"},         {"C:\\BIN\\ICE.EXE", "ice"},     {"unzip", ""},
  };
  for (const auto& [name, expected] : cases) {
    const Identity who = personality_of(name);
    EXPECT_EQ(who.personality == nullptr ? "" : who.personality->name, expected) << name;
    // The personality is one of its row's.
    if (who.personality != nullptr) {
      ASSERT_NE(who.row, nullptr);
      EXPECT_TRUE(std::any_of(who.row->personalities.begin(), who.row->personalities.end(),
                              [&](const Personality& p) { return &p == who.personality; }));
    } else {
      EXPECT_EQ(who.row, nullptr);
    }
  }
}

TEST_F(StandIn, RealZipMembersExtractAsUnzipDoes) {
  const fs::path arch = copy_data("IMPLODE5.ZIP", "IMPLODE5.ZIP");
  check_extracts_like_reference(kZip, arch, work("w"),
                                {{"EDIT.ZIP", "EDIT.ZIP", 0},
                                 {"4MAP.DOC", "4MAP.DOC", 1},
                                 {"4MAP.EXE", "4MAP.EXE", 2},
                                 {"PUTMAP.EXE", "PUTMAP.EXE", 3},
                                 {"MAPDEF", "MAPDEF", 4}});
}

TEST_F(StandIn, InfoZipArchiveWithFoldersAndLongNames) {
  const fs::path src = work("src");
  fs::create_directories(src / "docs" / "deep");
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a text member\r\n";
  spit(src / "docs" / "deep" / "readme.txt", text);
  spit(src / "a long file name.text", text.substr(0, 999));
  spit(src / "STORED.BIN", std::string("\x00\x01\x02\xff stored", 12));
  const fs::path arch = root_ / "arch" / "MADE.ZIP";
  ASSERT_EQ(run({"zip", "-q", "-r", arch.string(), "docs", "a long file name.text"}, src).status,
            0);
  ASSERT_EQ(run({"zip", "-q", "-0", arch.string(), "STORED.BIN"}, src).status, 0);
  // Reached as a DOS path on a mapped drive, in the wrong case.
  const fs::path w = work("w");
  const std::string dos = "X:\\ARCH\\made.zip";
  const Ran listing = run({"PKUNZIP", "-vn", dos}, w, {"DOS_DRIVE_X=" + root_.string()});
  EXPECT_NE(listing.out.find("DeflatN"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("Stored "), std::string::npos);
  check_extracts_like_reference(kZip, arch, w,
                                {{"readme.txt", "docs/deep/readme.txt", 0},
                                 {"ALONGF~1.TEX", "a long file name.text", 0},
                                 {"STORED.BIN", "STORED.BIN", 0}});
  check_test_rows(kZip, arch, work("w"), zip_data_offset(arch, "docs/deep/readme.txt"),
                  "readme.txt", 3);
  check_test_rows(kZip, arch, work("w"), zip_data_offset(arch, "STORED.BIN"), "STORED.BIN", 3);
}

TEST_F(StandIn, LzhMembersExtractAsLhasaDoes) {
  const fs::path lh1 = copy_data("LH1.LZH", "LH1.ICE");
  check_extracts_like_reference(kIce, lh1, work("w"), {{"GPL-2", "gpl-2", 0}});
  const fs::path built = archive(
      "LEVELS.ICE", testing::lzh_end(testing::lzh_level0({"ZERO.TXT", "level zero data"}) +
                                     testing::lzh_level1({"ONE.TXT", "level one data"}, "sub") +
                                     testing::lzh_level2({"two.txt", "level two data"}, "a/b")));
  check_extracts_like_reference(
      kIce, built, work("w"),
      {{"ZERO.TXT", "zero.txt", 0}, {"ONE.TXT", "sub/ONE.TXT", 0}, {"two.txt", "a/b/two.txt", 0}});
}

TEST_F(StandIn, ArcAndPakMembersExtractAsUnarDoes) {
  const fs::path arch = archive("BUILT.ARC", testing::make_arc({{"ONE.TXT", std::string(3000, 'x')},
                                                                {"two.doc", "second member\r\n"}}));
  check_extracts_like_reference(kPak, arch, work("w"), {{"ONE.TXT", "", 0}, {"two.doc", "", 1}});
}

TEST_F(StandIn, PakMembersOver16MiBTestAndExtractFirstOrLater) {
  // unar and lsar refuse an ARC archive whose first member is over 16 MiB;
  // both archives are made by our own writer (stored members).
  std::string big(16u * 1024 * 1024 + 4099, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 5);
  const std::string small = "a small member\r\n";
  for (const bool big_first : {true, false}) {
    const fs::path w = work("w");
    const fs::path arch = root_ / "arch" / (big_first ? "FIRST.PAK" : "LATER.PAK");
    for (const std::string& name : big_first ? std::vector<std::string>{"BIG.DAT", "SMALL.TXT"}
                                             : std::vector<std::string>{"SMALL.TXT", "BIG.DAT"}) {
      spit(w / name, name == "BIG.DAT" ? big : small);
      ASSERT_EQ(run({"pak", "u", arch.string(), name}, w).status, 0) << name;
      fs::remove(w / name);
    }
    const Ran t = run({"pak", "t", arch.string()}, w);
    const auto rows = test_rows(Fam::kPak, t.out);
    ASSERT_EQ(rows.size(), 2u) << t.out;
    for (const auto& [name, good] : rows) EXPECT_TRUE(good) << name << "\n" << t.out;
    for (const char* name : {"BIG.DAT", "SMALL.TXT"}) {
      const Ran x = run({"pak", "e", arch.string(), name}, w);
      EXPECT_EQ(x.status, 0) << x.out;
      EXPECT_TRUE(slurp(w / name) == (std::string(name) == "BIG.DAT" ? big : small))
          << name << (big_first ? " first" : " later");
      fs::remove(w / name);
    }
    // A damaged byte in the big member still turns its row and keeps its file away.
    check_test_rows(kPak, arch, w, slurp(arch).find(big.substr(0, 64)) + (9u << 20), "BIG.DAT", 2);
  }
}

TEST_F(StandIn, TestRowsPassAndADamagedByteFailsItsMember) {
  const fs::path zip = copy_data("IMPLODE5.ZIP", "IMPLODE5.ZIP");
  check_test_rows(kZip, zip, work("w"), zip_data_offset(zip, "4MAP.DOC"), "4MAP.DOC", 5);
  const fs::path lh1 = copy_data("LH1.LZH", "LH1.ICE");
  check_test_rows(kIce, lh1, work("w"), 3000, "GPL-2", 1);
  const std::string one = std::string(500, 'a'), two = std::string(700, 'b');
  const fs::path arc = archive("TWO.PAK", testing::make_arc({{"ONE.TXT", one}, {"TWO.TXT", two}}));
  check_test_rows(kPak, arc, work("w"), slurp(arc).find(two) + 100, "TWO.TXT", 2);
  const fs::path lzh =
      archive("TWO.ICE", testing::lzh_end(testing::lzh_level0({"ONE.TXT", one}) +
                                          testing::lzh_level2({"TWO.TXT", two}, "")));
  check_test_rows(kIce, lzh, work("w"), slurp(lzh).find(one) + 10, "ONE.TXT", 2);
}

TEST_F(StandIn, StoredLzhMembersAreTestedAndExtractedAsLhasaDoesWithoutRunningIt) {
  // A level 0 member under another method id, its header checksum made anew.
  const auto with_method = [](std::string member, const std::string& id) {
    member.replace(2, 5, id);
    unsigned sum = 0;
    for (std::size_t i = 2; i < std::size_t{2} + static_cast<unsigned char>(member[0]); ++i)
      sum += static_cast<unsigned char>(member[i]);
    member[1] = static_cast<char>(sum & 0xff);
    return member;
  };
  const auto last_byte_changed = [](std::string member) {
    member.back() = static_cast<char>(member.back() ^ 0x5a);
    return member;
  };
  const std::string lh1 = slurp(fs::path(ARKS_TESTDATA_DIR) / "LH1.LZH");
  ASSERT_EQ(lh1.back(), '\0');
  const std::string text(3000, 't');
  const fs::path arch = archive(
      "STORED.ICE",
      testing::lzh_end(
          testing::lzh_level0({"GOOD.TXT", text}) +
          last_byte_changed(testing::lzh_level0({"BAD.TXT", text})) +
          testing::lzh_level2({"EMPTY.TXT", ""}, "") +
          last_byte_changed(testing::lzh_level2({"BAD2.TXT", text}, "sub")) +
          testing::lzh_level1({"GOOD1.TXT", text}, "sub") +
          with_method(testing::lzh_level0({"LZ4.TXT", text}), "-lz4-") +
          last_byte_changed(with_method(testing::lzh_level0({"BADLZ4.TXT", text}), "-lz4-")) +
          lh1.substr(0, lh1.size() - 1)));
  const fs::path w = work("w"), empty = work("empty");
  const std::string stored_rows =
      "GOOD.TXT     Tested |BAD.TXT      Bad CRC|EMPTY.TXT    Tested |BAD2.TXT     Bad CRC|"
      "GOOD1.TXT    Tested |LZ4.TXT      Tested |BADLZ4.TXT   Bad CRC|";
  for (const bool with_tools : {true, false}) {
    std::vector<std::string> env;
    if (!with_tools) env.push_back("PATH=" + empty.string());
    const Ran t = run({"ICE", "T", arch.string()}, w, env);
    const std::vector<std::string> l = lines_of(t.out);
    std::string rows;
    for (std::size_t i = 2; i < l.size(); ++i) rows += l[i] + "|";
    // Without lhasa only the compressed member cannot be tested.
    EXPECT_EQ(rows, stored_rows + (with_tools ? "GPL-2        Tested |" : "GPL-2        Untestd|"))
        << t.out;
    EXPECT_EQ(t.status, 1);
  }
  // lhasa itself, on the archive as it stands, fails the same three.
  const std::string lhasa = run({"lhasa", "t", arch.string()}, w).out;
  std::size_t failed = 0;
  for (std::size_t at = 0; (at = lhasa.find("CRC error", at)) != std::string::npos; ++at) ++failed;
  EXPECT_EQ(failed, 3u) << lhasa;
  EXPECT_TRUE(fs::is_empty(w));
  // Extraction: the good ones as lhasa writes them, with or without it on
  // PATH; a damaged one nowhere.
  // (lhasa shows a level 0 name in capitals in small letters.)
  const struct {
    const char *name, *stored;
    std::string data;
  } extracted[] = {{"GOOD.TXT", "good.txt", text},
                   {"EMPTY.TXT", "EMPTY.TXT", ""},
                   {"GOOD1.TXT", "sub/GOOD1.TXT", text},
                   {"LZ4.TXT", "lz4.txt", text},
                   {"BAD.TXT", nullptr, ""},
                   {"BAD2.TXT", nullptr, ""},
                   {"BADLZ4.TXT", nullptr, ""}};
  for (const auto& e : extracted) {
    const std::string reference =
        e.stored != nullptr ? run({"lhasa", "pq", arch.string(), e.stored}, root_).out : "";
    EXPECT_EQ(reference, e.data) << e.name;
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{}, std::vector<std::string>{"PATH=" + empty.string()}}) {
      const Ran x = run({"ICE", "X", arch.string(), e.name}, w, env);
      if (e.stored == nullptr) {
        EXPECT_NE(x.out.find("ICE: " + std::string(e.name) + " has a CRC error, not extracted"),
                  std::string::npos)
            << x.out;
        EXPECT_TRUE(fs::is_empty(w)) << e.name;
        continue;
      }
      EXPECT_EQ(x.status, 0) << e.name << "\n" << x.out;
      EXPECT_EQ(slurp(w / e.name), reference) << e.name;
      fs::remove(w / e.name);
    }
  }
}

TEST_F(StandIn, AStopSignalEndsLongStoredWorkWithNoHalfFile) {
  // A stored member of 96 MiB of zeros (a hole in a sparse file; their
  // CRC-16 is 0) between two small ones.
  constexpr std::uint32_t kSize = 96u << 20;
  std::string big = testing::lzh_level0({"BIG.BIN", ""});
  std::string sizes;
  put32(sizes, kSize);
  put32(sizes, kSize);
  big.replace(7, 8, sizes);
  unsigned sum = 0;
  for (std::size_t i = 2; i < big.size(); ++i) sum += static_cast<unsigned char>(big[i]);
  big[1] = static_cast<char>(sum & 0xff);
  const fs::path arch = root_ / "arch" / "HOLE.ICE";
  {
    std::ofstream out(arch, std::ios::binary);
    out << testing::lzh_level0({"SMALL.TXT", "small"}) << big;
    out.seekp(kSize, std::ios::cur);
    out << testing::lzh_end(testing::lzh_level0({"AFTER.TXT", "after"}));
  }
  const fs::path w = work("w");
  ASSERT_EQ(lines_of(run({"ICE", "T", arch.string()}, w).out).size(), 5u);
  // The stand-in starts with a SIGTERM already pending (a blocked signal
  // stays pending across exec), so it always comes while the stand-in
  // works: it is taken after the first 64 MiB.
  sigset_t term, old;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, &old);
  const std::string ice = (fs::path(ARKS_BIN_DIR) / "ice").string();
  const auto pending_term = [&](const std::string& op, const std::string& member) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "kill -TERM $$; exec \"$0\" \"$@\"",
                                     ice,       op,   arch.string()};
    if (!member.empty()) argv.push_back(member);
    return run(argv, w);
  };
  const Ran x = pending_term("X", "BIG.BIN");
  const Ran t = pending_term("T", "");
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  EXPECT_EQ(x.status, -1);  // ended by the signal
  EXPECT_NE(x.out.find("ICE: interrupted while extracting BIG.BIN, not extracted"),
            std::string::npos)
      << x.out;
  EXPECT_TRUE(fs::is_empty(w));
  EXPECT_EQ(t.status, -1);
  const std::vector<std::string> rows = lines_of(t.out);
  EXPECT_EQ(
      std::vector<std::string>(rows.begin() + std::min<std::size_t>(2, rows.size()), rows.end()),
      (std::vector<std::string>{"SMALL.TXT    Tested ", "BIG.BIN      Untestd",
                                "AFTER.TXT    Untestd"}))
      << t.out;
}

TEST_F(StandIn, AnImplodedMemberClaimingGigabytesIsDamagedAtOnce) {
  // 4MAP.DOC's length, in its local header and in the directory, says
  // 4,026,531,840 bytes for 6,046 packed ones: more than imploding can give.
  std::string bytes = slurp(fs::path(ARKS_TESTDATA_DIR) / "IMPLODE5.ZIP");
  const Catalogue cat =
      read_zip({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  std::size_t central = bytes.find("PK\x01\x02");
  for (const Member& m : cat.members) {
    if (m.stored_name != "4MAP.DOC") continue;
    bytes.replace(m.header_offset + 22, 4, "\0\0\0\xf0", 4);
    while (bytes.compare(central + 46, 8, "4MAP.DOC") != 0)
      central = bytes.find("PK\x01\x02", central + 1);
    bytes.replace(central + 24, 4, "\0\0\0\xf0", 4);
  }
  const fs::path arch = archive("CLAIMS.ZIP", bytes);
  const fs::path w = work("w");
  const auto rows = test_rows(Fam::kZip, run({"PKUNZIP", "-T", arch.string()}, w).out);
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& [name, good] : rows) EXPECT_EQ(good, name != "4MAP.DOC") << name;
  const Ran x = run({"pkunzip", "-X", arch.string(), "4MAP.DOC"}, w);
  EXPECT_NE(x.out.find("4MAP.DOC is damaged"), std::string::npos) << x.out;
  EXPECT_TRUE(fs::is_empty(w));
}

TEST_F(StandIn, DirectoryEntriesSharingOneMembersBytesAreDamaged) {
  // Three directory entries point at one local header: a real archive never
  // shares bytes, and a test would copy and inflate them once per entry.
  std::string bytes = testing::make_zip({{"ONE.TXT", std::string(3000, 'x')}});
  const std::size_t central = bytes.find("PK\x01\x02");
  const std::size_t end = bytes.find("PK\x05\x06");
  std::string entry = bytes.substr(central, end - central);
  std::string more = entry.replace(entry.size() - 7, 3, "TWO") + entry;
  more.replace(more.size() - 7, 3, "SIX");
  bytes.insert(end, more);
  const std::size_t record = end + more.size();
  bytes[record + 8] = bytes[record + 10] = 3;
  bytes[record + 12] = static_cast<char>(3 * entry.size());
  const fs::path arch = archive("SHARED.ZIP", bytes);
  const fs::path w = work("w");
  const auto rows = test_rows(Fam::kZip, run({"PKUNZIP", "-T", arch.string()}, w).out);
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& [name, good] : rows) EXPECT_EQ(good, name == "ONE.TXT") << name;
  EXPECT_EQ(run({"pkunzip", "-X", arch.string(), "ONE.TXT"}, w).status, 0);
  const Ran x = run({"pkunzip", "-X", arch.string(), "TWO.TXT"}, w);
  EXPECT_NE(x.out.find("TWO.TXT is damaged"), std::string::npos) << x.out;
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(w), {}).size(), 1u);
}

TEST_F(StandIn, AMemberMakingMoreOrFewerBytesThanItsHeaderSaysIsDamaged) {
  // ZEROS.BIN deflates 8 MB of zeros to a few kilobytes; both headers are
  // made to say 1,000 bytes, its CRC kept. unzip -t would inflate it all and
  // call it good; extraction stops at byte 1,001. SHORT.TXT's headers say 50
  // bytes more than its data make, which unzip -t calls good too.
  const fs::path src = work("src");
  spit(src / "ZEROS.BIN", std::string(8u << 20, '\0'));
  spit(src / "GOOD.TXT", "an honest member\r\n");
  spit(src / "SHORT.TXT", std::string(300, 's'));
  const fs::path arch = root_ / "arch" / "FORGED.ZIP";
  ASSERT_EQ(run({"zip", "-q", arch.string(), "ZEROS.BIN", "GOOD.TXT", "SHORT.TXT"}, src).status, 0);
  std::string bytes = slurp(arch);
  const Catalogue cat =
      read_zip({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  ASSERT_EQ(cat.members.size(), 3u);
  std::size_t central = bytes.find("PK\x01\x02");
  for (std::size_t i : {0u, 2u}) {
    std::string length;
    put32(length, i == 0 ? 1000 : 350);
    bytes.replace(cat.members[i].header_offset + 22, 4, length);
    while (bytes.compare(central + 46, cat.members[i].stored_name.size(),
                         cat.members[i].stored_name) != 0) {
      central = bytes.find("PK\x01\x02", central + 1);
    }
    bytes.replace(central + 24, 4, length);
  }
  spit(arch, bytes);
  const fs::path w = work("w");
  const auto rows = test_rows(Fam::kZip, run({"PKUNZIP", "-T", arch.string()}, w).out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("ZEROS.BIN"), false));
  EXPECT_EQ(rows[1], std::make_pair(std::string("GOOD.TXT"), true));
  EXPECT_EQ(rows[2], std::make_pair(std::string("SHORT.TXT"), false));
  for (const char* name : {"ZEROS.BIN", "SHORT.TXT"}) {
    EXPECT_NE(run({"pkunzip", "-X", arch.string(), name}, w).status, 0);
  }
  EXPECT_TRUE(fs::is_empty(w));
}

TEST_F(StandIn, EachMemberIsJudgedOnItsOwnBytesWhateverItsNeighboursMake) {
  // Stored, deflated and imploded members side by side (each method marks
  // the members' bounds its own way), one that unzip skips (its headers ask
  // for a version it cannot do: it makes no byte at all), one whose data
  // make their length with another CRC, and one cut short of its length.
  const fs::path src = work("src"), w = work("w");
  const fs::path arch = root_ / "arch" / "MIXED.ZIP";
  std::string text;
  for (int line = 0; line < 300; ++line) text += std::to_string(line * 7919) + " words\r\n";
  for (const char* name : {"A.TXT", "SKIP.TXT", "FLIP.TXT", "SHORT.TXT", "Z.TXT"}) {
    spit(src / name, std::string(name) + text);
  }
  spit(src / "STORED.BIN", text.substr(0, 700));
  ASSERT_EQ(run({"zip", "-q", arch.string(), "A.TXT", "SKIP.TXT", "FLIP.TXT"}, src).status, 0);
  ASSERT_EQ(run({"zip", "-q", "-0", arch.string(), "STORED.BIN"}, src).status, 0);
  ASSERT_EQ(run({"zip", "-q", arch.string(), "SHORT.TXT", "Z.TXT"}, src).status, 0);
  std::string bytes = slurp(arch);
  const Catalogue cat =
      read_zip({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  ASSERT_EQ(cat.members.size(), 6u);
  std::size_t central = bytes.find("PK\x01\x02");
  for (const Member& m : cat.members) {
    while (bytes.compare(central + 46, m.stored_name.size(), m.stored_name) != 0) {
      central = bytes.find("PK\x01\x02", central + 1);
    }
    std::string field;
    if (m.stored_name == "SKIP.TXT") {
      put16(field, 63);
      bytes.replace(m.header_offset + 4, 2, field);
      bytes.replace(central + 6, 2, field);
    } else if (m.stored_name == "FLIP.TXT") {
      put32(field, m.crc ^ 1);
      bytes.replace(m.header_offset + 14, 4, field);
      bytes.replace(central + 16, 4, field);
    } else if (m.stored_name == "SHORT.TXT") {
      put32(field, static_cast<std::uint32_t>(m.length + 5));
      bytes.replace(m.header_offset + 22, 4, field);
      bytes.replace(central + 24, 4, field);
    }
  }
  const fs::path mixed = archive("MIXED2.ZIP", bytes);
  const Ran t = run({"PKUNZIP", "-T", mixed.string()}, w);
  std::vector<std::string> rows;
  for (const std::string& line : lines_of(t.out)) {
    if (line.rfind("Testing: ", 0) == 0) rows.push_back(line.substr(9));
  }
  const std::vector<std::string> want = {
      "A.TXT         OK",        "SKIP.TXT      unsupported method",
      "FLIP.TXT      CRC error", "STORED.BIN    OK",
      "SHORT.TXT     damaged",   "Z.TXT         OK"};
  EXPECT_EQ(rows, want) << t.out;
  // The era archive of imploded members: every row good, and one damaged
  // byte fails its own member only.
  const std::string era = slurp(fs::path(ARKS_TESTDATA_DIR) / "IMPLODE5.ZIP");
  const Catalogue era_cat =
      read_zip({reinterpret_cast<const unsigned char*>(era.data()), era.size()});
  ASSERT_EQ(era_cat.members.size(), 5u);
  std::string spoilt = era;
  const Member& third = era_cat.members[2];
  spoilt[third.data_offset + third.packed / 2] ^= 0x21;
  for (const auto& [file, bad] :
       {std::pair{archive("ERA.ZIP", era), -1}, std::pair{archive("ERA2.ZIP", spoilt), 2}}) {
    const auto era_rows = test_rows(Fam::kZip, run({"PKUNZIP", "-T", file.string()}, w).out);
    ASSERT_EQ(era_rows.size(), 5u) << file;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(era_rows[i].second, i != bad) << file << " row " << i;
  }
  EXPECT_TRUE(fs::is_empty(w));
}

// A one-member ZIP of `data` under a header that says `method`, `length`,
// `crc` and `version_needed` (make_zip's, patched).
std::string patched_zip(const std::string& data, std::uint16_t method, std::uint32_t length,
                        std::uint32_t crc, std::uint16_t version_needed) {
  std::string zip = testing::make_zip({{"E.TXT", data}});
  const std::size_t cd = 30 + 5 + data.size();
  auto put = [&zip](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) zip[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  for (const std::size_t header : {std::size_t{0}, cd + 2}) {
    put(header + 4, version_needed, 2);
    put(header + 8, method, 2);
    put(header + 14, crc, 4);
    put(header + 22, length, 4);
  }
  return zip;
}

TEST_F(StandIn, MembersTheStandInDoesNotJudgeForSureKeepUnzipsVerdict) {
  // What unzip says of these is the row, though a stored or deflated member
  // is most often judged without it: an empty deflate stream (a final fixed
  // block, no byte) under a header of 100 bytes is what unzip -t calls a
  // CRC error; a stored member that needs version 6.3 is skipped by unzip.
  const std::string hundred(100, 'x');
  const std::uint32_t crc = crc32_update(0, hundred.data(), hundred.size());
  const fs::path w = work("w");
  const struct {
    const char* what;
    std::string zip;
    const char* row;
    const char* extracted;
  } cases[] = {
      {"empty stream", patched_zip(std::string("\x03\x00", 2), 8, 100, crc, 20), "CRC error",
       "PKUNZIP: E.TXT is damaged, not extracted"},
      {"version 6.3", patched_zip(hundred, 0, 100, crc, 63), "unsupported method",
       "PKUNZIP: E.TXT is damaged, not extracted"},
      {"good deflated", patched_zip(std::string("\xab\xa8\xa0\x3d\x00\x00", 6), 8, 100, crc, 20),
       "OK", "Extracting: E.TXT"},
  };
  for (const auto& c : cases) {
    const fs::path zip = archive("E.ZIP", c.zip);
    const std::string out = run({"PKUNZIP", "-T", zip.string()}, w).out;
    EXPECT_NE(out.find(std::string("Testing: E.TXT         ") + c.row + "\r\n"), std::string::npos)
        << c.what << "\n"
        << out;
    const std::string x = run({"pkunzip", "-X", zip.string(), "E.TXT"}, w).out;
    EXPECT_NE(x.find(c.extracted), std::string::npos) << c.what << "\n" << x;
    EXPECT_EQ(fs::exists(w / "E.TXT"), std::string(c.row) == "OK") << c.what;
    if (fs::exists(w / "E.TXT")) {
      EXPECT_EQ(slurp(w / "E.TXT"), hundred) << c.what;
    }
    fs::remove(w / "E.TXT");
  }
}

TEST_F(StandIn, AZipDamagedInEveryMemberIsJudgedInOneOrTwoUnzipRuns) {
  // 300 deflated members, each with one byte of its data changed, and an
  // unzip on the path that counts its runs. Every row is bad, and the rows
  // come from one or two runs, not one a member; the intact archive takes one.
  const fs::path src = work("src"), tools = work("tools"), w = work("w");
  const fs::path arch = root_ / "arch" / "ALL.ZIP";
  std::vector<std::string> argv = {"zip", "-q", arch.string()};
  for (int i = 0; i < 300; ++i) {
    const std::string name = "M" + std::to_string(1000 + i) + ".TXT";
    std::string text;
    for (int line = 0; line < 40; ++line) text += std::to_string(i * line * 7919) + " words\r\n";
    spit(src / name, text);
    argv.push_back(name);
  }
  ASSERT_EQ(run(argv, src).status, 0);
  const fs::path count = root_ / "unzip-runs";
  const std::string path = std::getenv("PATH");
  spit(tools / "unzip",
       "#!/bin/sh\necho run >> '" + count.string() + "'\nPATH='" + path + "' exec unzip \"$@\"\n");
  fs::permissions(tools / "unzip", fs::perms::owner_all);
  const std::vector<std::string> env = {"PATH=" + tools.string() + ":" + path};
  auto runs = [&] {
    const std::string text = fs::exists(count) ? slurp(count) : "";
    fs::remove(count);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  auto rows = test_rows(Fam::kZip, run({"PKUNZIP", "-T", arch.string()}, w, env).out);
  ASSERT_EQ(rows.size(), 300u);
  for (const auto& [name, good] : rows) EXPECT_TRUE(good) << name;
  // Intact deflated members are inflated by the stand-in itself.
  EXPECT_EQ(runs(), 0u);

  std::string bytes = slurp(arch);
  const Catalogue cat =
      read_zip({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  ASSERT_EQ(cat.members.size(), 300u);
  for (const Member& m : cat.members) {
    bytes[m.data_offset + m.packed / 2] =
        static_cast<char>(bytes[m.data_offset + m.packed / 2] ^ 0x5a);
  }
  const fs::path bad = archive("BAD.ZIP", bytes);
  const Ran t = run({"PKUNZIP", "-T", bad.string()}, w, env);
  rows = test_rows(Fam::kZip, t.out);
  ASSERT_EQ(rows.size(), 300u) << t.out;
  for (const auto& [name, good] : rows) EXPECT_FALSE(good) << name;
  // One run gives every verdict; a second (unzip -t) only for members that
  // made no byte at all.
  EXPECT_LE(runs(), 2u) << t.out;
  // Each row still says what its member has: "CRC error" when it makes its
  // length with another CRC, "damaged" when it makes more or fewer bytes.
  std::map<std::string, std::uint64_t> length_of;
  for (const Member& m : cat.members) length_of[m.stored_name] = m.length;
  for (const std::string& line : lines_of(t.out)) {
    if (line.rfind("Testing: ", 0) != 0) continue;
    const std::string name = trim(line.substr(9, 12));
    const std::size_t made = run({"unzip", "-p", bad.string(), name}, w).out.size();
    EXPECT_EQ(line.substr(23), made == length_of[name] ? "CRC error" : "damaged") << line;
  }
}

TEST_F(StandIn, AZipBombStopsAtItsHeadersLengthNotAtTheDisksEnd) {
  // 200 MB of zeros deflate to some 200 KB; both headers say 1,000 bytes.
  // The stand-in runs under a file-size limit of 4 MB: were the member
  // written until the data ended, the limit (a full disk) would stop it and
  // the message would say the file cannot be written. The size check stops
  // it first, at byte 1,001, both where the tool writes into the file
  // (extraction) and where it writes to the stand-in (test).
  const fs::path src = work("src"), w = work("w");
  {
    std::ofstream zeros(src / "BOMB.BIN", std::ios::binary);
    const std::string mb(1u << 20, '\0');
    for (int i = 0; i < 200; ++i) zeros << mb;
  }
  const fs::path arch = root_ / "arch" / "BOMB.ZIP";
  ASSERT_EQ(run({"zip", "-q", "-1", arch.string(), "BOMB.BIN"}, src).status, 0);
  fs::remove(src / "BOMB.BIN");
  std::string bytes = slurp(arch);
  const Catalogue cat =
      read_zip({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  ASSERT_EQ(cat.members.size(), 1u);
  std::string length;
  put32(length, 1000);
  bytes.replace(cat.members[0].header_offset + 22, 4, length);
  bytes.replace(bytes.find("PK\x01\x02") + 24, 4, length);
  spit(arch, bytes);
  const std::string pk = (fs::path(ARKS_BIN_DIR) / "pkunzip").string();
  const Ran x = run({"prlimit", "--fsize=4000000", pk, "-X", arch.string(), "BOMB.BIN"}, w);
  EXPECT_NE(x.status, 0);
  EXPECT_NE(x.out.find("BOMB.BIN is damaged, not extracted"), std::string::npos) << x.out;
  EXPECT_TRUE(fs::is_empty(w));
  const auto rows =
      test_rows(Fam::kZip, run({"prlimit", "--fsize=4000000", pk, "-T", arch.string()}, w).out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("BOMB.BIN"), false));
  EXPECT_TRUE(fs::is_empty(w));
}

TEST_F(StandIn, AMemberTheFreeDiskCannotHoldIsRefusedBeforeAByteIsWritten) {
  // An honest bomb: 100 MB of zeros deflated to some 100 KB, beside a small
  // member, extracted into a work folder on a file system of 64 MiB (a
  // mount of its own, in a mount namespace of its own).
  const fs::path src = work("src"), w = work("w");
  {
    std::ofstream zeros(src / "HUGE.BIN", std::ios::binary);
    const std::string mb(1u << 20, '\0');
    for (int i = 0; i < 100; ++i) zeros << mb;
  }
  spit(src / "SMALL.TXT", std::string(300000, 's'));
  const fs::path arch = root_ / "arch" / "HUGE.ZIP";
  ASSERT_EQ(run({"zip", "-q", "-1", arch.string(), "HUGE.BIN", "SMALL.TXT"}, src).status, 0);
  fs::remove_all(src);
  const std::string pk = (fs::path(ARKS_BIN_DIR) / "pkunzip").string();
  auto in_small_disk = [&](const std::string& member) {
    return run({"unshare", "-m", "sh", "-c",
                "mount -t tmpfs -o size=64m none \"$0\" || exit 99; cd \"$0\" && \"$1\" -X "
                "\"$2\" \"$3\"; echo status $?; ls -A",
                w.string(), pk, arch.string(), member},
               root_);
  };
  const Ran huge = in_small_disk("HUGE.BIN");
  if (huge.status == 99) GTEST_SKIP() << "no tmpfs mount here: " << huge.out;
  EXPECT_NE(huge.out.find("PKUNZIP: HUGE.BIN needs 104857600 bytes, more than the disk has free, "
                          "not extracted"),
            std::string::npos)
      << huge.out;
  // The disk had no room: errorlevel 50, not a damaged member's 1.
  EXPECT_EQ(huge.out.substr(huge.out.find("status")), "status 50\n") << "no file is left";
  const Ran small = in_small_disk("SMALL.TXT");
  EXPECT_NE(small.out.find("  Extracting: SMALL.TXT"), std::string::npos) << small.out;
  EXPECT_NE(small.out.find("status 0\nSMALL.TXT\n"), std::string::npos) << small.out;
}

TEST_F(StandIn, AMemberOverTheFileSizeLimitIsNoRoomOfEveryFamily) {
  // 300 KB of one member, under a file-size limit of 100 KB: the disk has
  // room, the limit has not. Each family refuses it before a byte is
  // written and says so by errorlevel 50, whichever way it writes the
  // member (unzip for the deflated ZIP one, unar for PAK, the stand-in
  // itself for a stored LZH one); a small member still comes out.
  for (const Family* f : {&kZip, &kPak, &kIce}) {
    SCOPED_TRACE(f->ext);
    const fs::path src = work("src"), w = work("w");
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + " of it\r\n";
    spit(src / "BIG.TXT", text);
    spit(src / "SMALL.TXT", "small\r\n");
    const fs::path arch = root_ / "arch" / ("LIMIT" + f->ext);
    fs::remove(arch);
    for (const char* name : {"BIG.TXT", "SMALL.TXT"}) {
      if (f->fam == Fam::kZip) {
        ASSERT_EQ(run({"zip", "-q", arch.string(), name}, src).status, 0);
      } else {
        ASSERT_EQ(run({f->add_prog, f->add_switch, arch.string(), name}, src).status, 0);
      }
    }
    std::string prog = f->extract_prog;
    for (char& c : prog) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    prog = (fs::path(ARKS_BIN_DIR) / prog).string();
    const Ran big =
        run({"prlimit", "--fsize=100000", prog, f->extract_switch, arch.string(), "BIG.TXT"}, w);
    EXPECT_EQ(big.status, 50) << big.out;
    EXPECT_NE(big.out.find("BIG.TXT needs " + std::to_string(text.size()) +
                           " bytes, more than the disk has free, not extracted"),
              std::string::npos)
        << big.out;
    EXPECT_TRUE(fs::is_empty(w));
    const Ran small =
        run({"prlimit", "--fsize=100000", prog, f->extract_switch, arch.string(), "SMALL.TXT"}, w);
    EXPECT_EQ(small.status, 0) << small.out;
    EXPECT_EQ(slurp(w / "SMALL.TXT"), "small\r\n");
  }
}

TEST_F(StandIn, ExtractionsAtOnceThatTheDiskCannotAllHoldAreWholeOrNoRoom) {
  // Three extractions of one 24 MiB member at the same time, each in a
  // folder of its own on one tmpfs of 68 MiB (three callers reading one
  // big member in a shared work folder). Each fits alone; all three do not.
  // Every one either extracts the member whole, or takes nothing and says
  // the disk had no room (errorlevel 50): none fails half-way as damaged,
  // and at most two come out.
  if (run({"unshare", "-m", "true"}, root_).status != 0)
    GTEST_SKIP() << "no mount namespace of our own here (it needs root)";
  const fs::path src = work("src"), w = work("w");
  constexpr std::size_t kLength = 24u << 20;
  {
    std::ofstream zeros(src / "BIG.BIN", std::ios::binary);
    const std::string mb(1u << 20, '\0');
    for (std::size_t i = 0; i < kLength / mb.size(); ++i) zeros << mb;
  }
  const fs::path arch = root_ / "arch" / "BIG.ZIP";
  ASSERT_EQ(run({"zip", "-q", "-1", arch.string(), "BIG.BIN"}, src).status, 0);
  fs::remove_all(src);
  const std::string pk = (fs::path(ARKS_BIN_DIR) / "pkunzip").string();
  const Ran three = run(
      {"unshare", "-m", "sh", "-c",
       "mount -t tmpfs -o size=68m none \"$0\" || exit 99; cd \"$0\" || exit 98\n"
       "for n in 1 2 3; do mkdir X$n; (cd X$n && \"$1\" -X \"$2\" BIG.BIN > OUT; echo $? > RC) & "
       "done\n"
       "wait\n"
       "for n in 1 2 3; do echo \"run $(cat X$n/RC) $(stat -c %s X$n/BIG.BIN 2>/dev/null || echo "
       "none)\"; cat X$n/OUT; done",
       w.string(), pk, arch.string()},
      root_);
  if (three.status == 99) GTEST_SKIP() << "no tmpfs mount here (it needs root): " << three.out;
  ASSERT_EQ(three.status, 0) << three.out;
  int whole = 0, refused = 0;
  std::istringstream lines(three.out);
  for (std::string line; std::getline(lines, line);) {
    if (line == "run 0 " + std::to_string(kLength)) ++whole;
    if (line == "run 50 none") ++refused;
  }
  EXPECT_EQ(whole + refused, 3) << three.out;
  EXPECT_LE(whole, 2) << three.out;
  const std::string no_room = "PKUNZIP: BIG.BIN needs " + std::to_string(kLength) +
                              " bytes, more than the disk has free, not extracted";
  int told = 0;
  for (std::size_t at = three.out.find(no_room); at != std::string::npos;
       at = three.out.find(no_room, at + 1))
    ++told;
  EXPECT_EQ(told, refused) << three.out;
  EXPECT_EQ(three.out.find("damaged"), std::string::npos) << three.out;
}

TEST_F(StandIn, AStoredMemberWhoseSizesDifferIsDamaged) {
  // 50 stored bytes whose header says 20, with the CRC of the first 20: the
  // reference tools test the 20 and call them good; extraction gets 50.
  const std::string data(50, 'y');
  const std::uint16_t crc = crc16_update(0, data.data(), 20);
  std::string arc = testing::make_arc({{"SIZES.TXT", data}, {"OK.TXT", "fine"}});
  std::string field;
  put16(field, crc);
  put32(field, 20);
  arc.replace(23, 6, field);
  std::string lzh = testing::lzh_level0({"SIZES.TXT", data});
  lzh.replace(11, 4, std::string("\x14\0\0\0", 4));
  lzh.replace(22 + 9, 2, field.substr(0, 2));
  unsigned sum = 0;
  for (std::size_t i = 2; i < std::size_t{2} + static_cast<unsigned char>(lzh[0]); ++i)
    sum += static_cast<unsigned char>(lzh[i]);
  lzh[1] = static_cast<char>(sum & 0xff);
  lzh = testing::lzh_end(lzh + testing::lzh_level0({"OK.TXT", "fine"}));
  for (const auto& [f, bytes] : {std::pair{&kPak, arc}, std::pair{&kIce, lzh}}) {
    const fs::path arch = archive("SIZES" + f->ext, bytes);
    const fs::path w = work("w");
    const auto rows = test_rows(f->fam, run({f->test_prog, f->test_switch, arch.string()}, w).out);
    ASSERT_EQ(rows.size(), 2u) << f->ext;
    EXPECT_EQ(rows[0], std::make_pair(std::string("SIZES.TXT"), false)) << f->ext;
    EXPECT_EQ(rows[1], std::make_pair(std::string("OK.TXT"), true)) << f->ext;
    EXPECT_NE(run({f->extract_prog, f->extract_switch, arch.string(), "SIZES.TXT"}, w).status, 0);
    EXPECT_TRUE(fs::is_empty(w));
  }
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own memory needs no limit
TEST_F(StandIn, AMembersDataAreNeverCopiedIntoMemory) {
  // A stored member of 24 MB of zeros (a hole in a sparse file), tested and
  // extracted by a stand-in allowed 12 MB of memory of its own.
  constexpr std::uint32_t kSize = 24u << 20;
  const std::string zeros(kSize, '\0');
  const std::uint32_t crc = crc32_update(0, zeros.data(), zeros.size());
  const std::string one = testing::make_zip({{"BIG.BIN", "x"}});
  std::string local = one.substr(0, one.find("x", 30)),
              central = one.substr(one.find("PK\x01\x02"));
  for (std::string* header : {&local, &central}) {
    const std::size_t at = header == &local ? 14 : 16;
    std::string fields;
    put32(fields, crc);
    put32(fields, kSize);
    put32(fields, kSize);
    header->replace(at, 12, fields);
  }
  const std::size_t end = central.find("PK\x05\x06");
  std::string offset;
  put32(offset, static_cast<std::uint32_t>(local.size() + kSize));
  central.replace(end + 16, 4, offset);
  const fs::path arch = root_ / "arch" / "BIG.ZIP";
  {
    std::ofstream out(arch, std::ios::binary);
    out << local;
    out.seekp(kSize, std::ios::cur);
    out << central;
  }
  const fs::path w = work("w");
  const std::string limit = "--data=" + std::to_string(12u << 20);
  const auto rows = test_rows(
      Fam::kZip,
      run({"prlimit", limit, (fs::path(ARKS_BIN_DIR) / "pkunzip").string(), "-T", arch.string()}, w)
          .out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("BIG.BIN"), true));
  const Ran x = run({"prlimit", limit, (fs::path(ARKS_BIN_DIR) / "pkunzip").string(), "-X",
                     arch.string(), "BIG.BIN"},
                    w);
  EXPECT_EQ(x.status, 0) << x.out;
  EXPECT_EQ(fs::file_size(w / "BIG.BIN"), kSize);
}
#endif

// Lists the names the reference tool sees, via lsar, and its own test verdict.
std::vector<std::string> reference_names(const fs::path& arch, const fs::path& dir) {
  const std::vector<std::string> out = [&] {
    std::vector<std::string> l;
    std::string text = run({"lsar", arch.string()}, dir).out, cur;
    for (char c : text) {
      if (c == '\n') {
        l.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return l;
  }();
  std::vector<std::string> names(out.begin() + (out.empty() ? 0 : 1), out.end());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(StandIn, PersonalArchivesGrowOneMemberAtATime) {
  struct Case {
    const Family* f;
    std::vector<std::string> tool_test;  // the reference integrity test
  } cases[] = {
      {&kZip, {"unzip", "-t"}},
      {&kIce, {"lhasa", "t"}},
      {&kPak, {"lsar", "-t"}},
  };
  for (const Case& c : cases) {
    const fs::path w = work("w");
    const fs::path personal = root_ / "arch" / ("MYFILE01" + c.f->ext);
    const std::map<std::string, std::string> files = {
        {"README.DOC", "read me\r\n"}, {"DATA.BIN", std::string(5000, '\x07')}, {"NOTES.TXT", "n"}};
    for (const auto& [name, data] : files) {
      spit(w / name, data);
      const Ran add = run({c.f->add_prog, c.f->add_switch, personal.string(), name}, w);
      EXPECT_EQ(add.status, 0) << add.out;
      fs::remove(w / name);
    }
    spit(w / "NOTES.TXT", "notes, replaced");  // the same name again replaces it
    EXPECT_EQ(run({c.f->add_prog, c.f->add_switch, personal.string(), "NOTES.TXT"}, w).status, 0);
    std::vector<std::string> tool = c.tool_test;
    tool.push_back(personal.string());
    EXPECT_EQ(run(tool, w).status, 0) << c.f->ext;
    EXPECT_EQ(reference_names(personal, w),
              (std::vector<std::string>{"DATA.BIN", "NOTES.TXT", "README.DOC"}))
        << c.f->ext;
    const fs::path out = work("out");
    EXPECT_EQ(
        run({c.f->extract_prog, c.f->extract_switch, personal.string(), "notes.txt"}, out).status,
        0);
    EXPECT_EQ(slurp(out / "notes.txt"), "notes, replaced") << c.f->ext;

    // Every member extracts as the reference tool extracts it (lhasa shows
    // level 0 names in small letters; unar counts from 0 in archive order,
    // where the replaced member went last).
    const bool lzh = c.f->fam == Fam::kIce;
    check_extracts_like_reference(*c.f, personal, work("w"),
                                  {{"DATA.BIN", lzh ? "data.bin" : "DATA.BIN", 0},
                                   {"README.DOC", lzh ? "readme.doc" : "README.DOC", 1},
                                   {"NOTES.TXT", lzh ? "notes.txt" : "NOTES.TXT", 2}});
    // And a damaged byte in one member's data shows in that member's row.
    const std::uint64_t at = c.f->fam == Fam::kZip
                                 ? zip_data_offset(personal, "DATA.BIN")
                                 : slurp(personal).find(files.at("DATA.BIN")) + 2500;
    check_test_rows(*c.f, personal, work("w"), at, "DATA.BIN", 3);
  }
}

TEST_F(StandIn, PersonalArchivesOfEveryFamilyHaveTheModeOfANewFile) {
  // Whatever writer made it (zip renames its 0600 temporary archive into
  // place, our own writers theirs), new or added to: 0666 under the umask.
  struct Umask {
    mode_t saved;
    explicit Umask(mode_t mask) : saved(umask(mask)) {}
    ~Umask() { umask(saved); }
  };
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const Umask set(mask);
    for (const Family* f : {&kZip, &kPak, &kIce}) {
      SCOPED_TRACE(f->ext + " under umask " + std::to_string(mask));
      const fs::path w = work("w");
      const fs::path personal = root_ / "arch" / ("MYFILE01" + f->ext);
      fs::remove(personal);
      for (const char* name : {"ONE.TXT", "TWO.TXT", "ONE.TXT"}) {  // new, added to, replaced
        spit(w / name, std::string("the text of ") + name + "\r\n");
        const Ran add = run({f->add_prog, f->add_switch, personal.string(), name}, w);
        ASSERT_EQ(add.status, 0) << add.out;
        struct stat st {};
        ASSERT_EQ(stat(personal.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << name;
      }
      // Nothing of the writers' temporary files is left beside it.
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(root_ / "arch"))
        left.push_back(e.path().filename());
      EXPECT_EQ(left, (std::vector<std::string>{"MYFILE01" + f->ext}));
      fs::remove(personal);
    }
  }
}

TEST_F(StandIn, AnAddTheFileSizeLimitRefusesIsNoRoomAndLeavesTheArchiveWhole) {
  // A personal archive of one small member, then a 300 KB file added under
  // a file-size limit of 100 KB: each family fails the add with errorlevel
  // 50 (our writers by the write's EFBIG, zip by its write failure), and the
  // archive keeps its member, nothing half-written beside it.
  for (const Family* f : {&kZip, &kPak, &kIce}) {
    SCOPED_TRACE(f->ext);
    const fs::path w = work("w");
    const fs::path personal = root_ / "arch" / ("MYFILE01" + f->ext);
    fs::remove(personal);
    spit(w / "SMALL.TXT", "small\r\n");
    ASSERT_EQ(run({f->add_prog, f->add_switch, personal.string(), "SMALL.TXT"}, w).status, 0);
    const std::string before = slurp(personal);
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i * 7919) + " ";
    spit(w / "BIG.TXT", big);
    std::string prog = f->add_prog;
    for (char& c : prog) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Ran add = run({"prlimit", "--fsize=100000", (fs::path(ARKS_BIN_DIR) / prog).string(),
                         f->add_switch, personal.string(), "BIG.TXT"},
                        w);
    EXPECT_EQ(add.status, 50) << add.out;
    EXPECT_EQ(slurp(personal), before);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(root_ / "arch"))
      left.push_back(e.path().filename());
    EXPECT_EQ(left, (std::vector<std::string>{"MYFILE01" + f->ext}));
    fs::remove(personal);
  }
}

TEST_F(StandIn, APersonalArchiveThatIsNoRegularFileIsLeftAlone) {
  for (const Family* f : {&kZip, &kPak, &kIce}) {
    const fs::path w = work("w"), away = work("away");
    spit(w / "NEW.TXT", "new member\r\n");
    const fs::path target = away / ("OTHER" + f->ext);
    ASSERT_EQ(run({f->add_prog, f->add_switch, target.string(), "NEW.TXT"}, w).status, 0);
    const std::string before = slurp(target);
    // A link to an archive elsewhere, a pipe, a folder.
    const fs::path link = root_ / "arch" / ("LINK" + f->ext),
                   pipe = root_ / "arch" / ("PIPE" + f->ext),
                   folder = root_ / "arch" / ("DIR" + f->ext);
    fs::create_symlink(target, link);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_directory(folder);
    for (const fs::path& personal : {link, pipe, folder}) {
      const Ran add = run({f->add_prog, f->add_switch, personal.string(), "NEW.TXT"}, w);
      EXPECT_EQ(add.status, 1) << personal << "\n" << add.out;
    }
    EXPECT_EQ(slurp(target), before) << f->ext;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_empty(folder));
    for (const fs::path& p : {link, pipe, folder}) fs::remove(p);
  }
}

TEST_F(StandIn, HostileMembersAreExtractedAsOneSafeFile) {
  const std::string long_name = std::string(300, 'n') + ".txt";
  const std::vector<Entry> entries = {
      {"../../escape.txt", "up"},
      {"/tmp/absolute.txt", "abs"},
      {"link", "/etc/passwd", S_IFLNK | 0777},
      {"a>b|c&d;e\"f g.txt", "shell"},
      {long_name, "long"},
      {"dup.txt", "first"},
      {"x/dup.txt", "second"},
      {"dir/../../../up2.txt", "up2"},
  };
  std::vector<Entry> arc_entries;  // ARC names hold 12 characters
  for (const char* n : {"..\\ESC.TXT", "A>B|C&D;E", "DUP.TXT", "dup.txt", "\"Q\" R.TXT"}) {
    arc_entries.push_back({n, std::string("arc ") + n});
  }
  std::string lzh;
  for (const Entry& e : entries)
    lzh += testing::lzh_level2(e, e.name == "x/dup.txt" ? "../.." : "");
  struct Case {
    const Family* f;
    fs::path arch;
    std::size_t count;
  } cases[] = {
      {&kZip, archive("HOSTILE.ZIP", testing::make_zip(entries)), entries.size()},
      {&kIce, archive("HOSTILE.ICE", testing::lzh_end(lzh)), entries.size()},
      {&kPak, archive("HOSTILE.ARC", testing::make_arc(arc_entries)), arc_entries.size()},
  };
  for (const Case& c : cases) {
    const fs::path w = work("w");
    const Ran listing = run({c.f->list_prog, c.f->list_switch, c.arch.string()}, w);
    const std::vector<std::string> names = listed_names(c.f->fam, listing.out);
    ASSERT_EQ(names.size(), c.count) << listing.out;
    std::set<std::string> unique;
    for (const std::string& n : names) {
      EXPECT_EQ(n.find_first_of(" <>|&;\"/\\:*?"), std::string::npos) << n;
      EXPECT_LE(n.size(), 12u) << n;
      EXPECT_TRUE(unique.insert(dos::ascii_upper(n)).second) << n;
    }
    for (const std::string& n : names) {
      const fs::path wd = work("w");
      const Ran x = run({c.f->extract_prog, c.f->extract_switch, c.arch.string(), n}, wd);
      EXPECT_EQ(x.status, 0) << n << "\n" << x.out;
      const std::vector<fs::path> files = files_outside_archives();
      ASSERT_EQ(files.size(), 1u) << n;
      EXPECT_EQ(files[0], wd / n);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(files[0])));
    }
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
  }
  // A link's text is what its file holds.
  const fs::path wd = work("w");
  run({"pkunzip", "-e", (root_ / "arch" / "HOSTILE.ZIP").string(), "LINK"}, wd);
  EXPECT_EQ(slurp(wd / "LINK"), "/etc/passwd");
}

TEST_F(StandIn, ExtractionNeverWritesThroughALinkOrOutsideTheDirectory) {
  const fs::path arch = archive("A.ZIP", testing::make_zip({{"VICTIM.TXT", "new data"}}));
  const fs::path w = work("w");
  spit(root_ / "target.txt", "keep me");
  fs::create_symlink(root_ / "target.txt", w / "VICTIM.TXT");
  EXPECT_NE(run({"pkunzip", "-e", arch.string(), "VICTIM.TXT"}, w).status, 0);
  EXPECT_EQ(slurp(root_ / "target.txt"), "keep me");
  for (const char* bad : {"../VICTIM.TXT", "/tmp/VICTIM.TXT", "..", "X:VICTIM.TXT"}) {
    EXPECT_NE(run({"pkunzip", "-e", arch.string(), bad}, w).status, 0) << bad;
  }
  fs::remove(root_ / "target.txt");
  fs::remove(w / "VICTIM.TXT");
  EXPECT_EQ(files_outside_archives().size(), 0u);
  spit(w / "VICTIM.TXT", "old file");  // an old regular file is replaced
  EXPECT_EQ(run({"pkunzip", "-e", arch.string(), "victim.txt"}, w).status, 0);
  EXPECT_EQ(slurp(w / "victim.txt"), "new data");
  EXPECT_FALSE(fs::exists(w / "VICTIM.TXT"));
}

TEST_F(StandIn, EncryptedMembersFailWithoutAPrompt) {
  const fs::path src = work("src");
  spit(src / "SECRET.TXT", "top secret\r\n");
  spit(src / "OPEN.TXT", "open\r\n");
  const fs::path arch = root_ / "arch" / "LOCKED.ZIP";
  ASSERT_EQ(run({"zip", "-q", "-P", "pw", arch.string(), "SECRET.TXT"}, src).status, 0);
  ASSERT_EQ(run({"zip", "-q", arch.string(), "OPEN.TXT"}, src).status, 0);
  const fs::path w = work("w");
  const auto rows = test_rows(Fam::kZip, run({"PKUNZIP", "-T", arch.string()}, w).out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("SECRET.TXT"), false));
  EXPECT_EQ(rows[1], std::make_pair(std::string("OPEN.TXT"), true));
  EXPECT_NE(run({"pkunzip", "-X", arch.string(), "SECRET.TXT"}, w).status, 0);
  EXPECT_TRUE(fs::is_empty(w));
}

TEST_F(StandIn, AMethodUnzipCannotDecodeIsUnsupported) {
  // Method 14 (LZMA) in both headers of one member; unzip skips it.
  std::string bytes = testing::make_zip({{"LZMA.TXT", "not really lzma"}, {"PLAIN.TXT", "plain"}});
  bytes[8] = 14;
  bytes[bytes.find("PK\x01\x02") + 10] = 14;
  const fs::path arch = archive("METHODS.ZIP", bytes);
  const fs::path w = work("w");
  const std::string out = run({"PKUNZIP", "-T", arch.string()}, w).out;
  EXPECT_NE(out.find("Testing: LZMA.TXT      unsupported method\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Testing: PLAIN.TXT     OK\r\n"), std::string::npos) << out;
}

TEST_F(StandIn, WithoutTheReferenceToolsNothingPassesAndNothingIsWritten) {
  const fs::path zip = copy_data("IMPLODE5.ZIP", "IMPLODE5.ZIP");
  const fs::path ice = copy_data("LH1.LZH", "LH1.ICE");
  // A stored ARC member is checked without a tool: this one says it is
  // crunched (method 8), which only the tool decodes.
  std::string crunched = testing::make_arc({{"A.TXT", "a"}});
  crunched[1] = 8;
  const fs::path arc = archive("A.ARC", crunched);
  const fs::path w = work("w"), empty = work("empty");
  const std::vector<std::string> no_tools = {"PATH=" + empty.string()};
  for (const auto& [f, path, member] :
       {std::tuple{&kZip, zip, "MAPDEF"}, std::tuple{&kIce, ice, "GPL-2"},
        std::tuple{&kPak, arc, "A.TXT"}}) {
    const auto rows =
        test_rows(f->fam, run({f->test_prog, f->test_switch, path.string()}, w, no_tools).out);
    ASSERT_FALSE(rows.empty());
    for (const auto& [name, good] : rows) EXPECT_FALSE(good) << name;
    EXPECT_NE(run({f->extract_prog, f->extract_switch, path.string(), member}, w, no_tools).status,
              0);
    EXPECT_TRUE(fs::is_empty(w));
  }
}

TEST_F(StandIn, AStopSignalDuringAnExtractionLeavesNoHalfFile) {
  // An unzip that writes part of the member and then hangs: the hang-up
  // comes while the member file is half written. The member is imploded,
  // which only the tool decodes.
  const fs::path tools = work("tools"), temp = work("temp"), w = work("w");
  spit(tools / "unzip", "#!/bin/sh\nprintf 'the first part'\nexec /bin/sleep 60\n");
  fs::permissions(tools / "unzip", fs::perms::owner_all);
  const fs::path arch = copy_data("IMPLODE5.ZIP", "SLOW.ZIP");
  const pid_t pid = start_in(w, {"pkunzip", "-X", arch.string(), "PUTMAP.EXE"},
                             {"PATH=" + tools.string(), "TMPDIR=" + temp.string()});
  ASSERT_GT(pid, 0);
  const fs::path half = w / "PUTMAP.EXE";
  for (int i = 0; i < 2000 && !(fs::exists(half) && fs::file_size(half) > 0); ++i) usleep(5000);
  EXPECT_TRUE(fs::exists(half));
  kill(pid, SIGTERM);  // to the stand-in alone, not to its tool
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(fs::is_empty(w));
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(StandIn, TestRowsOfMoreThan99999MembersStayWithTheirMembers) {
  // The tools see members 100000 and up under six-digit names; the last
  // member's data are damaged.
  constexpr int kCount = 100001;
  std::string members;
  for (int i = 1; i <= kCount; ++i) members += testing::lzh_level0({"F" + std::to_string(i), "d"});
  members[members.size() - 1] = 'X';
  const fs::path arch = archive("MANY.ICE", testing::lzh_end(members));
  const std::string out = run({"ICE", "T", arch.string()}, work("w")).out;
  const std::vector<std::string> l = lines_of(out);
  ASSERT_EQ(l.size(), 2u + kCount);
  EXPECT_EQ(l[2 + 9999], "F10000       Tested ");
  EXPECT_EQ(l[2 + 99999], "F100000      Tested ");
  EXPECT_EQ(l.back(), "F100001      Bad CRC");
  std::size_t good = 0;
  for (const std::string& row : l) good += row.size() == 20 && row.substr(12) == " Tested ";
  EXPECT_EQ(good, static_cast<std::size_t>(kCount - 1));
}

TEST_F(StandIn, AStopSignalDuringAZipAddLeavesTheFolderAsItWas) {
  // A zip that has begun its temporary archive in the folder it was given
  // and then hangs, so the hang-up always comes while that file lies half
  // written (a real zip could finish first on a machine that is slow to
  // send the signal).
  const fs::path tools = work("tools"), w = work("w"), folder = work("myf");
  spit(tools / "zip",
       "#!/bin/sh\n"
       "while [ $# -gt 0 ] && [ \"$1\" != -b ]; do shift; done\n"
       "printf 'half an archive' > \"$2/zi000001\"\n"
       "exec /bin/sleep 60\n");
  fs::permissions(tools / "zip", fs::perms::owner_all);
  spit(w / "NEW.TXT", "new\r\n");
  const fs::path personal = folder / "MYFILE01.ZIP";
  spit(w / "FIRST.TXT", "first\r\n");
  ASSERT_EQ(run({"pkzip", "-u", personal.string(), "FIRST.TXT"}, w).status, 0);
  const std::string before = slurp(personal);
  const pid_t pid =
      start_in(w, {"pkzip", "-u", personal.string(), "NEW.TXT"}, {"PATH=" + tools.string()});
  ASSERT_GT(pid, 0);
  auto entries = [&] { return std::vector<fs::path>(fs::directory_iterator(folder), {}).size(); };
  // zip's work has begun once its folder holds the half-written file.
  auto begun = [&] {
    for (const fs::path& p : std::vector<fs::path>(fs::directory_iterator(folder), {}))
      if (fs::is_directory(p) && !fs::is_empty(p)) return true;
    return false;
  };
  for (int i = 0; i < 2000 && !begun(); ++i) usleep(5000);
  EXPECT_TRUE(begun());
  kill(pid, SIGHUP);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(slurp(personal), before);
}

TEST_F(StandIn, MissingAndGarbageArchivesGiveTheirFailureOutputs) {
  const fs::path w = work("w");
  const std::string junk = "This is not an archive at all.\r\n";
  const fs::path zip = archive("JUNK.ZIP", junk), arc = archive("JUNK.ARC", junk),
                 ice = archive("JUNK.ICE", junk);
  const std::string nope = (root_ / "arch" / "NOPE").string();

  std::vector<std::string> l = lines_of(run({"PKUNZIP", "-vn", nope + ".ZIP"}, w).out);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back().rfind("PKUNZIP: can't find:", 0), 0u);
  l = lines_of(run({"PKUNZIP", "-vn", zip.string()}, w).out);
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[5].rfind("PKUNZIP:", 0), 0u);

  l = lines_of(run({"pak", "v", nope + ".ARC"}, w).out);
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1].substr(0, 9), "Could not");
  l = lines_of(run({"pak", "v", arc.string()}, w).out);
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1].substr(0, 9), "ARCfile c");

  EXPECT_EQ(run({"ICE", "l", nope + ".ICE"}, w).out, "\r\n");
  EXPECT_EQ(run({"ICE", "l", ice.string()}, w).out, "\r\n");

  // A line end or a comma in the archive's own host name moves no line and
  // splits no row.
  const fs::path odd_zip = archive("BAD\rNAME.ZIP", junk);
  l = lines_of(run({"PKUNZIP", "-vn", odd_zip.string()}, w).out);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[3], "Searching ZIP: BAD_NAME.ZIP");
  EXPECT_EQ(l[5].rfind("PKUNZIP:", 0), 0u);
  EXPECT_EQ(run({"pak", "t", (root_ / "arch" / "A,B.PAK").string()}, w).out,
            std::string(pak_banner()) + "\r\nChecking A_B.PAK     , can't find\r\n");

  // Testing them shows an error row, never a clean bill.
  for (const auto& [f, path] :
       {std::pair{&kZip, zip}, std::pair{&kPak, arc}, std::pair{&kIce, ice}}) {
    const auto rows = test_rows(f->fam, run({f->test_prog, f->test_switch, path.string()}, w).out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].second);
    EXPECT_EQ(run({f->extract_prog, f->extract_switch, path.string(), "ANY.TXT"}, w).status, 1);
  }
  EXPECT_TRUE(fs::is_empty(w));
}

// Output that cannot be written (the listing's disk full) is a failure, not
// a listing that ends early with a clean exit.
TEST_F(StandIn, OutputThatCannotBeWrittenFailsTheRun) {
  const fs::path w = work("w");
  const fs::path zip = copy_data("IMPLODE5.ZIP", "IMPLODE5.ZIP");
  const fs::path ice = copy_data("LH1.LZH", "LH1.ICE");
  const struct {
    std::vector<std::string> argv;
  } cases[] = {
      {{"pkunzip", "-vn", zip.string()}},
      {{"pkunzip", "-v", zip.string()}},
      {{"pkunzip", "-t", zip.string()}},
      {{"ice", "l", ice.string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0] + " " + c.argv[1]);
    // The same run to a file succeeds.
    ASSERT_EQ(run(c.argv, w).status, 0);
    dos::SpawnRequest request;
    request.argv = c.argv;
    request.argv[0] = (fs::path(ARKS_BIN_DIR) / c.argv[0]).string();
    request.dir = w.string();
    request.in = dos::Redirect::to_file("/dev/null");
    request.out = dos::Redirect::to_file("/dev/full");
    const pid_t pid = dos::spawn(request);
    ASSERT_GE(pid, 0);
    const int status = dos::wait_for(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
}

}  // namespace
}  // namespace archivers
