#include "platform/archivers/member_names.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/dos/ascii.h"

namespace archivers {
namespace {

std::vector<Member> members_named(const std::vector<std::string>& names) {
  std::vector<Member> members;
  for (const std::string& n : names) {
    Member m;
    m.stored_name = n;
    m.is_dir = !n.empty() && n.back() == '/';
    members.push_back(m);
  }
  assign_dos_names(members);
  return members;
}

TEST(MemberNames, ShowsEachMemberTheDosWay) {
  struct Case {
    std::string stored, shown;
  } cases[] = {
      {"README.DOC", "README.DOC"},
      {"readme.doc", "readme.doc"},      // a valid name keeps its case
      {"docs/sub/MAPDEF", "MAPDEF"},     // the file name only
      {"DOCS\\NOTES.TXT", "NOTES.TXT"},  // DOS separators too
      {"A_B-{1}!.$$$", "A_B-{1}!.$$$"},
      {"long file name.text", "LONGFI~1.TEX"},
      {"../../etc/passwd", "passwd"},
      {"/abs/x.txt", "x.txt"},
      {"a>b|c&d.t;t", "ABCD~1.TT"},
      {"say \"hi\".txt", "SAYHI~1.TXT"},
      {"CON", "CON~1"},  // device names never stay
      {"lpt1.txt", "LPT1~1.TXT"},
      {".profile", "PROFIL~1"},
      {"a.b.c", "AB~1.C"},
      {"caf\xc3\xa9.txt", "CAF~1.TXT"},
      {"...", "NONAME~1"},
      {"tail/", ""},  // a folder entry
  };
  for (const Case& c : cases) {
    const std::vector<Member> m = members_named({c.stored});
    EXPECT_EQ(m[0].dos_name, c.shown) << c.stored;
  }
}

TEST(MemberNames, DuplicatesAndCollisionsGetUniqueAliases) {
  const std::vector<Member> m = members_named({
      "a/README.TXT",
      "b/readme.txt",
      "README~1.TXT",
      "c/README.TXT",
      "very long name one.txt",
      "very long name two.txt",
      std::string(300, 'x') + ".txt",
      std::string(300, 'x') + ".txt",
  });
  std::set<std::string> seen;
  for (const Member& x : m) {
    EXPECT_TRUE(is_valid_dos_name(x.dos_name)) << x.dos_name;
    EXPECT_TRUE(seen.insert(dos::ascii_upper(x.dos_name)).second) << "duplicate " << x.dos_name;
  }
  EXPECT_EQ(m[0].dos_name, "README.TXT");
  EXPECT_EQ(m[2].dos_name, "README~1.TXT");  // a real name is never taken by an alias
  EXPECT_EQ(m[1].dos_name, "README~2.TXT");
  EXPECT_EQ(m[3].dos_name, "README~3.TXT");
}

TEST(MemberNames, AliasesKeepEightCharactersPastNineDuplicates) {
  std::vector<std::string> names(12, "same.txt");
  const std::vector<Member> m = members_named(names);
  EXPECT_EQ(m[10].dos_name, "SAME~10.TXT");
  for (const Member& x : m) EXPECT_TRUE(is_valid_dos_name(x.dos_name)) << x.dos_name;
}

TEST(MemberNames, TwoStemsThatMeetPastNineStayApart) {
  // ABCDEF~1 .. ABCDEF~9 and ABCDE~1 .. ABCDE~9 differ, but the tenth of
  // each is ABCDE~10.TXT: the second stem must go on to ~11.
  std::vector<std::string> names(10, "abcdef g.txt");
  names.insert(names.end(), 10, "abc de.txt");
  const std::vector<Member> m = members_named(names);
  std::set<std::string> seen;
  for (const Member& x : m) {
    EXPECT_TRUE(is_valid_dos_name(x.dos_name)) << x.dos_name;
    EXPECT_TRUE(seen.insert(x.dos_name.str()).second) << "duplicate " << x.dos_name;
  }
  EXPECT_EQ(m[9].dos_name, "ABCDE~10.TXT");
  EXPECT_EQ(m[18].dos_name, "ABCDE~9.TXT");
  EXPECT_EQ(m[19].dos_name, "ABCDE~11.TXT");
}

TEST(MemberNames, ThousandsOfClashingNamesStayUnique) {
  // Enough names that the name table grows several times over, with kept
  // names that look like the aliases others would get.
  std::vector<std::string> names;
  for (int i = 0; i < 30000; ++i) {
    switch (i % 5) {
      case 0:
        names.push_back("a long name.txt");
        break;
      case 1:
        names.push_back(i % 2 ? "Same.Txt" : "SAME.TXT");
        break;
      case 2:
        names.push_back("ALONGN~" + std::to_string(i / 5 + 1) + ".TXT");
        break;
      case 3:
        names.push_back("d" + std::to_string(i) + "/stem" + std::to_string(i % 997) + " x.c");
        break;
      default:
        names.push_back("dir" + std::to_string(i) + "/");
    }
  }
  const std::vector<Member> m = members_named(names);
  std::set<std::string> seen;
  for (const Member& x : m) {
    if (x.is_dir) {
      EXPECT_TRUE(x.dos_name.empty());
      continue;
    }
    ASSERT_TRUE(is_valid_dos_name(x.dos_name)) << x.dos_name;
    ASSERT_TRUE(seen.insert(dos::ascii_upper(x.dos_name)).second) << "duplicate " << x.dos_name;
  }
  EXPECT_EQ(m[1].dos_name, "Same.Txt");      // the first of a name keeps it, in its case
  EXPECT_EQ(m[2].dos_name, "ALONGN~1.TXT");  // a kept name that looks like an alias
  // ALONGN~1 to ~9 are all kept names: the alias goes on to ten, where the
  // stem is cut to keep eight characters.
  EXPECT_EQ(m[0].dos_name, "ALONG~10.TXT");
  EXPECT_EQ(m[5].dos_name, "ALONG~11.TXT");
  EXPECT_EQ(m[3].dos_name, "STEM3X~1.C");
  EXPECT_EQ(m[6].dos_name, "SAME~1.TXT");
}

TEST(MemberNames, FindsMembersCaseInsensitivelyAndNeverFolders) {
  const std::vector<Member> m = members_named({"DIR/", "Mixed.Txt", "long name.txt"});
  ASSERT_NE(find_member(m, "MIXED.TXT"), nullptr);
  EXPECT_EQ(find_member(m, "mixed.txt")->stored_name, "Mixed.Txt");
  EXPECT_EQ(find_member(m, "longna~1.txt")->stored_name, "long name.txt");
  EXPECT_EQ(find_member(m, "long name.txt"), nullptr);  // only the shown name matches
  EXPECT_EQ(find_member(m, ""), nullptr);
}

TEST(MemberNames, FindingByOwnNameAgreesWithNamingEveryMember) {
  // Every name a caller could give, looked up both ways: the shortcut finds
  // the member that the whole naming shows under it, or says it cannot.
  const std::vector<std::string> stored = {
      "DIR/",          "dir/README.TXT", "b/readme.txt", "README~1.TXT", "c/README.TXT",
      "long name.txt", "LONGNA~1.TXT",   "con",          "CON~1",        "x/y/MAPDEF",
      "mapdef",        "readme.txt/",    "NUL.TXT",      "a.b.c",        "AB~1.C"};
  const std::vector<Member> named = members_named(stored);
  std::vector<std::string> asked = {"", "nope.txt", "dir", "long name.txt", "CON", "readme.txt"};
  for (const Member& m : named) {
    if (!m.is_dir) asked.push_back(dos::ascii_upper(m.dos_name));
  }
  for (const std::string& name : asked) {
    std::vector<Member> fresh = members_named(stored);
    for (Member& m : fresh) m.dos_name.clear();
    const Member* quick = find_member_by_own_name(fresh, name);
    const Member* full = find_member(named, name);
    if (quick == nullptr) {
      // Only an alias or an unknown name is left to the whole naming.
      EXPECT_TRUE(full == nullptr ||
                  dos::ascii_upper(base_name(full->stored_name)) != dos::ascii_upper(name))
          << name;
      continue;
    }
    ASSERT_NE(full, nullptr) << name;
    EXPECT_EQ(quick - fresh.data(), full - named.data()) << name;
    EXPECT_EQ(quick->dos_name, full->dos_name) << name;
  }
}

TEST(MemberNames, StorableNamesAreUpperCase83) {
  EXPECT_EQ(storable_dos_name("readme.doc", {}), "README.DOC");
  EXPECT_EQ(storable_dos_name("a long name.txt", {"ALONGN~1.TXT"}), "ALONGN~2.TXT");
}

}  // namespace
}  // namespace archivers
