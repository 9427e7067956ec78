/*
 * Checks the archive lookup rules table by table: name evaluation, the record search, the access
 * verdict, the password test and the refusal texts. Most searches run over bytes held in memory
 * and cut into pieces of chosen sizes; one test goes through a temporary directory mapped as drive
 * C to reach the file errors. Each table row is one case, and the loops stream the row's name or
 * label so that a failure tells which row broke.
 */
#include "door/filebase/archive_lookup.h"

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"
#include "shared/host_records.h"

namespace door {
namespace {

// Builds a record with just the fields these tests look at; the others keep FilespecRecord's
// defaults. The size serves as a tag that tells records of the same name apart.
FilespecRecord file(const std::string& name, char area, int status,
                    const std::string& password = "", std::int32_t size = 100) {
  FilespecRecord r;
  r.name = name;
  r.area = area;
  r.status = status;
  r.password = password;
  r.size = size;
  return r;
}

// Where a name fits two rules, the row fixes which one wins: "L" typed while the current archive
// is also called "L" must still list the areas.
TEST(ArchiveLookup, TheTypedNameIsEvaluatedInOrder) {
  struct Case {
    const char* typed;
    const char* current;
    NameStep step;
  };
  // The rows sit on the edges of the length rule: "A.ZIP" has 5 characters and "ABCDEFGH.PAK" 12,
  // both searched, while ".ZIP" with 4 and "ABCDEFGHI.ZIP" with 13 are invalid. "DEMO.ZIPX" shows
  // that the ending must close the name.
  const Case cases[] = {
      {"L", "DEMO.ZIP", NameStep::list_areas},
      {"M", "DEMO.ZIP", NameStep::main_menu},
      {"L", "L", NameStep::list_areas},  // L and M come before the same-name test
      {"DEMO.ZIP", "DEMO.ZIP", NameStep::same_archive},
      {"", "DEMO.ZIP", NameStep::keep_typing},
      {"A.ZIP", "DEMO.ZIP", NameStep::search},         // 5 characters
      {"ABCDEFGH.PAK", "DEMO.ZIP", NameStep::search},  // 12
      {"GAMES.ICE", "DEMO.ZIP", NameStep::search},
      {"ABCDEFGHI.ZIP", "DEMO.ZIP", NameStep::invalid},  // 13 can be typed, not looked up
      {".ZIP", "DEMO.ZIP", NameStep::invalid},
      {"A.B.ZIP", "DEMO.ZIP", NameStep::invalid},
      {"DEMOZIP", "DEMO.ZIP", NameStep::invalid},
      {"OLD.ARC", "DEMO.ZIP", NameStep::invalid},
      {"DEMO.LZH", "DEMO.ZIP", NameStep::invalid},
      {"DEMO.ZIPX", "DEMO.ZIP", NameStep::invalid},
      {"LL", "DEMO.ZIP", NameStep::invalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(evaluate_name(c.typed, c.current), c.step) << c.typed;
  }
}

TEST(ArchiveLookup, OnlyTheFirstRecordOfTheExactNameFromRecordTwoOnIsFound) {
  // The encoder puts these files from record 2 on, so other.zip is 2, the first DEMO.ZIP 3,
  // lower.zip 4, the second DEMO.ZIP 5 and LAST.ZIP 6. The numbers expected below follow from this
  // order.
  std::string bytes = bbs::encode_filespec({
      file("other.zip", 'A', 0),
      file("DEMO.ZIP", 'A', 0, "", 1),
      file("lower.zip", 'B', 0),
      file("DEMO.ZIP", 'C', 0, "", 2),  // never seen: the first one counts
      file("LAST.ZIP", 'D', 7, "pw", 3),
  });
  // Record 1 names a file too; it is never compared.
  shared::put_text(bytes, filespec::kName, "HEADER.ZIP");
  struct Case {
    const char* name;
    std::size_t number;  // 0: not found
    // Tells the two DEMO.ZIP records apart: 1 is the first, 2 the one that must not be returned.
    std::int32_t size;
  };
  const Case cases[] = {
      {"DEMO.ZIP", 3, 1},    {"LAST.ZIP", 6, 3}, {"HEADER.ZIP", 0, 0}, {"LOWER.ZIP", 0, 0},
      {"lower.zip", 4, 100}, {"DEMO.ZI", 0, 0},  {"NOSUCH.ZIP", 0, 0},
  };
  for (const Case& c : cases) {
    // Pieces of every size cut records across reads; the results stay.
    for (std::size_t piece : {std::size_t{1}, std::size_t{177}, std::size_t{179}, bytes.size()}) {
      // A search reads its source forward, so each one gets a fresh source.
      MemorySource source(bytes, piece);
      auto found = find_archive_record(source, c.name);
      if (c.number == 0) {
        EXPECT_FALSE(found.has_value()) << c.name << " piece " << piece;
        // Nothing was found, so there is no record whose number or size could be compared.
        continue;
      }
      // An assertion, not an expectation: the lines after it dereference the result.
      ASSERT_TRUE(found.has_value()) << c.name << " piece " << piece;
      EXPECT_EQ(found->number, c.number) << c.name;
      EXPECT_EQ(found->record.size, c.size) << c.name;
    }
  }
  // The whole record comes back decoded.
  MemorySource source(bytes);
  // The last record of the file, so the search has to pass over every other one first.
  auto last = find_archive_record(source, "LAST.ZIP");
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->record.area, 'D');
  EXPECT_EQ(last->record.password, "pw");
  EXPECT_EQ(last->record.status, 7);
  // Into a record of the caller's own, decoded in place: the same fields,
  // and nothing changed when the name is not found.
  FoundRecord into;
  MemorySource again(bytes, 179);
  ASSERT_TRUE(find_archive_record(again, "LAST.ZIP", into));
  EXPECT_EQ(into.number, 6u);
  EXPECT_EQ(into.record.area, 'D');
  EXPECT_EQ(into.record.password, "pw");
  EXPECT_EQ(into.record.size, 3);
  MemorySource once_more(bytes);
  EXPECT_FALSE(find_archive_record(once_more, "NOSUCH.ZIP", into));
  // The password is still the one from the successful search above, which shows that a miss leaves
  // the caller's record alone.
  EXPECT_EQ(into.record.password, "pw");
  // A torn last record is no record.
  MemorySource torn(std::string_view(bytes).substr(0, bytes.size() - 1));
  // One byte short is enough: LAST.ZIP's name is still there, but its record is no longer whole.
  EXPECT_FALSE(find_archive_record(torn, "LAST.ZIP").has_value());
  MemorySource empty("");
  EXPECT_FALSE(find_archive_record(empty, "DEMO.ZIP").has_value());
}

TEST(ArchiveLookup, TheRealFileIsSearchedAndAMissingOneIsADosError) {
  dos::testing::TempDir tmp;
  dos::DriveMap drives;
  // Paths on C: now resolve inside the temporary directory, so "C:\BBS\" is the BBS folder written
  // below.
  drives.set('C', tmp.path());
  dos::Dos dos(drives);
  tmp.write("BBS/FILESPEC.DAT",
            bbs::encode_filespec({file("A.ZIP", 'A', 0), file("B.ZIP", 'B', 0)}));
  auto found = find_archive_record(dos, "C:\\BBS\\", "B.ZIP");
  ASSERT_TRUE(found.has_value());
  // B.ZIP is the second file, and files start at record 2.
  EXPECT_EQ(found->number, 3u);
  // A name missing from an existing file is an empty result, not an error.
  EXPECT_FALSE(find_archive_record(dos, "C:\\BBS\\", "C.ZIP").has_value());
  try {
    // Here the directory itself is missing, which gives a different error number from a missing
    // file.
    find_archive_record(dos, "C:\\NONE\\", "A.ZIP");
    FAIL() << "a missing FILESPEC.DAT was searched";
  } catch (const dos::DosError& e) {
    EXPECT_EQ(e.number(), dos::kPathNotFound);
  }
  try {
    // The root of C: exists but holds no FILESPEC.DAT, so this time the file is what is missing.
    find_archive_record(dos, "C:\\", "A.ZIP");
    FAIL() << "a missing FILESPEC.DAT was searched";
  } catch (const dos::DosError& e) {
    EXPECT_EQ(e.number(), dos::kFileNotFound);
  }
}

TEST(ArchiveLookup, TheFoundRecordIsTestedForAreaStatusPersonalArchiveAndPassword) {
  using Kind = AccessVerdict::Kind;
  struct Case {
    const char* what;
    FilespecRecord found;
    const char* typed;
    Kind kind;
    // Compared only in rows that refuse; the {} in the other rows is a filler.
    Refusal refusal;
  };
  // Several rows break two rules at once to pin the order of the tests. D.ZIP with status 2 in
  // area D must give no_access, so the area comes before the status; MYFILE01.ZIP with status 2
  // must give not_available, so the status comes before the own-archive rule.
  const Case cases[] = {
      {"free, in an area of the caller's", file("A.ZIP", 'A', 0), "A.ZIP", Kind::accept, {}},
      {"an area not the caller's, whatever its status", file("D.ZIP", 'D', 0), "D.ZIP",
       Kind::refuse, Refusal::no_access},
      {"status 2 in another area", file("D.ZIP", 'D', 2), "D.ZIP", Kind::refuse,
       Refusal::no_access},
      {"status 2", file("OLD.ZIP", 'A', 2), "OLD.ZIP", Kind::refuse, Refusal::not_available},
      {"password protected", file("P.ZIP", 'B', 1, "openup"), "P.ZIP", Kind::ask_password, {}},
      {"any other status is protected",
       file("P.ZIP", 'B', 255, "x"),
       "P.ZIP",
       Kind::ask_password,
       {}},
      {"the caller's own personal archive, protected",
       file("MYFILE01.ZIP", 'E', 1, "pw"),
       "MYFILE01.ZIP",
       Kind::accept,
       {}},
      {"the caller's own, status 2", file("MYFILE01.ZIP", 'E', 2), "MYFILE01.ZIP", Kind::refuse,
       Refusal::not_available},
      {"another node's personal archive", file("MYFILE02.ZIP", 'E', 1, "pw"), "MYFILE02.ZIP",
       Kind::refuse, Refusal::not_available},
      {"another MYFILE name, free", file("MYFILES.ZIP", 'A', 0), "MYFILES.ZIP", Kind::refuse,
       Refusal::not_available},
      {"the caller's own outside the caller's areas", file("MYFILE01.ZIP", 'D', 1), "MYFILE01.ZIP",
       Kind::refuse, Refusal::no_access},
  };
  for (const Case& c : cases) {
    // Every row is judged for the same caller, who has areas A, B, C and E and owns MYFILE01.ZIP.
    // Area D is therefore the forbidden one.
    AccessVerdict v = access_verdict(c.found, c.typed, "ABCE", "MYFILE01.ZIP");
    EXPECT_EQ(v.kind, c.kind) << c.what;
    if (c.kind == Kind::refuse) {
      EXPECT_EQ(v.refusal, c.refusal) << c.what;
    }
  }
  // With the personal archive off, no name is the caller's own.
  EXPECT_EQ(access_verdict(file("MYFILE01.ZIP", 'E', 0), "MYFILE01.ZIP", "E", std::nullopt).kind,
            Kind::refuse);

  struct Password {
    const char* stored;
    const char* typed;
    bool matches;
  };
  // Case differs only on the stored side, because the typed password arrives in upper case. The
  // last two rows are one character short and one too long, so a matching beginning is not enough.
  const Password passwords[] = {
      {"openup", "OPENUP", true}, {"OpenUp", "OPENUP", true},
      {"OPENUP", "OPENUP", true}, {"", "", true},
      {"", "X", false},           {"open up", "OPENUP", false},
      {"openup", "OPENU", false}, {"openup", "OPENUPX", false},
  };
  for (const Password& p : passwords) {
    EXPECT_EQ(password_matches(p.stored, p.typed), p.matches) << p.stored << " / " << p.typed;
  }
}

TEST(ArchiveLookup, EachRefusalHasItsText) {
  // X.ARC would not pass as a valid name; the texts are built from whatever name they are given.
  // The two texts without it belong to the rows that leave the name out.
  const std::pair<Refusal, const char*> texts[] = {
      {Refusal::invalid_name, "X.ARC - Invalid ARChive filename"},
      {Refusal::same_archive, "Same compress file, NO ACTION REQUIRE"},
      {Refusal::not_found, "X.ARC do not exist."},
      {Refusal::no_access, " you dont have access to this file."},
      {Refusal::not_available, "X.ARC is not available at this time."},
      {Refusal::wrong_password, "SECURITY VIOLATION - incorrect password for X.ARC"},
      {Refusal::not_online, "X.ARC is not available on-line.  SysOp will be notify"},
  };
  for (const auto& [refusal, text] : texts) EXPECT_EQ(refusal_text(refusal, "X.ARC"), text);
}

}  // namespace
}  // namespace door
