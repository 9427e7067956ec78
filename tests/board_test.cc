// The board set-up from the sysop's text file: `bbshost board` on folders of
// real archives kept outside the board, the FILESPEC.DAT it indexes them in
// read back with the door's own reader, a call on each archive it names, a
// caller who finds each one with V and lists the areas with L, a second run
// after the files changed, and the lines it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "door/filebase/filespec_record.h"
#include "tests/demo_call.h"
#include "tests/process_driver.h"
#include "tools/host_records.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Board {
  Scratch scratch;
  std::string files1 = scratch.path() + "/srv/general", files2 = scratch.path() + "/srv/games";
  std::string drive_c = scratch.path() + "/board";
  std::string setup = scratch.path() + "/board.txt";
  Board() {
    fs::create_directories(files1);
    fs::create_directories(files2);
    const std::string data = std::string(ARKS_SOURCE_DIR) + "/tests/data/";
    fs::copy_file(data + "IMPLODE1.ZIP", files1 + "/IMPLODE1.ZIP");
    fs::copy_file(data + "IMPLODE5.ZIP", files1 + "/implode5.zip");  // any case
    std::ofstream(files1 + "/README.TXT") << "not an archive\r\n";
    fs::copy_file(data + "LH1.LZH", files2 + "/GAMES.ICE");
    fs::copy_file(data + "SUBDIR.LZH", files2 + "/TREE.ICE");
  }
  void write_setup(const std::string& text) const { std::ofstream(setup) << text; }
  std::string good_setup() const {
    return "# The Harbour\n"
           "bbs name = The Harbour\n"
           "sysop = Jane Sysop\n"
           "phone = 555-0199\n"
           "nodes = 4\n"
           "area A = General Files, " +
           files1 +
           "\n"
           "area B = Games, " +
           files2 +
           "\n"
           "level 10 = AB, 25\n"
           "level 100 = AB, 99\n";
  }
  // The areas' folders are longer than a DOS path may be, so drive F is the
  // folder above them, for the set-up and every call alike.
  std::string drive_f() const { return "DOS_DRIVE_F=" + scratch.path() + "/srv"; }
  int run(std::string* output = nullptr) const {
    Launch l = program({bin_dir() + "/bbshost", "board", setup, drive_c});
    l.env = {drive_f()};
    Driven board(l);
    const int code = board.wait_exit();
    if (output) *output = board.output();
    return code;
  }
  std::vector<door::FilespecRecord> records() const {
    const std::string bytes = read_host_file(drive_c + "/BBS/FILESPEC.DAT");
    std::vector<door::FilespecRecord> out;
    for (std::size_t n = door::filespec::kFirstFileRecord; n <= door::filespec_record_count(bytes);
         ++n)
      out.push_back(*door::read_filespec_record(bytes, n));
    return out;
  }
};

TEST(Board, TwoAreasOfRealArchivesAreIndexedAndEachOneCanBeViewed) {
  Board board;
  board.write_setup(board.good_setup());
  std::string output;
  ASSERT_EQ(board.run(&output), 0) << output;
  EXPECT_NE(output.find("FILESPEC.DAT 4 records (4 archives found, 0 kept)"), std::string::npos)
      << output;
  const auto records = board.records();
  struct Expected {
    std::string name;
    char area;
    std::string host;
  } expected[] = {{"IMPLODE1.ZIP", 'A', board.files1 + "/IMPLODE1.ZIP"},
                  {"IMPLODE5.ZIP", 'A', board.files1 + "/implode5.zip"},
                  {"GAMES.ICE", 'B', board.files2 + "/GAMES.ICE"},
                  {"TREE.ICE", 'B', board.files2 + "/TREE.ICE"}};
  ASSERT_EQ(records.size(), std::size(expected));
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].name, expected[i].name);
    EXPECT_EQ(records[i].area, expected[i].area);
    EXPECT_EQ(records[i].size, static_cast<std::int32_t>(fs::file_size(expected[i].host)));
    EXPECT_GT(records[i].date, 0);
    EXPECT_EQ(records[i].status, door::filespec::kStatusFree);
  }
  EXPECT_EQ(read_host_file(board.drive_c + "/BBS/AREA-B.BBS"), "Games\r\n");
  const std::string configwc = read_host_file(board.drive_c + "/BBS/CONFIGWC.BBS");
  EXPECT_NE(configwc.find("F:\\GENERAL\\"), std::string::npos);

  // Each archive, found by its name in the areas, is listed by the door in
  // a whole call on the set-up.
  for (const Expected& e : expected) {
    Launch l = program({bin_dir() + "/bbshost", "call", board.drive_c, e.name, "--cp437"});
    l.env = {board.drive_f()};
    Driven call(l);
    ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q)", 20000)) << e.name << "\n"
                                                                                 << call.output();
    EXPECT_NE(call.output().find("Display files in "), std::string::npos);
    ASSERT_TRUE(call.press("Q", "Returning to THE HARBOUR")) << call.output();
    EXPECT_EQ(call.wait_exit(), 0) << e.name;
  }
}

// The caller on the board's set-up: no personal archives there, so the
// menu has no C.
const std::string kBoardPrompt = " minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q): ";
const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";
const std::string kAreaPrompt = "] for previous menu \xcd\xcd\xcd\x10 ";

// What the screen shows of `bytes`, one line after another.
std::string screen_text(const std::string& bytes) {
  std::string text;
  for (const std::string& line : screen_lines(bytes)) text += line + "\n";
  return text;
}

TEST(Board, ACallerFindsEachArchiveWithVAndListsTheAreasWithL) {
  Board board;
  board.write_setup(board.good_setup());
  ASSERT_EQ(board.run(), 0);
  Launch l = program({bin_dir() + "/bbshost", "call", board.drive_c, "IMPLODE1.ZIP", "--cp437"});
  l.env = {board.drive_f()};
  DoorCaller caller(l);
  ASSERT_TRUE(caller.line.wait_for(kBoardPrompt, 20000)) << caller.line.output();

  // V to each of the others by its name alone: the menu names the new
  // archive, and D lists its members or T tests it, in either area.
  struct Switch {
    std::string name;
    char key;
    std::string shows;  // after the key
  } switches[] = {{"IMPLODE5.ZIP", 'd', "4MAP.EXE"},
                  {"GAMES.ICE", 't', "GPL-2"},
                  {"TREE.ICE", 'd', "HELLO.TXT"},
                  {"IMPLODE1.ZIP", 'd', "I.BIN"}};
  for (const Switch& s : switches) {
    ASSERT_TRUE(caller.key('v', kNamePrompt)) << s.name;
    std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.type(s.name, kBoardPrompt)) << s.name;
    const std::string menu = caller.since(from);
    const std::size_t shown = menu.rfind("Display files in ");
    ASSERT_NE(shown, std::string::npos) << s.name << "\n" << menu;
    EXPECT_NE(menu.find(s.name, shown), std::string::npos) << s.name << "\n" << menu;
    from = caller.line.output().size();
    ASSERT_TRUE(caller.key(s.key, kPressReturn)) << s.name;
    const std::string answer = screen_text(caller.since(from));
    EXPECT_NE(answer.find(s.shows), std::string::npos) << s.name << "\n" << answer;
    ASSERT_TRUE(caller.key('\r', kBoardPrompt)) << s.name;
  }

  // L at the name prompt: both areas on the FILE AREAS screen, and each
  // area's listing has the archives of its folder.
  ASSERT_TRUE(caller.key('v', kNamePrompt));
  std::size_t from = caller.line.output().size();
  ASSERT_TRUE(caller.type("L", kAreaPrompt));
  const std::string areas = screen_text(caller.since(from));
  EXPECT_NE(areas.find("FILE AREAS"), std::string::npos) << areas;
  EXPECT_NE(areas.find("[A] - General Files"), std::string::npos) << areas;
  EXPECT_NE(areas.find("[B] - Games"), std::string::npos) << areas;
  struct Listing {
    char area;
    std::vector<std::string> has, lacks;
  } listings[] = {{'a', {"IMPLODE1.ZIP", "IMPLODE5.ZIP"}, {"GAMES.ICE", "README.TXT"}},
                  {'b', {"GAMES.ICE", "TREE.ICE"}, {"IMPLODE1.ZIP"}}};
  for (const Listing& a : listings) {
    from = caller.line.output().size();
    ASSERT_TRUE(caller.key(a.area, kPressReturn)) << a.area;
    const std::string listing = screen_text(caller.since(from));
    for (const std::string& name : a.has)
      EXPECT_NE(listing.find(name), std::string::npos) << a.area << " " << name << "\n" << listing;
    for (const std::string& name : a.lacks)
      EXPECT_EQ(listing.find(name), std::string::npos) << a.area << " " << name << "\n" << listing;
    ASSERT_TRUE(caller.key('\r', kAreaPrompt)) << a.area;
  }
  ASSERT_TRUE(caller.key('\r', kNamePrompt));
  ASSERT_TRUE(caller.type("M", kBoardPrompt));
  ASSERT_TRUE(caller.key('q', "Returning to THE HARBOUR"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
  const std::string activity = read_host_file(board.drive_c + "/BBS/ACTIVITY.LOG");
  for (const Switch& s : switches)
    EXPECT_NE(activity.find("Compressed file viewed on " + s.name), std::string::npos)
        << s.name << "\n" << activity;
}

TEST(Board, ASecondRunFollowsTheFilesAndKeepsRecordsItDidNotMake) {
  Board board;
  board.write_setup(board.good_setup());
  ASSERT_EQ(board.run(), 0);
  // Someone else's record (a personal archive, say), and a download counted.
  auto records = board.records();
  door::FilespecRecord theirs;
  theirs.name = "MYFILE01.ZIP";
  theirs.area = 'B';
  theirs.uploader = "JOHN DOE";
  theirs.password = "SECRET";
  theirs.status = door::filespec::kStatusPassword;
  records.insert(records.begin() + 1, theirs);
  records[0].downloads = 7;  // IMPLODE1.ZIP
  {
    std::ofstream out(board.drive_c + "/BBS/FILESPEC.DAT", std::ios::binary);
    out << bbs::encode_filespec(records);
  }
  fs::remove(board.files2 + "/TREE.ICE");
  fs::copy_file(std::string(ARKS_SOURCE_DIR) + "/tests/data/LH0.LZH", board.files2 + "/NEW.ICE");
  std::string output;
  ASSERT_EQ(board.run(&output), 0) << output;
  const auto after = board.records();
  std::vector<std::string> names;
  for (const auto& r : after) names.push_back(r.name);
  // Every record where it was; the new archive in the place of the one
  // that went.
  EXPECT_EQ(names, (std::vector<std::string>{"IMPLODE1.ZIP", "MYFILE01.ZIP", "IMPLODE5.ZIP",
                                             "GAMES.ICE", "NEW.ICE"}));
  EXPECT_EQ(after[1].password, "SECRET");
  EXPECT_EQ(after[1].uploader, "JOHN DOE");
  EXPECT_EQ(after[0].downloads, 7);
}

TEST(Board, BadLinesAreReportedWithTheirNumbersAndNothingIsWritten) {
  Board board;
  board.write_setup(
      "bbs name = The Harbour\n"
      "sysop = Jane Sysop\n"
      "colour = blue\n"
      "\n"
      "area A = General Files, " +
      board.files1 +
      "\n"
      "area B = Games, " +
      board.scratch.path() +
      "/no/such/folder\n"
      "level 10 = AC, 25\n"
      "nodes = many\n");
  std::string output;
  EXPECT_EQ(board.run(&output), 1);
  for (const std::string& message :
       {std::string("board.txt: line 3: unknown key \"colour\""),
        "board.txt: line 6: area B's folder " + board.scratch.path() +
            "/no/such/folder does not exist",
        std::string("board.txt: line 8: nodes is a number from 1 to 99"),
        std::string("board.txt: line 7: no area C"), std::string("nothing written")})
    EXPECT_NE(output.find(message), std::string::npos) << message << "\n" << output;
  EXPECT_FALSE(fs::exists(board.drive_c));
}

}  // namespace
}  // namespace e2e
