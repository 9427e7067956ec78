/*
 * Checks the drive map in both directions, the splitting of DOS paths and the wildcard rules. No
 * directory is created for the paths named here. The reverse mapping and wildcard cases run from
 * tables, and a failing row prints its input.
 */
#include <gtest/gtest.h>

#include "platform/dos/dos.h"

namespace dos {
namespace {

TEST(DriveMapTest, UnsetLettersMapToRootAndSettingsDropTrailingSlashes) {
  DriveMap m;
  // Set in lower case with a slash at the end and read back as 'D', so both the letter and the
  // directory are normalized.
  m.set('d', "/srv/files/");
  EXPECT_EQ(m.host_root('C'), "/");
  EXPECT_EQ(m.host_root('D'), "/srv/files");
  EXPECT_TRUE(m.mapped('D'));
  EXPECT_FALSE(m.mapped('C'));
  // An empty directory takes the mapping away again, and D reads as "/" like a letter that was not
  // set.
  m.set('D', "");
  EXPECT_EQ(m.host_root('D'), "/");
}

TEST(DriveMapTest, FromEnvironmentReadsDriveSettings) {
  ::setenv("DOS_DRIVE_E", "/srv/e", 1);
  ::setenv("DOS_DRIVE_F", "", 1);
  // The settings are copied into the map during this call, so they can be removed before the
  // checks; an empty value leaves F unmapped.
  DriveMap m = DriveMap::from_environment();
  ::unsetenv("DOS_DRIVE_E");
  ::unsetenv("DOS_DRIVE_F");
  EXPECT_EQ(m.host_root('E'), "/srv/e");
  EXPECT_FALSE(m.mapped('F'));
}

TEST(DriveMapTest, ReverseMappingPicksLongestPrefixAndCapitals) {
  DriveMap m;
  m.set('C', "/srv/bbs");
  m.set('D', "/srv/bbs/files");
  // "/srv/bb" begins the text of "/srv/bbs" too but is no parent of it, so E must win none of the
  // cases.
  m.set('E', "/srv/bb");
  struct Case {
    const char* host;
    const char* dos;
  } cases[] = {
      {"/srv/bbs", "C:\\"},
      {"/srv/bbs/", "C:\\"},
      {"/srv/bbs/work/Node1", "C:\\WORK\\NODE1"},
      {"/srv/bbs/files", "D:\\"},
      {"/srv/bbs/files/Pkz110.zip", "D:\\PKZ110.ZIP"},
      {"/srv/bbs/filesx", "C:\\FILESX"},  // a prefix only at a component boundary
      {"/srv/bbx", "F:\\SRV\\BBX"},       // no mapped drive holds it: the first unset letter
      {"/usr/bin", "F:\\USR\\BIN"},
  };
  for (const Case& c : cases) EXPECT_EQ(m.to_dos(c.host), c.dos) << c.host;

  DriveMap plain;  // nothing mapped: C is "/", as in C:\SRV\BBS for /srv/bbs
  EXPECT_EQ(plain.to_dos("/srv/bbs"), "C:\\SRV\\BBS");
  EXPECT_EQ(plain.to_dos("/"), "C:\\");
}

TEST(ParseDosPathTest, DrivesSeparatorsAndComponents) {
  DosPath p = parse_dos_path("c:\\Bbs/FILES\\\\pkz110.zip");
  EXPECT_EQ(p.drive, 'C');
  EXPECT_TRUE(p.absolute);
  EXPECT_EQ(p.parts, (std::vector<std::string>{"Bbs", "FILES", "pkz110.zip"}));

  p = parse_dos_path("D:work\\..\\x");
  EXPECT_EQ(p.drive, 'D');
  EXPECT_FALSE(p.absolute);
  EXPECT_EQ(p.parts, (std::vector<std::string>{"work", "..", "x"}));

  // The second character is no colon, so there is no drive, and the punctuation stays in the
  // single part.
  p = parse_dos_path("QX!-VVV");
  EXPECT_EQ(p.drive, 0);
  EXPECT_FALSE(p.absolute);
  EXPECT_EQ(p.parts.size(), 1u);

  p = parse_dos_path("1:\\X");  // not a drive letter
  EXPECT_EQ(p.drive, 0);
  EXPECT_EQ(p.parts.front(), "1:");
}

TEST(WildcardMatchTest, DosSemantics) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"QX!*.*", "QX!-VVV", true},
      {"QX!*.*", "QX!-SVVV", true},
      {"QX!*.*", "QX!A.TXT", true},
      {"QX!*.*", "qx!-rrr", true},
      {"QX!*.*", "QX!", true},
      {"QX!*.*", "QX", false},
      {"QX!*.*", "AQX!-1", false},
      {"QX!*.*", "QX-1", false},
      {"*.*", "README", true},
      {"*.*", "A.B.C", true},
      {"*.*", ".hidden", true},
      {"*.ZIP", "pkz110.zip", true},
      {"*.ZIP", "PKZ110.ZIP.BAK", false},
      {"*.ZIP", "ZIP", false},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "A.TXT", true},  // "?" may match nothing at the part's end
      {"A?.TXT", "ABC.TXT", false},
      {"?B.TXT", "B.TXT", false},
      {"MYFILE??.*", "MYFILE03.ZIP", true},
      {"MYFILE??.*", "myfile3.arc", true},
      {"*", "README", true},  // no dot in the pattern: no extension allowed
      {"*", "README.TXT", false},
      {"README", "readme", true},
      {"LONGFILENAME*.*", "LongFileNameHere.text", true},
  };
  // Base and extension are matched apart, split at the last dot: "PKZ110.ZIP.BAK" has the
  // extension BAK, which "ZIP" refuses.
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace dos
