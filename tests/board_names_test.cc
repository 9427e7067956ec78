// Today's files on a board set up by `bbshost board`: long and non-ASCII
// host names given DOS short names, descriptions from FILES.BBS and from an
// archive's FILE_ID.DIZ, and files that only carry an archive's extension
// left out with a warning; then a caller who starts on a long-named
// archive, lists the areas with L, finds each archive by its short name
// with V and lists it with D.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/ascii.h"
#include "shared/filespec_record.h"
#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(ARKS_SOURCE_DIR) + "/tests/data/";
// The bytes c3 a9 are one letter in UTF-8, so the host name is nine bytes long but eight
// characters. The full stop after \xa9 also ends the hex escape, which would otherwise swallow any
// hex digit that followed.
const std::string kCafe = "caf\xc3\xa9.zip";  // UTF-8, as the host names it
// Colour sequences, indents and line ends are here to be stripped: the record must hold the words
// joined by single spaces and broken between words. "SHIPS & HARBOURS v2.0 A game of trade on" is
// exactly 40 characters, so "the" starts the second description, which is 40 characters too.
const std::string kDiz =
    "\x1b[1;33m  SHIPS & HARBOURS v2.0  \x1b[0m\r\n"
    "  A game of trade on the seven seas,\r\n"
    "  for one to four players.\r\n";

// A ZIP made by Info-ZIP zip of the given small files.
void make_zip(const std::string& zip, const std::string& scratch,
              const std::vector<std::pair<std::string, std::string>>& files) {
  fs::create_directories(scratch);
  // -j stores each file under its bare name, without the scratch folder, so the members read as
  // HARBOUR.TXT or FILE_ID.DIZ.
  std::vector<std::string> argv = {"/usr/bin/zip", "-q", "-j", zip};
  for (const auto& [name, bytes] : files) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before zip reads them.
    std::ofstream(scratch + "/" + name, std::ios::binary) << bytes;
    argv.push_back(scratch + "/" + name);
  }
  Driven run(program(argv));
  // A failed ASSERT returns from this helper only: the test is marked as failed but the caller
  // carries on, and the scratch folder stays behind.
  ASSERT_EQ(run.wait_exit(), 0) << run.output();
  fs::remove_all(scratch);
}

std::string start_of(const std::string& path, std::size_t bytes) {
  return read_host_file(path).substr(0, bytes);
}

// The folders, the set-up text and the drive C that bbshost builds from them, all below one
// scratch folder. Members are initialised in the order they are declared, so scratch must stay
// first: the paths after it are made from scratch.path().
struct TodaysBoard {
  Scratch scratch;
  std::string today = scratch.path() + "/srv/today", uploads = scratch.path() + "/srv/uploads";
  std::string drive_c = scratch.path() + "/board";
  std::string setup = scratch.path() + "/board.txt";
  TodaysBoard() {
    fs::create_directories(today);
    fs::create_directories(uploads);
    make_zip(today + "/My Game v1.2.zip", scratch.path() + "/src1",
             {{"SHIPS.TXT", "Ships and harbours\r\n"}, {"HARBOUR.TXT", "A harbour\r\n"}});
    // A copied archive under a non-ASCII name, so its members are those of IMPLODE5.ZIP; the
    // second test looks for 4MAP.EXE in it.
    fs::copy_file(kData + "IMPLODE5.ZIP", today + "/" + kCafe);
    fs::copy_file(kData + "IMPLODE1.ZIP", today + "/IMPLODE1.ZIP");
    // Three ways to name a file: plainly, in quotes because of the spaces, and by the short name
    // that the board itself gives to the café archive. The last line has no name and continues the
    // text above it, so the two parts must come out as "Recipes of the little cafe in two parts".
    std::ofstream(today + "/FILES.BBS", std::ios::binary)
        << "IMPLODE1.ZIP  Imploded files from the era\r\n"
           "\"My Game v1.2.zip\" Ships and harbours, the game\r\n"
           "CAF~1.ZIP     | Recipes of the little cafe\r\n"
           "              | in two parts\r\n";
    // This folder has no FILES.BBS, so the description of SHIPS.ZIP can only come from the
    // FILE_ID.DIZ inside it.
    make_zip(uploads + "/SHIPS.ZIP", scratch.path() + "/src2",
             {{"FILE_ID.DIZ", kDiz}, {"SHIPS.EXE", std::string(2000, 's')}});
    fs::copy_file(kData + "LH1.LZH", uploads + "/GAMES.ICE");
    std::ofstream(uploads + "/BROKEN.ZIP") << "This is a text file that says it is a ZIP.\r\n";
    // A ZIP keeps its directory at the end, so the first half starts like a real archive but has
    // lost its list of members.
    std::ofstream(uploads + "/CUT.ZIP", std::ios::binary)
        << start_of(kData + "IMPLODE1.ZIP", fs::file_size(kData + "IMPLODE1.ZIP") / 2);
    std::ofstream(setup) << "bbs name = The Harbour\n"
                            "sysop = Jane Sysop\n"
                            "area A = Today's Files, " +
                                today +
                                "\n"
                                "area B = Uploads, " +
                                uploads +
                                "\n"
                                "level 10 = AB, 25\n";
  }
  // Drive F is the parent of both area folders, so F:\TODAY stands for the folder in today. The
  // build and the later calls must be given the same mapping.
  std::string drive_f() const { return "DOS_DRIVE_F=" + scratch.path() + "/srv"; }
  int run(std::string& output) const {
    Launch l = program({bin_dir() + "/bbshost", "board", setup, drive_c});
    l.env = {drive_f()};
    Driven board(l);
    const int code = board.wait_exit();
    output = board.output();
    return code;
  }
  // Reads the index back from disk. Record numbers run up to and including the count, and the
  // records before kFirstFileRecord are passed over as they describe no file.
  std::vector<door::FilespecRecord> records() const {
    const std::string bytes = read_host_file(drive_c + "/BBS/FILESPEC.DAT");
    std::vector<door::FilespecRecord> out;
    for (std::size_t n = door::filespec::kFirstFileRecord; n <= door::filespec_record_count(bytes);
         ++n)
      out.push_back(*door::read_filespec_record(bytes, n));
    return out;
  }
};

struct Indexed {
  std::string name;
  char area;
  std::string host, description1, description2;
};

// The order matters, as the test compares record by record: area A before B, and short names in
// alphabetical order within each. Where the short name replaces a long one, the first description
// holds the long name and the text moves to the second; IMPLODE1.ZIP keeps its own name, so its
// text comes first.
std::vector<Indexed> expected_records(const TodaysBoard& b) {
  return {
      {"CAF~1.ZIP", 'A', b.today + "/" + kCafe, "caf\x82.zip",
       "Recipes of the little cafe in two parts"},
      {"IMPLODE1.ZIP", 'A', b.today + "/IMPLODE1.ZIP", "Imploded files from the era", ""},
      {"MYGAME~1.ZIP", 'A', b.today + "/My Game v1.2.zip", "My Game v1.2.zip",
       "Ships and harbours, the game"},
      {"GAMES.ICE", 'B', b.uploads + "/GAMES.ICE", "", ""},
      {"SHIPS.ZIP", 'B', b.uploads + "/SHIPS.ZIP", "SHIPS & HARBOURS v2.0 A game of trade on",
       "the seven seas, for one to four players."},
  };
}

TEST(BoardNames, LongNamesGetShortNamesDescriptionsComeFromTheFilesAndFakesAreLeftOut) {
  TodaysBoard board;
  std::string output;
  ASSERT_EQ(board.run(output), 0) << output;
  EXPECT_NE(output.find("FILESPEC.DAT 5 records (5 archives found, 0 kept)"), std::string::npos)
      << output;
  for (const std::string& warning :
       {std::string("bbshost board: warning: area B: BROKEN.ZIP not indexed: it is not a ZIP "
                    "archive or it is cut short (no ZIP directory at its end)"),
        std::string("bbshost board: warning: area B: CUT.ZIP not indexed: it is not a ZIP")})
    EXPECT_NE(output.find(warning), std::string::npos) << warning << "\n" << output;
  // The space and the second dot in "My Game v1.2.zip" are no reason to leave it out; it is a real
  // ZIP and must be indexed without a warning.
  EXPECT_EQ(output.find("v1.2.zip not indexed"), std::string::npos) << output;

  const auto records = board.records();
  const auto expected = expected_records(board);
  // Stops the test here if the counts differ, since the loop below indexes both lists with the
  // same i.
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Indexed& e = expected[i];
    EXPECT_EQ(records[i].name, e.name);
    EXPECT_EQ(records[i].area, e.area) << e.name;
    EXPECT_EQ(records[i].size, static_cast<std::int32_t>(fs::file_size(e.host))) << e.name;
    EXPECT_EQ(records[i].description1, e.description1) << e.name;
    EXPECT_EQ(records[i].description2, e.description2) << e.name;
    EXPECT_EQ(records[i].status, door::filespec::kStatusFree) << e.name;
  }
  // The host finds an archive named by its host name or its short name, and
  // hands the door its short path.
  for (const std::string& named : {kCafe, std::string("caf~1.zip")}) {
    Launch l = program({bin_dir() + "/bbshost", "call", board.drive_c, named, "--cp437"});
    l.env = {board.drive_f()};
    Driven call(l);
    ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE COMMAND", 20000)) << call.output();
    std::string screen;
    for (const std::string& line : screen_lines(call.output())) screen += line + "\n";
    EXPECT_NE(screen.find("Display files in CAF~1.ZIP"), std::string::npos) << named << "\n"
                                                                            << screen;
    ASSERT_TRUE(call.press("Q", "Returning to THE HARBOUR")) << call.output();
    EXPECT_EQ(call.wait_exit(), 0) << named;
  }
  // A second run over the same folders changes no byte.
  const std::string before = read_host_file(board.drive_c + "/BBS/FILESPEC.DAT");
  // The board now exists already, so this run works over its own earlier result.
  ASSERT_EQ(board.run(output), 0) << output;
  EXPECT_EQ(read_host_file(board.drive_c + "/BBS/FILESPEC.DAT"), before);
}

const std::string kBoardPrompt = " minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q): ";
const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";
const std::string kAreaPrompt = "] for previous menu \xcd\xcd\xcd\x10 ";

// Searches run on the screen as the caller sees it, not on raw bytes with cursor and colour codes
// between the letters. Each row ends in a newline, so a match cannot run across two rows.
std::string screen_text(const std::string& bytes) {
  std::string text;
  for (const std::string& line : screen_lines(bytes)) text += line + "\n";
  return text;
}

TEST(BoardNames, ACallerSeesTheShortNamesListsThemWithLAndFindsEachWithV) {
  TodaysBoard board;
  std::string output;
  ASSERT_EQ(board.run(output), 0) << output;
  // The host hands the door the long name's path, as a host of today does.
  Launch l = program(
      {bin_dir() + "/bbshost", "call", board.drive_c, "F:\\TODAY\\My Game v1.2.zip", "--cp437"});
  l.env = {board.drive_f()};
  DoorCaller caller(l);
  ASSERT_TRUE(caller.line.wait_for(kBoardPrompt, 20000)) << caller.line.output();
  const std::string first = screen_text(caller.line.output());
  EXPECT_NE(first.find("Display files in MYGAME~1.ZIP"), std::string::npos) << first;
  EXPECT_EQ(first.find("AME V1.2.ZIP"), std::string::npos) << first;

  // L: every archive by its short name, with its description.
  ASSERT_TRUE(caller.key('v', kNamePrompt));
  ASSERT_TRUE(caller.type("L", kAreaPrompt));
  for (char area : {'a', 'b'}) {
    // Marks where the output stands before the key is sent, so that the listing holds only what
    // this area printed. Without it, names from area A would still be found while B is checked.
    const std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.key(area, kPressReturn)) << area;
    const std::string listing = screen_text(caller.since(from));
    for (const Indexed& e : expected_records(board)) {
      if (e.area != dos::ascii_upper(area)) continue;
      EXPECT_NE(listing.find(e.name), std::string::npos) << e.name << "\n" << listing;
      // GAMES.ICE has neither a FILES.BBS line nor a FILE_ID.DIZ, so only its name is looked for.
      if (e.description1.empty()) continue;
      // The caller's line is CP437: "caf\x82.zip" is the long name café.zip.
      EXPECT_NE(listing.find("| " + e.description1), std::string::npos) << e.name << "\n"
                                                                        << listing;
      EXPECT_NE(listing.find("| " + e.description2), std::string::npos) << e.name << "\n"
                                                                        << listing;
    }
    for (const char* absent : {"BROKEN.ZIP", "CUT.ZIP", "FILES.BBS"})
      EXPECT_EQ(listing.find(absent), std::string::npos) << absent << "\n" << listing;
    ASSERT_TRUE(caller.key('\r', kAreaPrompt)) << area;
  }
  ASSERT_TRUE(caller.key('\r', kNamePrompt));
  ASSERT_TRUE(caller.type("M", kBoardPrompt));

  // V by each short name, then D lists its members.
  struct Switch {
    // A member known to be in that archive, which shows that V really changed the archive that D
    // lists.
    std::string name, member;
  } switches[] = {{"CAF~1.ZIP", "4MAP.EXE"},
                  {"SHIPS.ZIP", "FILE_ID.DIZ"},
                  {"IMPLODE1.ZIP", "I.BIN"},
                  {"MYGAME~1.ZIP", "HARBOUR.TXT"}};
  for (const Switch& s : switches) {
    ASSERT_TRUE(caller.key('v', kNamePrompt)) << s.name;
    std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.type(s.name, kBoardPrompt)) << s.name;
    const std::string menu = screen_text(caller.since(from));
    EXPECT_NE(menu.find("Display files in " + s.name), std::string::npos) << s.name << "\n" << menu;
    from = caller.line.output().size();
    ASSERT_TRUE(caller.key('d', kPressReturn)) << s.name;
    const std::string members = screen_text(caller.since(from));
    EXPECT_NE(members.find(s.member), std::string::npos) << s.name << "\n" << members;
    ASSERT_TRUE(caller.key('\r', kBoardPrompt)) << s.name;
  }
  // A file that only says it is a ZIP was never offered.
  ASSERT_TRUE(caller.key('v', kNamePrompt));
  // The refusal leaves the caller at the name prompt, which is why M is needed to get back to the
  // main menu.
  ASSERT_TRUE(caller.type("BROKEN.ZIP", "BROKEN.ZIP do not exist."));
  ASSERT_TRUE(caller.type("M", kBoardPrompt));
  ASSERT_TRUE(caller.key('q', "Returning to THE HARBOUR"));
  // The log is read only after the call has ended, so that everything the door and host write on
  // the way out is in it.
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
  const std::string activity = read_host_file(board.drive_c + "/BBS/ACTIVITY.LOG");
  for (const Switch& s : switches)
    EXPECT_NE(activity.find("Compressed file viewed on " + s.name), std::string::npos)
        << s.name << "\n"
        << activity;
}

}  // namespace
}  // namespace e2e
