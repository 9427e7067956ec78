// FILES.BBS read in its common form, and the description lines a board
// record gets from it, from an archive's FILE_ID.DIZ and from a long name.

#include "tools/files_bbs.h"

#include <gtest/gtest.h>

#include "tools/board_description.h"

namespace bbs {
namespace {

// Covers CR LF and bare LF, both forms of continuation, a quoted name, a name without a
// description and text that belongs to no entry.
TEST(FilesBbs, EntriesWithTheirContinuationLines) {
  const std::string text =
      "MYGAME.ZIP  A game of ships and harbours,\r\n"
      "            version 1.2\r\n"
      "UTILS.ZIP   | Disk utilities\r\n"
      "            | for every drive\r\n"
      "\"My Game v1.3.zip\" The next version\n"
      "\n"
      "   after an empty line: no entry's\n"
      "bare.zip\n"
      "LAST.ZIP Last one\x1a"
      "GARBAGE.ZIP after the end mark\n";
  const std::vector<FilesBbsEntry> entries = parse_files_bbs(text);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MYGAME.ZIP", "A game of ships and harbours, version 1.2"},
      {"UTILS.ZIP", "Disk utilities for every drive"},
      {"My Game v1.3.zip", "The next version"},
      {"bare.zip", ""},
      {"LAST.ZIP", "Last one"}};
  // ASSERT, because the loop indexes `expected` by the size of `entries`.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_EQ(entries[i].description, expected[i].second);
  }
  // Found by the host name or the DOS name, in any case.
  EXPECT_EQ(files_bbs_description(entries, "mygame.zip", "MYGAME.ZIP"),
            "A game of ships and harbours, version 1.2");
  // MYGAME~2.ZIP is in no entry, so only the host name can match; in the next check only the DOS
  // name can.
  EXPECT_EQ(files_bbs_description(entries, "My Game v1.3.zip", "MYGAME~2.ZIP"), "The next version");
  EXPECT_EQ(files_bbs_description(entries, "Other.zip", "UTILS.ZIP"),
            "Disk utilities for every drive");
  EXPECT_FALSE(files_bbs_description(entries, "GARBAGE.ZIP", "GARBAGE.ZIP"));
}

TEST(BoardDescription, ControlBytesAndAnsiSequencesAreLeftOut) {
  // Colour sequences go as a whole, and a run of blanks, TABs and line ends becomes one blank.
  // Bytes from 128 up, such as the box characters below, are kept.
  EXPECT_EQ(clean_description("  \x1b[1;33mSHIPS\x1b[0m  &\tharbours\r\n\r\n v1.2 \x1a\x07"),
            "SHIPS & harbours v1.2");
  EXPECT_EQ(clean_description("box \xc9\xcd\xbb ok\x7f"), "box \xc9\xcd\xbb ok");
  // A sequence cut off by the end of the text goes too, along with the blank before it.
  EXPECT_EQ(clean_description("cut \x1b[1;3"), "cut");
}

TEST(BoardDescription, WhatFitsInTheLines) {
  using Lines = std::vector<std::string>;
  // "A game of" is 9 characters and "ships" would make 15, so it moves down; "harbours" finds no
  // third line and is dropped.
  EXPECT_EQ(fit_lines("A game of ships and harbours", 10, 2), (Lines{"A game of", "ships and"}));
  // A word of 20 letters is split 8, 8 and 4. "stic word" would be 9 characters, one too many, and
  // no line is left for "word".
  EXPECT_EQ(fit_lines("Supercalifragilistic word", 8, 3), (Lines{"Supercal", "ifragili", "stic"}));
  EXPECT_EQ(fit_lines("exactly ten", 11, 1), (Lines{"exactly ten"}));
  EXPECT_EQ(fit_lines("", 10, 2), Lines{});
}

TEST(BoardDescription, ALongNameTakesTheFirstLineInCp437) {
  const std::string words =
      "The best game of ships and harbours of the year 1994, with sound blaster music";
  // A record has two lines of 40 characters. A name that differs from the DOS name only in case
  // takes no line; a longer one takes the first and leaves one for the description. The accented
  // letter becomes its CP437 byte, a character CP437 lacks becomes "?", and the TAB is left out.
  // The name of 54 characters is cut to 40 and so loses its extension.
  struct Case {
    std::string host, dos, description, line1, line2;
  } cases[] = {
      {"GAME.ZIP", "GAME.ZIP", words, "The best game of ships and harbours of",
       "the year 1994, with sound blaster music"},
      {"game.zip", "GAME.ZIP", "", "", ""},
      {"My Game v1.2.zip", "MYGAME~1.ZIP", words, "My Game v1.2.zip",
       "The best game of ships and harbours of"},
      {"caf\xc3\xa9 \xe6\x97\xa5.zip", "CAF~1.ZIP", "", "caf\x82 ?.zip", ""},
      {"tab\there.zip", "TABHER~1.ZIP", "x", "tabhere.zip", "x"},
      {std::string(50, 'n') + ".zip", "NNNNNN~1.ZIP", "", std::string(40, 'n'), ""},
  };
  for (const Case& c : cases) {
    const auto [line1, line2] = record_descriptions(c.host, c.dos, c.description);
    EXPECT_EQ(line1, c.line1) << c.host;
    EXPECT_EQ(line2, c.line2) << c.host;
  }
}

}  // namespace
}  // namespace bbs
