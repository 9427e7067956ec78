// The board's records in FILESPEC.DAT made again from the folders: every
// other record, record 1 and the bytes no field describes stay byte for
// byte at their numbers.

#include "tools/board_filebase.h"

#include <gtest/gtest.h>

#include "shared/filespec_record.h"
#include "shared/host_records.h"

namespace bbs {
namespace {

namespace fs = door::filespec;

// Record numbers start at 1, so record n begins n - 1 records into the file.
std::string record_at(const std::string& bytes, std::size_t n) {
  return bytes.substr((n - 1) * fs::kRecordSize, fs::kRecordSize);
}

door::FilespecRecord decoded(const std::string& bytes, std::size_t n) {
  return door::decode_filespec_record(record_at(bytes, n));
}

// Whole records only: the division drops a torn tail.
std::size_t records_in(const std::string& bytes) { return bytes.size() / fs::kRecordSize; }

// A record's bytes with something of the host's in every byte that no
// field describes (0-3 and 36-47) and past each text.
std::string with_host_bytes(const door::FilespecRecord& r, char fill) {
  // Each record gets its own fill letter, so a byte that was lost or came from another record
  // shows up in a comparison.
  std::string bytes(fs::kRecordSize, fill);
  put_filespec_fields(bytes, r);
  return bytes;
}

// A record as the board would have written it on an earlier run; the uploader is what makes it the
// board's.
door::FilespecRecord ours(const std::string& name, char area, std::int32_t size,
                          std::int32_t downloads = 0) {
  door::FilespecRecord r;
  r.name = name;
  r.area = area;
  r.size = size;
  r.date = 150000;
  r.downloads = downloads;
  r.uploader = kBoardUploader;
  return r;
}

// A record with another uploader, and with a password, status, description and download count that
// must all come through unchanged.
door::FilespecRecord theirs(const std::string& name, char area) {
  door::FilespecRecord r;
  r.name = name;
  r.area = area;
  r.size = 777;
  r.password = "SECRET";
  r.status = fs::kStatusPassword;
  r.uploader = "JOHN DOE";
  r.description1 = "Not the board's";
  r.downloads = 4;
  return r;
}

std::string header() {
  std::string h(fs::kRecordSize, '\0');
  // Since 7 and 256 share no factor, no value repeats within 256 bytes, so shifted or swapped
  // header bytes are noticed.
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<char>(i * 7 + 1);
  return h;
}

// Runs every kind of record through one update: kept, matched, freed and reused, and appended.
TEST(BoardFilebase, OthersRecordsStayByteForByteAtTheirNumbersAndOursAreMadeAgain) {
  // The name is in small letters while the folder has HOSTFILE.ZIP, so the match has to ignore
  // case.
  const std::string kept1 = with_host_bytes(theirs("hostfile.zip", 'A'), 'h');  // any case
  const std::string kept2 = with_host_bytes(theirs("MYFILE01.ZIP", 'B'), 'k');
  // The old file has six records: the header, A1.ZIP at 2, the host's at 3, GONE.ZIP at 4, the
  // personal archive's at 5 and B1.ZIP at 6.
  const std::string old = header() + with_host_bytes(ours("A1.ZIP", 'A', 10, 7), 'o') + kept1 +
                          with_host_bytes(ours("GONE.ZIP", 'A', 20, 3), 'g') + kept2 +
                          with_host_bytes(ours("B1.ZIP", 'B', 30), 'p');
  // A1.ZIP has a new size and date, GONE.ZIP is missing, and NEW.ZIP and B2.ZIP have no record
  // yet.
  const std::vector<AreaFolder> folders = {
      {{{"A1.ZIP", 11, 160000}, {"NEW.ZIP", 40, 160001}, {"HOSTFILE.ZIP", 5, 1}}},
      {{{"B1.ZIP", 30, 150000}, {"B2.ZIP", 50, 160002}}}};
  const FilebaseUpdate u = update_filebase(old, folders);

  // The six old records and one appended: NEW.ZIP fits into the place of GONE.ZIP, B2.ZIP finds no
  // free record.
  ASSERT_EQ(records_in(u.bytes), 7u);
  EXPECT_EQ(record_at(u.bytes, 1), header());
  EXPECT_EQ(record_at(u.bytes, 3), kept1);
  EXPECT_EQ(record_at(u.bytes, 5), kept2);
  // Ours stay at their numbers, fields anew, download counts and the
  // host's bytes kept.
  door::FilespecRecord a1_now = ours("A1.ZIP", 'A', 11, 7);
  a1_now.date = 160000;
  // The expected bytes start from the old record and get the new fields put over them, which keeps
  // the 'o' fill wherever no field writes.
  std::string a1 = with_host_bytes(ours("A1.ZIP", 'A', 10, 7), 'o');
  put_filespec_fields(a1, a1_now);
  EXPECT_EQ(record_at(u.bytes, 2), a1);
  EXPECT_EQ(decoded(u.bytes, 6).name, "B1.ZIP");
  // Bytes 0-3 belong to no field, so the fill letter must still be there.
  EXPECT_EQ(record_at(u.bytes, 6).substr(0, 4), "pppp");
  // A new archive takes the record of one that went, the next comes at the
  // end; the host's own archive is left to its record.
  EXPECT_EQ(decoded(u.bytes, 4).name, "NEW.ZIP");
  EXPECT_EQ(decoded(u.bytes, 4).size, 40);
  // The 3 downloads of GONE.ZIP are not passed on to the archive that takes its record.
  EXPECT_EQ(decoded(u.bytes, 4).downloads, 0);
  door::FilespecRecord b2 = ours("B2.ZIP", 'B', 50);
  b2.date = 160002;
  // An appended record has no old bytes to keep, so it equals a freshly encoded one.
  EXPECT_EQ(record_at(u.bytes, 7), encode_filespec_record(b2));
  // A1.ZIP and B1.ZIP matched, NEW.ZIP and B2.ZIP placed; HOSTFILE.ZIP is not counted, as its
  // record is the host's.
  EXPECT_EQ(u.found, 4u);
  EXPECT_EQ(u.kept, 2u);
  EXPECT_EQ(u.blank, 0u);

  // A second run over the same folders changes no byte.
  EXPECT_EQ(update_filebase(u.bytes, folders).bytes, u.bytes);
}

// All three board records lose their archive. X.ZIP at 2 stands before a kept record and is
// blanked; Y.ZIP and Z.ZIP at 4 and 5 are at the end and are cut off.
TEST(BoardFilebase, AFreeRecordNoneTakesNamesNoFileOrIsCutAtTheEnd) {
  const std::string kept = with_host_bytes(theirs("KEPT.ZIP", 'A'), 'k');
  const std::string old = header() + encode_filespec_record(ours("X.ZIP", 'A', 1)) + kept +
                          encode_filespec_record(ours("Y.ZIP", 'A', 2)) +
                          encode_filespec_record(ours("Z.ZIP", 'A', 3));
  // One area whose folder holds no files.
  const FilebaseUpdate u = update_filebase(old, {{}});
  ASSERT_EQ(records_in(u.bytes), 3u);
  EXPECT_EQ(record_at(u.bytes, 3), kept);
  const door::FilespecRecord blank = decoded(u.bytes, 2);
  EXPECT_EQ(blank.name, "");
  EXPECT_EQ(blank.area, '\0');  // in no area's listing
  EXPECT_EQ(blank.status, fs::kStatusNotAvailable);
  EXPECT_EQ(blank.uploader, kBoardUploader);  // free for the next run
  // Only X.ZIP's record; the two cut off at the end are not counted.
  EXPECT_EQ(u.blank, 1u);
  EXPECT_EQ(u.found, 0u);

  // The next run's new archive takes it.
  const FilebaseUpdate next = update_filebase(u.bytes, {{{{"W.ZIP", 9, 1}}}});
  // Still three: W.ZIP went into the blank record 2 and nothing was appended.
  ASSERT_EQ(records_in(next.bytes), 3u);
  EXPECT_EQ(decoded(next.bytes, 2).name, "W.ZIP");
  EXPECT_EQ(record_at(next.bytes, 3), kept);
}

// Each case starts from an empty old file with a single area, so the result is record 1 followed
// by just the archives that were indexed.
TEST(BoardFilebase, WhatIsNotIndexedAndWhy) {
  struct Case {
    // Names the case in a failure message.
    const char* what;
    std::vector<FoundFile> files;
    bool personal;
    std::vector<std::string> names;  // the records, in order
    // Runs parallel to `names`. Where several files share a DOS name, the size tells which of them
    // was taken.
    std::vector<std::int32_t> sizes;
    std::vector<std::string> notes;  // a piece of each note
  };
  // In the cases on letter case, byte order decides: capitals sort before small letters, so
  // LOWER.ZIP comes before Lower.Zip and that before lower.zip. The notes follow the same sorted
  // order, not the order in which the files are given.
  const Case cases[] = {
      {"not archives",
       {{"README.TXT", 1, 1}, {"ZIP", 1, 1}, {"A.ZIP", 2, 1}},
       false,
       {"A.ZIP"},
       {2},
       {}},
      {"longer than 8.3",
       {{"LONGNAME1.ZIP", 1, 1}, {"A.ZIPX", 1, 1}},
       false,
       {},
       {},
       {"LONGNAME1.ZIP not indexed: the name is longer than 8.3"}},
      {"one DOS name in three cases",
       {{"lower.zip", 1, 1}, {"LOWER.ZIP", 2, 1}, {"Lower.Zip", 3, 1}},
       false,
       {"LOWER.ZIP"},
       {2},
       {"Lower.Zip and LOWER.ZIP are one DOS file: indexed once, as LOWER.ZIP",
        "lower.zip and LOWER.ZIP are one DOS file"}},
      {"none in capitals: the first in byte order",
       {{"lower.zip", 1, 1}, {"Lower.zip", 3, 1}},
       false,
       {"LOWER.ZIP"},
       {3},
       {"lower.zip and Lower.zip are one DOS file: indexed once, as Lower.zip"}},
      {"personal archives in the personal area",
       {{"MYFILE08.ZIP", 1, 1},
        {"myfile09.arc", 1, 1},
        {"MYFILE1.ZIP", 5, 1},
        {"MYFILEAB.ZIP", 6, 1}},
       true,
       {"MYFILE1.ZIP", "MYFILEAB.ZIP"},
       {5, 6},
       {"MYFILE08.ZIP not indexed: a caller's personal archive",
        "myfile09.arc not indexed: a caller's personal archive"}},
      {"the same names in another area",
       {{"MYFILE08.ZIP", 1, 1}},
       false,
       {"MYFILE08.ZIP"},
       {1},
       {}},
      {"long names by their short names",
       {{"My Game v1.2.zip", 7, 1, "MYGAME~1.ZIP"}, {"caf\xc3\xa9.zip", 8, 1, "CAF~1.ZIP"}},
       false,
       {"CAF~1.ZIP", "MYGAME~1.ZIP"},
       {8, 7},
       {}},
      {"not what their extensions say",
       {{"TEXT.ZIP", 1, 1, "", "", "it is not a ZIP archive (its headers cannot be read)"},
        {"GOOD.ZIP", 2, 1}},
       false,
       {"GOOD.ZIP"},
       {2},
       {"area A: TEXT.ZIP not indexed: it is not a ZIP archive (its headers cannot be read)"}},
  };
  for (const Case& c : cases) {
    AreaFolder folder{c.files, c.personal};
    const FilebaseUpdate u = update_filebase("", {folder});
    // One more than the names, for record 1. As an ASSERT it also stops the loop below from
    // reading records that are not there.
    ASSERT_EQ(records_in(u.bytes), c.names.size() + 1) << c.what;
    // With no old file, record 1 is made of zeros alone.
    EXPECT_EQ(record_at(u.bytes, 1), std::string(fs::kRecordSize, '\0')) << c.what;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      // The first file record is number 2, hence i + 2.
      EXPECT_EQ(decoded(u.bytes, i + 2).name, c.names[i]) << c.what;
      EXPECT_EQ(decoded(u.bytes, i + 2).size, c.sizes[i]) << c.what;
    }
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(u.notes.size(), c.notes.size()) << c.what;
    for (std::size_t i = 0; i < c.notes.size(); ++i)
      EXPECT_NE(u.notes[i].find(c.notes[i]), std::string::npos) << c.what << ": " << u.notes[i];
  }
}

// Covers a name that is its own DOS name, a long host name and a file without a description.
TEST(BoardFilebase, TheDescriptionLinesHoldTheLongNameAndTheDescription) {
  const std::string words = "A game of trade on the seven seas for one to four players";
  const FilebaseUpdate u = update_filebase("", {{{{"SHIPS.ZIP", 1, 1, "SHIPS.ZIP", words},
                                                  {"My Game v1.2.zip", 2, 1, "MYGAME~1.ZIP", words},
                                                  {"QUIET.ZIP", 3, 1}}}});
  // Record 1 and three archives, the files being given in another order than the records come out.
  ASSERT_EQ(records_in(u.bytes), 4u);
  // In the order of their DOS names.
  const door::FilespecRecord game = decoded(u.bytes, 2), quiet = decoded(u.bytes, 3),
                             ships = decoded(u.bytes, 4);
  EXPECT_EQ(ships.name, "SHIPS.ZIP");
  // These are 37 characters; " one" would make 41, over the 40 of a line, so the break falls
  // before it.
  EXPECT_EQ(ships.description1, "A game of trade on the seven seas for");
  EXPECT_EQ(ships.description2, "one to four players");
  EXPECT_EQ(game.name, "MYGAME~1.ZIP");
  EXPECT_EQ(game.description1, "My Game v1.2.zip");
  EXPECT_EQ(game.description2, "A game of trade on the seven seas for");
  EXPECT_EQ(quiet.description1, "");
  EXPECT_EQ(quiet.description2, "");
  EXPECT_EQ(game.uploader, kBoardUploader);
}

// The personal archive is still in its folder but is no longer wanted, so its old record becomes
// free like that of a deleted file.
TEST(BoardFilebase, ABoardRecordOfAPersonalArchiveIsNoLongerOffered) {
  // An earlier run offered a caller's archive as a free download.
  const std::string old = header() + encode_filespec_record(ours("MYFILE08.ZIP", 'B', 5)) +
                          encode_filespec_record(ours("B.ZIP", 'B', 6));
  // The empty first folder is area A, which makes the personal one area B, as in the old records.
  const FilebaseUpdate u =
      update_filebase(old, {{}, {{{"MYFILE08.ZIP", 5, 1}, {"B.ZIP", 6, 1}}, true}});
  ASSERT_EQ(records_in(u.bytes), 3u);
  // Blanked and not cut off, because B.ZIP keeps record 3 behind it.
  EXPECT_EQ(decoded(u.bytes, 2).name, "");
  EXPECT_EQ(decoded(u.bytes, 2).status, fs::kStatusNotAvailable);
  EXPECT_EQ(decoded(u.bytes, 3).name, "B.ZIP");
}

// Odd bytes are treated in two ways: after a whole record 1 they are dropped with a note, without
// one they are the beginning of record 1.
TEST(BoardFilebase, ATornTailIsDroppedAndAShortHeaderIsMadeWhole) {
  const std::string whole = header() + with_host_bytes(theirs("KEPT.ZIP", 'A'), 'k');
  FilebaseUpdate u = update_filebase(whole + "torn", {{}});
  // Dropping the four bytes leaves the whole records exactly as they were.
  EXPECT_EQ(u.bytes, whole);
  ASSERT_EQ(u.notes.size(), 1u);
  EXPECT_NE(u.notes[0].find("torn record of 4 bytes"), std::string::npos) << u.notes[0];

  // Four bytes are less than one record, so they are kept and filled up with zeros.
  u = update_filebase("HOST", {{{{"A.ZIP", 1, 1}}}});
  ASSERT_EQ(records_in(u.bytes), 2u);
  EXPECT_EQ(record_at(u.bytes, 1), "HOST" + std::string(fs::kRecordSize - 4, '\0'));
  // Nothing was dropped, so there is nothing to tell.
  EXPECT_TRUE(u.notes.empty());
}

TEST(BoardFilebase, PersonalArchiveNames) {
  // Any case will do, and the extension may be missing.
  for (const char* yes : {"MYFILE01.ZIP", "myfile99.arc", "MYFILE07", "MyFile12.Ice"})
    EXPECT_TRUE(is_personal_archive_name(yes)) << yes;
  // MYFILE1.ZIP has a dot where the second digit belongs, MYFILE123.ZIP a third digit where the
  // name must end or a dot follow, and MYFILE is too short.
  for (const char* no :
       {"MYFILE1.ZIP", "MYFILE123.ZIP", "MYFILEAB.ZIP", "XMYFILE01.ZIP", "MYFILE", "OURFILE01.ZIP"})
    EXPECT_FALSE(is_personal_archive_name(no)) << no;
}

}  // namespace
}  // namespace bbs
