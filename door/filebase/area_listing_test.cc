/*
 * Checks the listing's pure pieces without a terminal: which records a walk gives, how an entry's
 * fields are cut and padded, when the page counter pauses and which characters an area text may
 * show. The walk tests encode records with the BBS builder's encoder and read them back through a
 * memory source, so encoder and reader must agree on the record layout. The entry tests put the
 * two lines together from the fields as the screen does, since the column they guard exists only
 * in the joined line.
 */
#include "door/filebase/area_listing.h"

#include <gtest/gtest.h>

#include "shared/day_count.h"
#include "shared/host_records.h"

namespace door {
namespace {

FilespecRecord in_area(const std::string& name, char area) {
  FilespecRecord r;
  r.name = name;
  r.area = area;
  return r;
}

// The expected numbers count the host's record as 1, so the first encoded entry is number 2 and
// C3.ZIP, the sixth, is number 7. LOWER.ZIP has area 'c' and must not turn up under 'C': the area
// byte is compared exactly.
TEST(AreaListing, TheWalkGivesTheAreasRecordsInFileOrderAndNothingElse) {
  std::string bytes = bbs::encode_filespec({
      in_area("A1.ZIP", 'A'),
      in_area("C1.ZIP", 'C'),
      in_area("B1.ZIP", 'B'),
      in_area("LOWER.ZIP", 'c'),
      in_area("C2.ZIP", 'C'),
      in_area("C3.ZIP", 'C'),
  });
  // Record 1 is the host's, whatever its area byte says.
  bytes[filespec::kArea.offset] = 'C';
  struct Case {
    char letter;
    std::vector<std::pair<std::size_t, std::string>> expected;
  };
  const Case cases[] = {
      {'C', {{3, "C1.ZIP"}, {6, "C2.ZIP"}, {7, "C3.ZIP"}}},
      {'A', {{2, "A1.ZIP"}}},
      {'B', {{4, "B1.ZIP"}}},
      {'Z', {}},  // an area with no records: only its header and the prompt
  };
  for (const Case& c : cases) {
    // Each letter is walked with a piece of 5 and with one of the whole file's size; the records
    // found must not depend on how the source is cut.
    for (std::size_t piece : {std::size_t{5}, bytes.size()}) {
      MemorySource source(bytes, piece);
      AreaWalk walk(source, c.letter);
      std::vector<std::pair<std::size_t, std::string>> got;
      while (auto found = walk.next()) got.emplace_back(found->number, found->record.name);
      EXPECT_EQ(got, c.expected) << c.letter << " piece " << piece;
    }
  }
  // A torn last record is not listed.
  MemorySource torn(std::string_view(bytes).substr(0, bytes.size() - 10));
  // The cut takes 10 bytes off C3.ZIP, the last record, so only C1.ZIP and C2.ZIP are left to
  // count.
  AreaWalk walk(torn, 'C');
  int shown = 0;
  while (walk.next()) ++shown;
  EXPECT_EQ(shown, 2);
  // The listing shows no password, and its records carry none.
  FilespecRecord secret = in_area("PW.ZIP", 'P');
  // A password is really stored here; without it the empty one expected below would prove nothing.
  // The uploader shows that the rest of the record is still decoded.
  secret.password = "OPENUP";
  secret.uploader = "SAM";
  const std::string with_password = bbs::encode_filespec({secret});
  MemorySource source(with_password);
  AreaWalk protected_walk(source, 'P');
  const auto found = protected_walk.next();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->record.uploader, "SAM");
  EXPECT_EQ(found->record.password, "");
}

TEST(AreaListing, AnEntrysFieldsAreCutPaddedAndAlignedSoTheDescriptionsStartInColumn40) {
  struct Case {
    const char* name;
    std::int32_t size;
    std::int32_t downloads;
    const char* uploader;
    const char* name_text;  // cut or padded to 12
    const char* size_text;
    const char* line2_start;  // DL = and the count
    const char* uploader_text;
  };
  const Case cases[] = {
      {"DEMO.ZIP", 42206, 5, "JOHN DOE", "DEMO.ZIP    ", "42206", "DL =  5", "JOHN DOE           "},
      {"A.ZIP", 0, 0, "", "A.ZIP       ", "0", "DL =  0", "                   "},
      {"ABCDEFGH.ZIP", -1, 123, "A VERY LONG UPLOADER NAME", "ABCDEFGH.ZIP", "-1", "DL =123",
       "A VERY LONG UPLOADE"},
      {"BIG.ZIP", 2147483647, 1000, "X", "BIG.ZIP     ", "2147483647", "DL =1000",
       "X                  "},
  };
  for (const Case& c : cases) {
    FilespecRecord r = in_area(c.name, 'A');
    r.size = c.size;
    r.downloads = c.downloads;
    r.uploader = c.uploader;
    r.date = static_cast<std::int32_t>(shared::date_to_day({1991, 3, 15}));
    r.description1 = "First line";
    r.description2 = "Second line";
    const AreaEntry e = area_entry(r);
    EXPECT_EQ(e.name, c.name_text) << c.name;
    EXPECT_EQ(e.size, c.size_text) << c.name;
    // The pad depends on the size's own length: "42206" gets 6 blanks and "2147483647" gets 1.
    EXPECT_EQ(e.size_pad, std::string(11 - e.size.size(), ' ')) << c.name;
    EXPECT_EQ("DL =" + e.downloads_pad + e.downloads, c.line2_start) << c.name;
    EXPECT_EQ(e.uploader, c.uploader_text) << c.name;
    EXPECT_EQ(e.date, "03-15-1991");
    const std::string line1 = e.name + e.size_pad + e.size + "   " + e.date + " | ";
    const std::string line2 =
        "DL =" + e.downloads_pad + e.downloads + "   " + "Up by: " + e.uploader + " | ";
    // 12 for the name, 11 for the padded size, 3 blanks, 10 for the date and 3 for the bar make
    // 39, which puts the description in column 40.
    EXPECT_EQ(line1.size(), 39u) << c.name;
    if (c.downloads < 1000) {
      EXPECT_EQ(line2.size(), 39u) << c.name;
    }
    EXPECT_EQ(e.description1, "First line");
    EXPECT_EQ(e.description2, "Second line");
  }
}

// Each control byte becomes exactly one "_", so the widths still hold: the 9 bytes of the name get
// 3 blanks, and the 14 of the uploader get 5.
TEST(AreaListing, ControlBytesAnUploaderTypedAreShownAsUnderscores) {
  FilespecRecord r;
  r.name = "A\x1b[2J.ZIP";
  r.uploader = "EVIL\rUPLOADER\x7f";
  r.description1 = "clear \x1b[2J\x1b[H screen";
  r.description2 = "two\r\nlines\x07";
  const AreaEntry e = area_entry(r);
  EXPECT_EQ(e.name, "A_[2J.ZIP   ");
  EXPECT_EQ(e.uploader, "EVIL_UPLOADER_     ");
  EXPECT_EQ(e.description1, "clear _[2J_[H screen");
  EXPECT_EQ(e.description2, "two__lines_");
  // The 8-bit introducers too (155 is ESC [ to a terminal that reads them,
  // 157 a title, 159 an application string), in every field L shows; the
  // CP437 letters among 128 to 159 (\x85 is a-grave, \x9c the pound) stay.
  r.name =
      "A\x9b"
      "2J.ZIP";
  // The literals are split because a hex escape takes every hex digit that follows it: "\x9b2J" in
  // one piece would read the 2 as part of the escape.
  r.uploader =
      "\x9b"
      "2J\x9d"
      "0;X\x9c";
  r.description1 = "\x85\x80\x9f";
  r.description2 =
      "\x9b"
      "5m";
  const AreaEntry c1 = area_entry(r);
  EXPECT_EQ(c1.name, "A_2J.ZIP    ");
  EXPECT_EQ(c1.uploader, "_2J_0;X\x9c           ");
  EXPECT_EQ(c1.description1, "\x85\x80_");
  EXPECT_EQ(c1.description2, "_5m");
  // The code page's characters from 160 on (letters, graphics) stay.
  r.description1 =
      "ma\xa4"
      "ana \xb0\xdb\xe1";
  EXPECT_EQ(area_entry(r).description1,
            "ma\xa4"
            "ana \xb0\xdb\xe1");
}

TEST(AreaListing, ThePageCounterPausesWhereTheListingDoes) {
  // Entries shown before the first pause, by the area text's length.
  const std::pair<int, int> cases[] = {{0, 7}, {1, 6}, {15, 2}, {16, 1}, {19, 1}, {40, 1}};
  for (const auto& [text_lines, entries] : cases) {
    PageCounter page(text_lines);
    int shown = 0;
    while (!page.entry_shown()) ++shown;
    // The loop does not count the entry that made the counter answer true, hence the 1 added.
    EXPECT_EQ(shown + 1, entries) << text_lines << " lines of area text";
    // Every later page holds seven entries.
    page.new_page();
    shown = 0;
    while (!page.entry_shown()) ++shown;
    EXPECT_EQ(shown + 1, 7);
  }
}

TEST(AreaListing, TheDisplaySetIsPrintableAsciiButThreeAndSomeCodePageCharacters) {
  // The loop variable is an int so that it can reach 256 and end. Where char is signed, the
  // characters from 128 on reach is_display_char as negative values, and it must still know them.
  for (int c = 0; c < 256; ++c) {
    const bool ascii = c >= 32 && c < 127 && c != '"' && c != '`' && c != '~';
    const bool code_page = (c >= 176 && c <= 223) || c == 250 || c == 254;
    EXPECT_EQ(is_display_char(static_cast<char>(c)), ascii || code_page) << c;
  }
}

}  // namespace
}  // namespace door
