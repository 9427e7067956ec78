// The board set-up from the sysop's text file: `bbshost board` on folders of
// real archives kept outside the board, the FILESPEC.DAT it indexes them in
// read back with the door's own reader, a call on each archive it names, a
// caller who finds each one with V and lists the areas with L, a second run
// after the files changed, and the lines it refuses.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/dos/spawn.h"
#include "shared/filespec_record.h"
#include "shared/host_records.h"
#include "tests/demo_call.h"
#include "tests/process_driver.h"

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
    // 8.3 names, no FILES.BBS, no FILE_ID.DIZ: nothing to describe them.
    EXPECT_EQ(records[i].description1, "");
    EXPECT_EQ(records[i].description2, "");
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
    ASSERT_TRUE(call.wait_for(" minute(s) left, ENTER ARKSCOPE COMMAND (D/R/T/V/G/E/?/Q)", 20000))
        << e.name << "\n"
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
        << s.name << "\n"
        << activity;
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

// A record's bytes with something of the host's in every byte that no
// field describes.
std::string host_bytes(const door::FilespecRecord& r, char fill) {
  std::string bytes(door::filespec::kRecordSize, fill);
  bbs::put_filespec_fields(bytes, r);
  return bytes;
}

door::FilespecRecord someone_elses(const std::string& name, char area) {
  door::FilespecRecord r;
  r.name = name;
  r.area = area;
  r.uploader = "JOHN DOE";
  r.password = "SECRET";
  r.status = door::filespec::kStatusPassword;
  r.description1 = "Not the board's";
  r.size = 4321;
  r.downloads = 12;
  return r;
}

std::string record_at(const std::string& bytes, std::size_t n) {
  return bytes.substr((n - 1) * door::filespec::kRecordSize, door::filespec::kRecordSize);
}

TEST(Board, RunTwiceItKeepsEveryRecordItDidNotMakeByteForByteInItsPlace) {
  Board board;
  board.write_setup(board.good_setup());
  ASSERT_EQ(board.run(), 0);
  const std::string path = board.drive_c + "/BBS/FILESPEC.DAT";
  const std::string made = read_host_file(path);
  ASSERT_EQ(made.size(), 5 * door::filespec::kRecordSize);
  // Record 1 the host's own bytes; records of others first, between the
  // board's and last, with bytes of the host's that no field describes.
  std::string header(door::filespec::kRecordSize, '\0');
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<char>(255 - i);
  const std::string first = host_bytes(someone_elses("first.zip", 'A'), 'f');
  const std::string middle = host_bytes(someone_elses("MYFILE01.ZIP", 'B'), 'm');
  const std::string last = host_bytes(someone_elses("LAST.ARC", 'A'), 'l');
  const std::string before =
      header + first + record_at(made, 2) + middle + made.substr(2 * 178) + last;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << before;
  }
  for (int run = 1; run <= 2; ++run) {
    std::string output;
    ASSERT_EQ(board.run(&output), 0) << output;
    EXPECT_NE(output.find("FILESPEC.DAT 7 records (4 archives found, 3 kept)"), std::string::npos)
        << output;
    const std::string after = read_host_file(path);
    ASSERT_EQ(after.size(), before.size()) << "run " << run;
    EXPECT_EQ(record_at(after, 1), header) << "run " << run;
    EXPECT_EQ(record_at(after, 2), first) << "run " << run;
    EXPECT_EQ(record_at(after, 4), middle) << "run " << run;
    EXPECT_EQ(record_at(after, 8), last) << "run " << run;
    // The folders have not changed: neither has any byte of the board's.
    EXPECT_TRUE(after == before) << "run " << run;
  }
}

// Starts a program with its output in `out`: its process id, or -1 when
// it could not start (a machine short of processes for a moment is
// waited for).
pid_t start_program(const std::vector<std::string>& argv, const std::string& dir,
                    const std::vector<std::string>& settings, const std::string& out) {
  dos::SpawnRequest request;
  request.argv = argv;
  request.env = dos::environment_with(settings, {"DOS_DRIVE_"});
  request.dir = dir;
  request.out = dos::Redirect::to_file(out);
  request.err = dos::Redirect::to_file(out);
  pid_t pid = -1;
  for (int attempt = 0; attempt < 200 && pid < 0; ++attempt) {
    pid = dos::spawn(request);
    if (pid < 0) ::usleep(50000);
  }
  return pid;
}

TEST(Board, RunInALoopBesideFortyArksHandOffsItLosesNoRecordAndNoProtection) {
  constexpr int kHandOffs = 40;
  Board board;
  const std::string personal = board.scratch.path() + "/srv/myf";
  fs::create_directories(personal);
  auto name_of = [](int node) {
    char name[16];
    std::snprintf(name, sizeof name, "MYFILE%02d.ZIP", node);
    return std::string(name);
  };
  // Each caller's personal archive lies in the personal area's folder
  // before arks offers it: the board must never index it as a free file.
  for (int node = 1; node <= kHandOffs; ++node)
    std::ofstream(personal + "/" + name_of(node)) << std::string(100 + node, 'z');
  board.write_setup(board.good_setup() + "area C = Personal, " + personal +
                    "\npersonal area = C\n");
  ASSERT_EQ(board.run(), 0);
  const std::string path = board.drive_c + "/BBS/FILESPEC.DAT";
  // The host's own records after the board's.
  const std::string host = host_bytes(someone_elses("HOSTA.ZIP", 'A'), 'a') +
                           host_bytes(someone_elses("HOSTB.ZIP", 'B'), 'b');
  const std::string base = read_host_file(path) + host;
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << host;
  }

  const std::vector<std::string> arks_env = {"DOS_DRIVE_C=" + board.drive_c, board.drive_f()};
  const std::vector<std::string> board_argv = {bin_dir() + "/bbshost", "board", board.setup,
                                               board.drive_c};
  auto node_dir = [&](int node) {
    return board.scratch.path() + "/NODES/NODE" + std::to_string(node);
  };
  for (int node = 1; node <= kHandOffs; ++node) {
    fs::create_directories(node_dir(node));
    std::ofstream(node_dir(node) + "/ARKS.DAT", std::ios::binary)
        << "THE SYSOP\r\npw" << node << "\r\nC:\\BBS\\FILESPEC.DAT\r\nF:\\MYF\\" << name_of(node)
        << "\r\nC\r\n \r\n";
  }

  // Every hand-off that has ended is in FILESPEC.DAT, with its password,
  // once; no personal archive is ever free; the host's records and the
  // board's archives stay.
  auto check = [&](int ended, const std::string& when) {
    const std::string bytes = read_host_file(path);
    ASSERT_EQ(bytes.substr(0, base.size() - host.size()), base.substr(0, base.size() - host.size()))
        << when;
    ASSERT_EQ(bytes.substr(base.size() - host.size(), host.size()), host) << when;
    std::map<std::string, int> seen;
    for (std::size_t n = 2; n <= bytes.size() / door::filespec::kRecordSize; ++n) {
      const door::FilespecRecord r = door::decode_filespec_record(record_at(bytes, n));
      ++seen[r.name];
      if (!r.name.starts_with("MYFILE")) continue;
      const int node = std::stoi(r.name.substr(6, 2));
      EXPECT_EQ(r.password, "pw" + std::to_string(node)) << when << ": " << r.name;
      EXPECT_EQ(r.status, door::filespec::kStatusPassword) << when << ": " << r.name;
      EXPECT_EQ(r.area, 'C') << when << ": " << r.name;
      EXPECT_EQ(r.uploader, "THE SYSOP") << when << ": " << r.name;
    }
    for (int node = 1; node <= ended; ++node)
      EXPECT_EQ(seen[name_of(node)], 1) << when << ": " << name_of(node);
    for (const char* name : {"IMPLODE1.ZIP", "IMPLODE5.ZIP", "GAMES.ICE", "TREE.ICE"})
      EXPECT_EQ(seen[name], 1) << when << ": " << name;
  };

  for (int node = 1; node <= kHandOffs; ++node) {
    const std::string arks_out = node_dir(node) + "/ARKS.OUT";
    const std::string board_out = board.scratch.path() + "/BOARD.OUT";
    pid_t arks = -1, run = -1;
    // Either starts first, so that each catches the other at every step.
    if (node % 2 == 0)
      arks = start_program({bin_dir() + "/arks"}, node_dir(node), arks_env, arks_out);
    run = start_program(board_argv, "", {board.drive_f()}, board_out);
    if (node % 2 == 1)
      arks = start_program({bin_dir() + "/arks"}, node_dir(node), arks_env, arks_out);
    ASSERT_GT(arks, 0);
    ASSERT_GT(run, 0);
    ASSERT_EQ(exit_within(arks, 60000), 0) << node << ": " << read_host_file(arks_out);
    ASSERT_EQ(exit_within(run, 60000), 0) << node << ": " << read_host_file(board_out);
    check(node, "hand-off " + std::to_string(node));
    if (::testing::Test::HasFailure()) return;
  }
  ASSERT_EQ(board.run(), 0);
  check(kHandOffs, "the last run");
}

TEST(Board, TwoNamesOfOneDosFileGiveOneRecordAndAWarning) {
  Board board;
  fs::copy_file(std::string(ARKS_SOURCE_DIR) + "/tests/data/IMPLODE5.ZIP",
                board.files1 + "/implode1.zip");
  board.write_setup(board.good_setup());
  std::string output;
  ASSERT_EQ(board.run(&output), 0) << output;
  EXPECT_NE(output.find("warning: area A: implode1.zip and IMPLODE1.ZIP are one DOS file: "
                        "indexed once, as IMPLODE1.ZIP"),
            std::string::npos)
      << output;
  int named = 0;
  for (const auto& r : board.records()) {
    if (r.name != "IMPLODE1.ZIP") continue;
    ++named;
    EXPECT_EQ(r.size, static_cast<std::int32_t>(fs::file_size(board.files1 + "/IMPLODE1.ZIP")));
  }
  EXPECT_EQ(named, 1);
}

// Every file under `dir`, by its path, with its bytes.
std::map<std::string, std::string> tree_of(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
    if (entry.is_regular_file()) files[entry.path().string()] = read_host_file(entry.path());
  return files;
}

TEST(Board, AControlCharacterInAnyTextIsRefusedWithItsLineAndNothingIsWritten) {
  Board board;
  // Lines ending in CR LF are lines like any other.
  std::string crlf;
  for (char c : board.good_setup()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  board.write_setup(crlf);
  std::string output;
  ASSERT_EQ(board.run(&output), 0) << output;
  EXPECT_EQ(read_host_file(board.drive_c + "/BBS/AREA-A.BBS"), "General Files\r\n");
  const auto written = tree_of(board.drive_c);

  struct Field {
    std::string line;  // as good_setup has it
    int number;
    std::string with;  // a piece of it, with a control character put in
  } fields[] = {{"bbs name = The Harbour", 2, "bbs name = The@Harbour"},
                {"sysop = Jane Sysop", 3, "sysop = Jane Sy@sop"},
                {"phone = 555-0199", 4, "phone = 555-@0199"},
                {"area A = General Files, ", 6, "area A = General@Files, "}};
  struct Byte {
    char c;
    std::string told;
  } bytes[] = {{'\r', "byte 13 (CR)"},     {'\x1b', "byte 27 (ESC)"}, {'\0', "byte 0 (NUL)"},
               {'\x7f', "byte 127 (DEL)"}, {'\t', "byte 9 (TAB)"},    {'\x07', "byte 7"}};
  for (const Field& f : fields) {
    for (const Byte& b : bytes) {
      std::string with = f.with;
      with[with.find('@')] = b.c;
      std::string text = board.good_setup();
      ASSERT_NE(text.find(f.line), std::string::npos) << f.line;
      text.replace(text.find(f.line), f.line.size(), with);
      board.write_setup(text);
      const std::string what = f.line + " with " + b.told;
      EXPECT_EQ(board.run(&output), 1) << what << "\n" << output;
      const std::string line = "board.txt: line " + std::to_string(f.number) + ": ";
      EXPECT_NE(output.find(line), std::string::npos) << what << "\n" << output;
      EXPECT_NE(output.find("holds a control character, " + b.told), std::string::npos)
          << what << "\n"
          << output;
      EXPECT_NE(output.find("nothing written"), std::string::npos) << what << "\n" << output;
      // (The terminal ends each line in CR LF.)
      if (b.c != '\r') {
        EXPECT_EQ(output.find(b.c), std::string::npos) << what << ": the byte itself was shown";
      }
      EXPECT_TRUE(tree_of(board.drive_c) == written) << what << ": something was written";
    }
  }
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
