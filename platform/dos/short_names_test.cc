/*
 * Checks the short-name rules twice: first on plain lists of strings passed to is_dos_name and
 * dos_names, then through Dos on real files in a temporary folder mounted as drive C. The list
 * tests fix which names count as 8.3, how the others are shortened, and that numbering does not
 * depend on input order. The drive tests check that paths, lookups and listings agree with those
 * names, also after the folder changes.
 */
#include "platform/dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"

namespace dos {
namespace {

// "A.B.C" is the subtle case: is_dos_name splits at the first dot, so the extension is "B.C",
// short enough at three characters, and fails only because a dot is not an allowed character.
// ".PROFILE" fails on its empty stem, "NAME." on a dot with nothing after it.
TEST(ShortNamesTest, ValidDosNamesAreTheirOwn) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"PKZ110.ZIP", true},
      {"pkz110.zip", true},
      {"A", true},
      {"A&B.ZIP", true},
      {"{X}-1_#$.(%)", true},
      {"MYGAME~1.ZIP", true},
      {"ABCDEFGHI.ZIP", false},
      {"ABC.ZIPX", false},
      {"A.B.C", false},
      {"NAME.", false},
      {".PROFILE", false},
      {"My Game.zip", false},
      {"caf\xc3\xa9.zip", false},
      {"A+B.ZIP", false},
      {"A[1].ZIP", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_dos_name(c.name), c.valid) << c.name;
}

TEST(ShortNamesTest, LongNamesGetShortNamesTheDosWay) {
  const std::vector<std::string> entries = {"My Game v1.2.zip",
                                            "caf\xc3\xa9.zip",
                                            "readme.txt",
                                            "Long File Name.Document",
                                            ".profile",
                                            "\xe6\x97\xa5\xe6\x9c\xac.zip",
                                            "a.b.c.d",
                                            "x~y~z.tar.gz",
                                            "MYGAME~1.ZIP",
                                            "My Game v1.3.zip",
                                            "NAME.",
                                            "taken~1"};
  // "MYGAME~1.ZIP" stands late in the list but is valid, so it keeps its name and the two "My
  // Game" files start at ~2. "x~y~z.tar.gz" splits at its last dot and loses its tildes and inner
  // dot, which leaves XYZTAR and GZ.
  const std::vector<std::string> expected = {
      "MYGAME~2.ZIP", "CAF~1.ZIP",   "README.TXT",   "LONGFI~1.DOC", "PROFIL~1", "NONAME~1.ZIP",
      "ABC~1.D",      "XYZTAR~1.GZ", "MYGAME~1.ZIP", "MYGAME~3.ZIP", "NAME~1",   "TAKEN~1"};
  EXPECT_EQ(dos_names(entries), expected);
}

TEST(ShortNamesTest, NamesStayTheSameWhateverOrderTheFolderIsReadIn) {
  std::vector<std::string> entries;
  for (int i = 0; i < 30; ++i) entries.push_back("Same Start " + std::to_string(i) + ".zip");
  entries.push_back("SAMEST~3.ZIP");
  const std::vector<std::string> names = dos_names(entries);
  std::vector<std::string> sorted_names = names;
  std::sort(sorted_names.begin(), sorted_names.end());
  // Sorting puts equal names side by side, so finding no adjacent pair proves that all are unique.
  EXPECT_EQ(std::adjacent_find(sorted_names.begin(), sorted_names.end()), sorted_names.end());
  for (const std::string& n : names) EXPECT_TRUE(is_dos_name(n)) << n;
  // Numbers in the byte order of the host names; past ~9 the stem gives way.
  EXPECT_EQ(names[0], "SAMEST~1.ZIP");   // "Same Start 0.zip"
  EXPECT_EQ(names[1], "SAMEST~2.ZIP");   // "Same Start 1.zip"
  // In byte order "." comes before "0", so the host names run 0, 1, 10, 11 and so on; "10" is
  // third in line and steps over the taken ~3.
  EXPECT_EQ(names[10], "SAMEST~4.ZIP");  // "Same Start 10.zip": ~3 is taken
  EXPECT_EQ(names[30], "SAMEST~3.ZIP");

  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::vector<std::string> shuffled;
  for (std::size_t i : order) shuffled.push_back(entries[i]);
  const std::vector<std::string> again = dos_names(shuffled);
  // order[k] is the original index of the entry now at k, so each entry must get the same name as
  // in the first run.
  for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(again[k], names[order[k]]);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.find("~10.") != std::string::npos; }),
            1);
  // With a three-character tail only five characters of the stem fit in eight: SAMEST becomes
  // SAMES.
  EXPECT_NE(std::find(names.begin(), names.end(), "SAMES~10.ZIP"), names.end());
}

class ShortPathTest : public ::testing::Test {
 protected:
  ShortPathTest() {
    drives_.set('C', tmp_.path());
    tmp_.write("files/My Game v1.2.zip", "game");
    tmp_.write("files/caf\xc3\xa9.zip", "cafe");
    tmp_.write("files/PKZ110.ZIP", "pkz");
    tmp_.mkdir("files/Old Games");
    tmp_.write("files/Old Games/Space Quest.zip", "sq");
  }
  // Declared before drives_, so the folder outlives the drive map that points into it.
  testing::TempDir tmp_;
  DriveMap drives_;
};

TEST_F(ShortPathTest, AShortNameOpensTheLongNamedFile) {
  Dos d(drives_);
  EXPECT_EQ(d.read_file("C:\\FILES\\MYGAME~1.ZIP"), "game");
  EXPECT_EQ(d.read_file("c:\\files\\caf~1.zip"), "cafe");
  // Folders get short names by the same rule as files, and each folder numbers its own entries.
  EXPECT_EQ(d.read_file("C:\\FILES\\OLDGAM~1\\SPACEQ~1.ZIP"), "sq");
  // The long names themselves still work, case-insensitively.
  EXPECT_EQ(d.read_file("C:\\FILES\\MY GAME V1.2.ZIP"), "game");
  EXPECT_EQ(d.resolve("C:\\FILES\\MYGAME~1.ZIP"), tmp_ / "files/My Game v1.2.zip");
  EXPECT_FALSE(d.exists("C:\\FILES\\MYGAME~2.ZIP"));
  // A file added later is seen with the names the folder gives it then.
  tmp_.write("files/My Game v1.1.zip", "older");
  // "v1.1" sorts before "v1.2", so the new file takes ~1 and the earlier one moves to ~2: a short
  // name holds only while the folder's entries stay the same.
  EXPECT_EQ(d.read_file("C:\\FILES\\MYGAME~1.ZIP"), "older");
  EXPECT_EQ(d.read_file("C:\\FILES\\MYGAME~2.ZIP"), "game");
}

TEST_F(ShortPathTest, ShortPathsAndListingsGiveTheDosNames) {
  Dos d(drives_);
  EXPECT_EQ(d.short_path("C:\\FILES\\My Game v1.2.zip"), "C:\\FILES\\MYGAME~1.ZIP");
  EXPECT_EQ(d.short_path("C:\\FILES\\MY GAME V1.2.ZIP  "), "C:\\FILES\\MYGAME~1.ZIP");
  EXPECT_EQ(d.short_path("C:\\Files\\Old Games\\space quest.zip"),
            "C:\\FILES\\OLDGAM~1\\SPACEQ~1.ZIP");
  // The last part does not exist, so it has no DOS name and stays as given, while the existing
  // folder before it is still shortened.
  EXPECT_EQ(d.short_path("C:\\FILES\\Old Games\\New One.zip"), "C:\\FILES\\OLDGAM~1\\New One.zip");
  // 8.3 paths come back as they were given, existing or not.
  for (const char* same :
       {"C:\\files\\pkz110.zip", "C:\\FILES\\NONE.ZIP", "GAME.ZIP  ", "..\\A\\.\\B.ZIP"})
    EXPECT_EQ(d.short_path(same), same);
  d.change_directory("C:\\FILES");
  // A relative long name comes back as a full path from the current directory.
  EXPECT_EQ(d.short_path("caf\xc3\xa9.zip"), "C:\\FILES\\CAF~1.ZIP");

  std::vector<std::pair<std::string, std::string>> files;
  for (const Dos::FolderFile& f : d.list_files("C:\\FILES\\*.ZIP"))
    files.emplace_back(f.host_name, f.dos_name);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"My Game v1.2.zip", "MYGAME~1.ZIP"},
      {"PKZ110.ZIP", "PKZ110.ZIP"},
      {"caf\xc3\xa9.zip", "CAF~1.ZIP"}};
  // The comparison includes order: the files are expected in byte order of host names, capitals
  // before small letters.
  EXPECT_EQ(files, expected);
  // The host name has a blank after "My", so only its DOS name can match this pattern.
  EXPECT_EQ(d.list_files("C:\\FILES\\MYG*.*").size(), 1u);
  EXPECT_TRUE(d.list_files("C:\\FILES\\OLD*.*").empty());  // a folder is no file
}

}  // namespace
}  // namespace dos
