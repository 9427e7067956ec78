// Archives in an area's folder told from files that only carry an
// archive's extension, by their headers alone, and FILE_ID.DIZ taken out
// of real archives by the real stand-ins.

#include "tools/archive_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/dos/spawn.h"
#include "platform/dos/temp_dir_for_test.h"

namespace bbs {
namespace {

namespace fs = std::filesystem;

// Joined by plain concatenation with the sample names below, so it has to end in a slash.
const std::string kData = std::string(ARKS_SOURCE_DIR) + "/tests/data/";
const std::string kDiz =
    "  SHIPS & HARBOURS v1.2\r\n  A game of trade on the seven seas\r\n  for one to four "
    "players\r\n";

// Runs a program in `dir` to its end; its exit code.
int run_in(const std::string& dir, std::vector<std::string> argv) {
  // A program that can't be started gives -1, which fails the comparison with 0 in the fixture
  // just as a failing archiver does.
  dos::SpawnRequest r;
  r.argv = std::move(argv);
  r.dir = dir;
  r.in = r.out = r.err = dos::Redirect::to_file("/dev/null");
  const pid_t pid = dos::spawn(r);
  return pid < 0 ? -1 : dos::exit_code(dos::wait_for(pid));
}

// The leading `part` of a file, as a fraction of its length rounded down: 0.6 of 1001 bytes keeps
// 600. A file that cannot be opened gives an empty string.
std::string start_of(const std::string& path, double part) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  return bytes.substr(0, static_cast<std::size_t>(bytes.size() * part));
}

// googletest builds a new fixture for each test, so every test has its own folder with newly made
// archives and can add files to it.
class ArchiveProbeTest : public ::testing::Test {
 protected:
  ArchiveProbeTest() {
    tmp_.write("src/FILE_ID.DIZ", kDiz);
    tmp_.write("src/GAME.EXE", std::string(3000, 'g'));
    // GAME.EXE goes in ahead of FILE_ID.DIZ, here and in the PAK, so the probe has to get past
    // another member to find the description.
    EXPECT_EQ(run_in(tmp_ / "src",
                     {"/usr/bin/zip", "-q", tmp_ / "WITHDIZ.ZIP", "GAME.EXE", "FILE_ID.DIZ"}),
              0);
    EXPECT_EQ(
        run_in(tmp_ / "src", {bin_ + "/pak", "a", tmp_ / "WITHDIZ.PAK", "GAME.EXE", "FILE_ID.DIZ"}),
        0);
    EXPECT_EQ(run_in(tmp_ / "src", {bin_ + "/ice", "a", tmp_ / "WITHDIZ.ICE", "FILE_ID.DIZ"}), 0);
    fs::copy_file(kData + "IMPLODE1.ZIP", tmp_ / "PLAIN.ZIP");
    fs::copy_file(kData + "LH1.LZH", tmp_ / "GAMES.ICE");
    tmp_.write("TEXT.ZIP", "This is a text file, not an archive.\r\n");
    tmp_.write("TEXT.ICE", "This is a text file, not an archive.\r\n");
    tmp_.write("EMPTY.PAK", "");
    // Losing the last 40% takes away the ZIP directory, which TEXT.ZIP lacks too; the table below
    // still wants different messages for the two.
    tmp_.write("CUT.ZIP", start_of(kData + "IMPLODE1.ZIP", 0.6));
    tmp_.write("CUT.ICE", start_of(kData + "LH1.LZH", 0.6));
    // Cut from the PAK made above, so it must come after that archiver run.
    tmp_.write("CUT.PAK", start_of(tmp_ / "WITHDIZ.PAK", 0.3));
  }
  dos::testing::TempDir tmp_;
  const std::string bin_ = ARKS_BIN_DIR;
};

TEST_F(ArchiveProbeTest, FilesThatAreNotWhatTheirExtensionSaysAreTold) {
  struct Case {
    const char* file;
    const char* trouble;  // a piece of it; "" for none
    bool file_id;
  } cases[] = {
      {"PLAIN.ZIP", "", false},
      {"WITHDIZ.ZIP", "", true},
      {"WITHDIZ.PAK", "", true},
      {"WITHDIZ.ICE", "", true},
      {"GAMES.ICE", "", false},
      {"TEXT.ZIP", "it is not a ZIP archive", false},
      {"TEXT.ICE", "it is not an ICE (LZH) archive", false},
      {"EMPTY.PAK", "it is not a PAK archive", false},
      {"CUT.ZIP", "cut short", false},
      {"CUT.ICE", "cut short", false},
      {"CUT.PAK", "cut short", false},
  };
  for (const Case& c : cases) {
    const ArchiveProbe probe = probe_archive(tmp_ / c.file);
    // An empty expectation needs its own exact comparison: find("") succeeds at position 0 in any
    // string, so the search below would accept any trouble.
    if (*c.trouble == '\0') {
      EXPECT_EQ(probe.trouble, "") << c.file;
    } else {
      EXPECT_NE(probe.trouble.find(c.trouble), std::string::npos)
          << c.file << ": " << probe.trouble;
    }
    EXPECT_EQ(probe.has_file_id, c.file_id) << c.file;
    // kDiz is 89 bytes with its CR LFs, so a found description must report 89, and a file without
    // one 0.
    EXPECT_EQ(probe.file_id_length, c.file_id ? kDiz.size() : 0) << c.file;
  }
  EXPECT_NE(probe_archive(tmp_ / "MISSING.ZIP").trouble.find("cannot be read"), std::string::npos);
}

TEST_F(ArchiveProbeTest, TheStandInsTakeOutFileIdDizOfEachFamily) {
  for (const char* file : {"WITHDIZ.ZIP", "WITHDIZ.PAK", "WITHDIZ.ICE"}) {
    std::string trouble;
    // Compared byte for byte, line ends included; an empty result is unequal to kDiz and prints
    // the reason.
    EXPECT_EQ(extract_file_id(bin_, tmp_ / file, trouble), kDiz) << file << ": " << trouble;
  }
  std::string trouble;
  // PLAIN.ZIP passes the probe as a sound archive, yet has no description to take out.
  EXPECT_FALSE(extract_file_id(bin_, tmp_ / "PLAIN.ZIP", trouble));
  EXPECT_EQ(trouble, "it could not be extracted");
  // `trouble` still holds the previous message here, so the check below also shows that a new
  // failure replaces it.
  EXPECT_FALSE(extract_file_id(tmp_ / "nowhere", tmp_ / "WITHDIZ.ZIP", trouble));
  EXPECT_NE(trouble.find("no archiver stand-in pkunzip"), std::string::npos) << trouble;
}

TEST_F(ArchiveProbeTest, AStandInThatHangsIsStoppedWithWhatItStarted) {
  tmp_.write("slow/pkunzip", "#!/bin/sh\nsleep 120\n");
  ::chmod((tmp_ / "slow/pkunzip").c_str(), 0755);
  const auto start = std::chrono::steady_clock::now();
  std::string trouble;
  EXPECT_FALSE(extract_file_id(tmp_ / "slow", tmp_ / "WITHDIZ.ZIP", trouble,
                               std::chrono::milliseconds(300)));
  EXPECT_EQ(trouble, "its extraction took over 300 ms: stopped");
  // A loose bound for slow machines, but half of the script's 120 s sleep, so waiting for the
  // sleep to finish would fail it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace bbs
