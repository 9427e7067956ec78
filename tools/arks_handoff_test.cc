/*
 * Checks the hand-off decoder and the record built from its result, using texts held in memory and
 * no files. One test reads back every field of a good hand-off, a table runs good and damaged
 * texts past the decoder, and the last test carries a decoded hand-off on into a FILESPEC.DAT
 * record. The passwords are mixed case, so a change of case on the way would show.
 */
#include "tools/arks_handoff.h"

#include <gtest/gtest.h>

namespace bbs {
namespace {

// Builds all six lines, the last a single blank. An empty argument still leaves its line in place,
// so the later lines keep their numbers.
std::string handoff(const std::string& password, const std::string& filespec,
                    const std::string& archive, const std::string& area) {
  return "JOHN SYSOP\r\n" + password + "\r\n" + filespec + "\r\n" + archive + "\r\n" + area +
         "\r\n \r\n";
}

TEST(ArksHandoff, TheDoorsSixLinesDecode) {
  auto h =
      parse_handoff(handoff("Secret9", "C:\\BBS\\FILESPEC.DAT", "C:\\BBS\\MYF\\MYFILE01.ZIP", "E"));
  ASSERT_TRUE(h.ok()) << h.error;
  EXPECT_EQ(h.value.sysop_name, "JOHN SYSOP");
  EXPECT_EQ(h.value.password, "Secret9") << "kept as read, not upper-cased";
  EXPECT_EQ(h.value.filespec_path, "C:\\BBS\\FILESPEC.DAT");
  EXPECT_EQ(h.value.archive_path, "C:\\BBS\\MYF\\MYFILE01.ZIP");
  EXPECT_EQ(h.value.area, 'E');
}

// One row of the table below. `what` is printed when a check fails, to tell which row it was.
struct HandoffCase {
  const char* what;
  std::string text;
  const char* error_part;  // "" when the hand-off is good
};

// Each bad row has a single fault, so the expected line number shows which check refused it.
TEST(ArksHandoff, BadHandoffsAreToldByLineAndNeverQuoteThePassword) {
  const std::string pw = "Pass#word1";
  // Some rows sit on a boundary. Four lines that end in CR LF count as four, with no empty fifth.
  // Text with bare line feeds counts as one line, because the reader does not end a line there.
  // "Fifteen-chars15" has 15 characters, one more than a record holds. The 5000 added characters
  // carry the text past the 4096-byte limit, which is tested before any line.
  const HandoffCase cases[] = {
      {"lower-case area and a path with slashes",
       handoff(pw, "c:/bbs/filespec.dat", "c:/bbs/myf/myfile01.pak", "e"), ""},
      {"blanks around the area", handoff(pw, "C:\\BBS\\FILESPEC.DAT", "C:\\M\\MYFILE01.ZIP", " M "),
       ""},
      {"no sixth line", "JOHN\r\n" + pw + "\r\nC:\\FILESPEC.DAT\r\nC:\\MYFILE01.ZIP\r\nA\r\n", ""},
      {"an empty password", handoff("", "C:\\FILESPEC.DAT", "C:\\MYFILE01.ZIP", "A"), ""},
      {"nothing at all", "", "holds 0 lines"},
      {"four lines", "JOHN\r\n" + pw + "\r\nC:\\FILESPEC.DAT\r\nC:\\MYFILE01.ZIP\r\n",
       "holds 4 lines"},
      {"lines ended by line feeds alone",
       "JOHN\n" + pw + "\nC:\\FILESPEC.DAT\nC:\\MYFILE01.ZIP\nA\n \n", "holds 1 lines"},
      {"another file than FILESPEC.DAT",
       handoff(pw, "C:\\BBS\\CONFIGWC.BBS", "C:\\MYFILE01.ZIP", "A"), "line 3"},
      {"a directory for FILESPEC.DAT", handoff(pw, "C:\\BBS\\", "C:\\MYFILE01.ZIP", "A"), "line 3"},
      {"no archive name", handoff(pw, "C:\\FILESPEC.DAT", "C:\\BBS\\MYF\\", "A"), "line 4"},
      {"a name too long for a record",
       handoff(pw, "C:\\FILESPEC.DAT", "C:\\BBS\\MYFILE0001.ZIP", "A"), "line 4"},
      {"a wildcard", handoff(pw, "C:\\FILESPEC.DAT", "C:\\BBS\\MYFILE*.ZIP", "A"), "line 4"},
      {"an area of two letters", handoff(pw, "C:\\FILESPEC.DAT", "C:\\MYFILE01.ZIP", "AB"),
       "line 5"},
      {"an area that is a digit", handoff(pw, "C:\\FILESPEC.DAT", "C:\\MYFILE01.ZIP", "1"),
       "line 5"},
      {"no area", handoff(pw, "C:\\FILESPEC.DAT", "C:\\MYFILE01.ZIP", ""), "line 5"},
      {"a password longer than a record holds",
       handoff("Fifteen-chars15", "C:\\FILESPEC.DAT", "C:\\MYFILE01.ZIP", "A"), "line 2"},
      {"a hand-off far too long",
       handoff(pw, "C:\\FILESPEC.DAT", "C:\\MYFILE01.ZIP", "A") + std::string(5000, 'x'),
       "bytes long"},
  };
  for (const HandoffCase& c : cases) {
    auto h = parse_handoff(c.text);
    // Good rows stop here, because the checks below read an error text that only a failure has.
    if (*c.error_part == '\0') {
      EXPECT_TRUE(h.ok()) << c.what << ": " << h.error;
      continue;
    }
    // ASSERT ends the whole test at this row, as the message checks mean nothing for a hand-off
    // that decoded.
    ASSERT_FALSE(h.ok()) << c.what;
    EXPECT_NE(h.error.find(c.error_part), std::string::npos) << c.what << ": " << h.error;
    EXPECT_NE(h.error.find("ARKS.DAT"), std::string::npos) << c.what << ": " << h.error;
    // For the row with an empty password this still looks for `pw`, which that row does not
    // contain; the check matters for rows that hold it.
    EXPECT_EQ(h.error.find(pw), std::string::npos) << c.what << ": " << h.error;
    // The row with the overlong password does not use `pw`, so its own password needs a separate
    // search.
    EXPECT_EQ(h.error.find("Fifteen-chars15"), std::string::npos) << c.what << ": " << h.error;
  }
}

// Starts from a lower-case file name and area, so the capitals expected in the record prove that
// both were converted, while "sEcret" must come through unchanged.
TEST(ArksHandoff, ThePersonalRecordOffersTheArchiveUnderThePassword) {
  auto h =
      parse_handoff(handoff("sEcret", "C:\\BBS\\FILESPEC.DAT", "C:\\BBS\\MYF\\myfile03.lzh", "e"));
  ASSERT_TRUE(h.ok()) << h.error;
  // The blanks at the end must be dropped; the next two calls cover a name with no directory and
  // one with only a drive.
  EXPECT_EQ(archive_file_name("C:\\BBS\\MYF\\myfile03.lzh  "), "MYFILE03.LZH");
  EXPECT_EQ(archive_file_name("MYFILE03.ICE"), "MYFILE03.ICE");
  EXPECT_EQ(archive_file_name("D:MYFILE03.ICE"), "MYFILE03.ICE");

  // The size and the day count are plain sample values, different from each other so that swapping
  // the two arguments would fail.
  door::FilespecRecord r = personal_record(h.value, 4321, 142810);
  EXPECT_EQ(r.name, "MYFILE03.LZH");
  EXPECT_EQ(r.password, "sEcret");
  EXPECT_EQ(r.status, door::filespec::kStatusPassword);
  EXPECT_NE(r.status, door::filespec::kStatusFree);
  EXPECT_NE(r.status, door::filespec::kStatusNotAvailable);
  EXPECT_EQ(r.area, 'E');
  EXPECT_EQ(r.size, 4321);
  EXPECT_EQ(r.date, 142810);
  EXPECT_EQ(r.downloads, 0);
  EXPECT_EQ(r.uploader, "JOHN SYSOP");
  // The description fits its fields whole and says nothing of the password.
  EXPECT_LE(r.description1.size(), door::filespec::kDescription1.capacity());
  // Text longer than its field could not be stored whole, so both constants are held to the
  // capacity.
  EXPECT_LE(r.description2.size(), door::filespec::kDescription2.capacity());
  EXPECT_EQ(r.description1.find("sEcret"), std::string::npos);
  EXPECT_EQ(r.description2.find("sEcret"), std::string::npos);
}

}  // namespace
}  // namespace bbs
