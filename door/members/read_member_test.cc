// Menu R over the fake terminal, with a runner that plays the archiver in
// the call's extraction folder: which names are read, the pages, the masked
// characters, the damaged-member report, the log line, and members named
// like files the call did not make.

#include "door/members/read_member.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "door/archive/extract_folder.h"
#include "door/members/member_lines.h"
#include "door/members/members_test_rig.h"

namespace door {
namespace {

using testing::count_of;
using testing::MembersRig;

const std::string kMore = "  MORE (Y/N)   ENTER=Y \xcd\xcd\xcd>";
const std::string kHeading = "               FILE BEING DISPLAY \xcd\xcd\xcd\x10 ";

std::string lines_of(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

// A rig whose archiver extracts the members of `files` (by name, any case)
// into the directory it runs in, as the stand-ins do, and writes its
// message into the redirected output.
struct ReadRig : MembersRig {
  std::map<std::string, std::string> files;
  std::vector<std::string> run_in;  // the directory of each run

  ReadRig() {
    runner.set_action([this](const dos::Command& c) {
      run_in.push_back(dos->current_directory());
      dos->write_file(c.output_file, "  Extracting: " + c.args.at(2) + "\r\n");
      for (const auto& [name, bytes] : files)
        if (strcasecmp(name.c_str(), c.args.at(2).c_str()) == 0) dos->write_file(c.args[2], bytes);
      return 0;
    });
  }
};

TEST(ReadMember, WhichNamesAreRead) {
  struct Case {
    const char* name;
    bool readable;
  } cases[] = {
      {"README.DOC", true}, {"GAME.EXE", false}, {"DATA.ZIP", false}, {"ARCHIVE", true},
      {"A.B", true},        {"AB", true},        {"QX!", true},       {"QX!-VVV.TXT", false},
      {"QX!-RRR", false},   {"X.COM", false},    {"Y.OVL", false},    {"Z.IDX", false},
      {"LIB.LIB", false},   {"O.OBJ", false},    {"P.PAK", false},    {"I.ICE", false},
      {"A.ARC", false},     {"ZIPPED.ZI", true}, {"EXE", true},       {"NOTE.EXEC", true},
  };
  for (const Case& c : cases) EXPECT_EQ(readable_member(c.name), c.readable) << c.name;
}

TEST(ReadMember, RefusedNamesRunNoArchiver) {
  ReadRig rig;
  rig.members({"GAME.EXE    ", "data.zip    ", "README.TXT  "});
  rig.type(
      "1\r\r"
      "2\r\r"
      "999\r");
  read_member(*rig.call);
  EXPECT_TRUE(rig.runner.commands.empty());
  EXPECT_NE(
      rig.sent().find("\r\nPlease wait..........GAME.EXE isn't a text file  ( NOT READABLE )\r\n" +
                      std::string(11, ' ')),
      std::string::npos)
      << rig.sent();
  EXPECT_NE(rig.sent().find("DATA.ZIP isn't a text file  ( NOT READABLE )"), std::string::npos);
  EXPECT_EQ(rig.log(), "");
  // Back to the grid on a cleared screen after each.
  EXPECT_EQ(count_of(rig.sent(), "\x0c\r\n NO  FILENAME"), 2u);
}

TEST(ReadMember, PagesOfTwentyOneLines) {
  struct Case {
    int lines;
    const char* keys;  // after the member's number: page answers, then C/R
    int prompts;
  } cases[] = {{21, "\r", 0}, {22, "Y\r", 1}, {42, "\r\r", 1}, {43, "YY\r", 2}, {100, "N\r", 1}};
  for (const Case& c : cases) {
    ReadRig rig;
    rig.files["readme.doc"] = lines_of(c.lines);
    rig.members({"readme.doc  "});
    rig.type(std::string("1\r") + c.keys + "999\r");
    read_member(*rig.call);
    const std::string& sent = rig.sent();
    EXPECT_EQ(count_of(sent, kMore), static_cast<std::size_t>(c.prompts)) << c.lines;
    const bool all = std::string(c.keys).find('N') == std::string::npos;
    // The heading again (without clearing) after each page answered Y.
    EXPECT_EQ(count_of(sent, kHeading + "README.DOC\r\n"),
              static_cast<std::size_t>(c.prompts) + (all ? 1 : 0))
        << c.lines;
    // The screen is cleared once for the member; later headings are not.
    EXPECT_NE(sent.find("\x0c" + kHeading + "README.DOC\r\nline 1\r\n"), std::string::npos);
    EXPECT_EQ(sent.find("line " + std::to_string(c.lines) + "\r\n") != std::string::npos, all);
    if (c.prompts > 0) {
      EXPECT_NE(sent.find("line 21\r\n\r\n" + kMore), std::string::npos) << c.lines;
    }
    EXPECT_EQ(rig.log(), "      README.DOC WAS READ\r\n");
    ASSERT_EQ(rig.runner.commands.size(), 1u);
    const dos::Command& cmd = rig.runner.commands[0];
    EXPECT_EQ(cmd.text(), "pkunzip -X C:\\FILES\\DEMO.ZIP README.DOC >QX!-RRR");
    // The archiver ran in the folder, which went when R returned.
    EXPECT_EQ(rig.run_in, std::vector<std::string>{"C:\\WORK\\QX!-X000"});
    EXPECT_EQ(rig.dos->current_directory(), "C:\\WORK");
    EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000"));
  }
}

// A line wider than the caller's screen counts the rows it takes there (80
// columns unless the terminal told another width), and a window of fewer
// than 24 rows shortens the page, its blank line before the prompt first.
TEST(ReadMember, WideLinesCountTheRowsTheyTake) {
  struct Case {
    comm::WindowSize window;
    int short_lines;       // before a 200-character line
    std::string page_end;  // the line before the first prompt, or "" for none
  } cases[] = {
      {{0, 0}, 18, ""},                                // 18 + 3 rows: one page
      {{0, 0}, 19, "line 19"},                         // 19 + 3: the wide line on the next page
      {{80, 24}, 19, "line 19"}, {{132, 24}, 19, ""},  // 2 rows of 132
      {{200, 24}, 20, ""},       {{199, 24}, 20, "line 20"},
      {{80, 23}, 18, ""},                                    // 23 rows: only the blank line goes
      {{80, 20}, 15, ""},        {{80, 20}, 16, "line 16"},  // 18 rows a page
  };
  for (const Case& c : cases) {
    ReadRig rig;
    rig.ft.memory_line.set_window(c.window);
    rig.files["WIDE.TXT"] = lines_of(c.short_lines) + std::string(200, 'w') + "\r\n";
    rig.members({"WIDE.TXT    "});
    rig.type("1\rY\r999\r");
    read_member(*rig.call);
    const std::string& sent = rig.sent();
    const std::string blank = c.window.rows == 0 || c.window.rows >= 24 ? "\r\n" : "";
    SCOPED_TRACE(std::to_string(c.window.cols) + "x" + std::to_string(c.window.rows) + " " +
                 std::to_string(c.short_lines));
    EXPECT_EQ(count_of(sent, kMore), c.page_end.empty() ? 0u : 1u);
    if (!c.page_end.empty()) {
      EXPECT_NE(sent.find(c.page_end + "\r\n" + blank + kMore), std::string::npos) << sent;
      EXPECT_NE(sent.find(kHeading + "WIDE.TXT\r\n" + std::string(200, 'w')), std::string::npos);
    }
  }
}

TEST(ReadMember, UnreadableCharactersShowAsDots) {
  ReadRig rig;
  std::string text = "a\tb~c\"d`e\x7f\x01\xc9\xcd\xbb\xb0\xdf\xe0\xfa\xfe\xff }{!\r\n";
  text += "lf\nalone\r\r\n";  // a line feed alone ends its line; CR CR LF ends two
  rig.files["T.TXT"] = text + "\x1a";
  rig.members({"T.TXT       "});
  rig.type("1\r\r999\r");
  read_member(*rig.call);
  const std::string& sent = rig.sent();
  EXPECT_NE(sent.find("a.b.c.d.e..\xc9\xcd\xbb\xb0\xdf.\xfa\xfe. }{!\r\nlf\r\nalone\r\n\r\n" +
                      std::string(11, ' ') + "\xb0"),
            std::string::npos)
      << sent;
}

TEST(ReadMember, DamagedMembers) {
  struct Case {
    const char* what;
    bool extracted;
    std::string bytes;
  } cases[] = {
      {"empty", true, ""},
      {"only the end-of-file mark", true, "\x1a"},
      {"not extracted", false, ""},
  };
  for (const Case& c : cases) {
    ReadRig rig;
    if (c.extracted) rig.files["EMPTY.TXT"] = c.bytes;
    rig.members({"EMPTY.TXT   "});
    rig.type("1\r\r999\r");
    read_member(*rig.call);
    EXPECT_NE(
        rig.sent().find(kHeading + "EMPTY.TXT\r\nEMPTY.TXT is currupted.  Try using option T\r\n" +
                        std::string(11, ' ')),
        std::string::npos)
        << c.what;
    EXPECT_EQ(rig.log(), "      EMPTY.TXT WAS READ\r\n") << c.what;
    EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000")) << c.what;
  }
}

TEST(ReadMember, AnArchiverThatHadNoRoomIsAFullFolderWhateverRoomThereIsNow) {
  // The archiver stopped short (with no room it wrote part of the member)
  // and the work folder has room by the time the door looks (the disk
  // filled under several calls at once, and the others' files have gone
  // since): only the archiver's status tells a member the disk had no room
  // for from a damaged one.
  struct Case {
    int status;
    bool full;
  } cases[] = {{dos::kExitNoRoom, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ReadRig rig;
    rig.runner.set_action([&](const dos::Command& cmd) {
      rig.dos->write_file(cmd.output_file, "PKUNZIP: no room on the disk for BIG.TXT\r\n");
      if (c.full) rig.dos->write_file(cmd.args.at(2), "the first part of BIG.TXT\r\n");
      return c.status;
    });
    rig.members({"BIG.TXT     "});
    rig.type("1\r\r999\r");
    read_member(*rig.call);
    const std::string told = "BIG.TXT could not be extracted\r\n";
    EXPECT_EQ(rig.sent().find(told) != std::string::npos, c.full) << rig.sent();
    EXPECT_EQ(rig.sent().find("first part"), std::string::npos) << rig.sent();
    if (c.full) {
      EXPECT_EQ(rig.sent().find(kHeading), std::string::npos);
      EXPECT_EQ(rig.log(),
                "      BIG.TXT could not be extracted: the work folder C:\\WORK is full\r\n");
    } else {
      EXPECT_NE(rig.sent().find("BIG.TXT is currupted.  Try using option T"), std::string::npos);
      EXPECT_EQ(rig.log(), "      BIG.TXT WAS READ\r\n");
    }
    EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000"));
  }
}

TEST(ReadMember, AStaleReadFileIsNeverShownForAMemberNotExtracted) {
  ReadRig rig;
  rig.files["GOOD.TXT"] = "good\r\n";
  rig.members({"GOOD.TXT    ", "BAD.TXT     "});
  rig.type("1\r\r2\r\r999\r");
  read_member(*rig.call);
  EXPECT_NE(rig.sent().find("BAD.TXT\r\nBAD.TXT is currupted."), std::string::npos);
  EXPECT_EQ(count_of(rig.sent(), "good\r\n"), 1u);
}

TEST(ReadMember, MembersNamedLikeFilesTheCallDidNotMake) {
  // The sysop made the BBS directory the work directory; another node's
  // read file and listing are there too.
  ReadRig rig;
  const char* host_files[] = {"CONFIGWC.BBS", "ARKSCOPE.CFG", "NODEINFO.DAT", "ARKSCOPE.LOG",
                              "QX!RRR",       "MYFILE02.ZIP", "QX!-X000"};
  for (const char* name : host_files) rig.tmp.write(std::string("BBS/") + name, "host's own");
  rig.call->log = dos::AppendLog(rig.tmp / "BBS/ARKSCOPE.LOG");
  rig.ft.call.work_path = "C:\\BBS";
  rig.dos->change_directory("C:\\BBS");
  std::vector<std::string> entries;
  for (const char* name :
       {"CONFIGWC.BBS", "ARKSCOPE.CFG", "NODEINFO.DAT", "ARKSCOPE.LOG", "QX!RRR", "MYFILE02.ZIP"}) {
    rig.files[name] = std::string("hostile ") + name + "\r\n";
    std::string e = name;
    e.resize(12, ' ');
    entries.push_back(e);
  }
  rig.members(entries);
  rig.type("1\r\r2\r\r3\r\r4\r\r5\r\r6\r\r999\r");
  read_member(*rig.call);
  for (const char* name : host_files) {
    const std::string bytes = rig.tmp.read(std::string("BBS/") + name);
    if (std::string(name) == "ARKSCOPE.LOG") {
      EXPECT_EQ(bytes.substr(0, 10), "host's own") << name;
    } else if (std::string(name) == "QX!-X000") {
      EXPECT_EQ(bytes, "host's own");  // a file of the folder's name: the next name is taken
    } else {
      EXPECT_EQ(bytes, "host's own") << name;
    }
  }
  EXPECT_NE(rig.sent().find("hostile CONFIGWC.BBS"), std::string::npos);
  EXPECT_NE(rig.sent().find("MYFILE02.ZIP isn't a text file"), std::string::npos);
  for (const std::string& dir : rig.run_in) EXPECT_EQ(dir, "C:\\BBS\\QX!-X001");
  EXPECT_FALSE(rig.tmp.has("BBS/QX!-X001"));
}

TEST(ReadMember, TheFolderGoesWhenTheCallEndsInTheMiddle) {
  ReadRig rig;
  rig.files["A.TXT"] = "a\r\n";
  rig.members({"A.TXT       "});
  rig.type("1\r");  // then nothing: the idle limit ends the call at the press-return prompt
  EXPECT_THROW(read_member(*rig.call), CallEnd);
  EXPECT_EQ(rig.run_in, std::vector<std::string>{"C:\\WORK\\QX!-X000"});
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000"));
  EXPECT_EQ(rig.dos->current_directory(), "C:\\WORK");
}

TEST(ExtractFolder, MembersNamedLikeTheScratchFilesLeaveTheWorkDirectoryAlone) {
  // Menu C extracts any member, scratch names included; the archiver plays
  // the member's file and its redirected output in the directory it runs in.
  MembersRig rig;
  for (const char* name : {"QX!-VVV", "QX!-III", "QX!-CCC"})
    rig.tmp.write(std::string("WORK/") + name, "the call's own");
  rig.runner.set_action([&](const dos::Command& c) {
    rig.dos->write_file(c.output_file, "output");
    rig.dos->write_file(c.args.at(2), "hostile");
    return 0;
  });
  {
    ExtractFolder folder(*rig.dos, rig.runner);
    for (const char* name : {"QX!-VVV", "QX!-III", "QX!-CCC"}) {
      folder.extract(dos::Command{"pkunzip", {"-e", "C:\\FILES\\H.ZIP", name}, "QX!-CCC"}, name);
      if (std::string(name) != "QX!-CCC") {
        folder.rename_to(name, "QX!-CCC");
        EXPECT_EQ(rig.tmp.read("WORK/QX!-X000/QX!-CCC"), "hostile");
      }
    }
  }
  for (const char* name : {"QX!-VVV", "QX!-III", "QX!-CCC"})
    EXPECT_EQ(rig.tmp.read(std::string("WORK/") + name), "the call's own") << name;
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000"));
}

TEST(ExtractFolder, EachCallItsOwnRemovedWithItsFiles) {
  MembersRig rig;
  {
    ExtractFolder a(*rig.dos, rig.runner);
    ExtractFolder b(*rig.dos, rig.runner);
    EXPECT_EQ(a.path(), "C:\\WORK\\QX!-X000");
    EXPECT_EQ(b.path(), "C:\\WORK\\QX!-X001");
    rig.dos->write_file(a.file("ONE"), "1");
    rig.dos->write_file(a.file("TWO.TXT"), "2");
  }
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000"));
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-X001"));
  // A relative archive path names the same archive from inside the folder;
  // names that are no plain file name are never extracted.
  ExtractFolder f(*rig.dos, rig.runner);
  dos::Command c{"pkunzip", {"-X", "ARC\\A.ZIP", "X"}, "QX!-RRR"};
  f.extract(c, "X");
  ASSERT_EQ(rig.runner.commands.size(), 1u);
  EXPECT_EQ(rig.runner.commands[0].args[1], "C:\\WORK\\ARC\\A.ZIP");
  for (const char* bad : {"..\\CONFIGWC.BBS", "C:X", "A/B", "..", "."}) {
    f.extract(c, bad);
    EXPECT_THROW(f.rename_to(bad, "QX!-RRR"), dos::DosError) << bad;
  }
  EXPECT_EQ(rig.runner.commands.size(), 1u);
}

// The pieces of a member's lines as [text] with | at each line end.
std::string pieces_of(const std::string& bytes, const std::string& dir) {
  std::ofstream(dir + "/M", std::ios::binary) << bytes;
  dos::DriveMap drives;
  drives.set('C', dir);
  dos::Dos d(drives);
  MemberLines lines(d.open_for_reading("C:\\M"));
  std::string out;
  while (!lines.at_end()) {
    std::string_view piece;
    const bool ends = lines.next_piece(piece);
    out += "[" + std::to_string(piece.size()) +
           (piece.size() < 20 ? ":" + std::string(piece) : "") + "]";
    if (ends) out += "|";
  }
  return out;
}

TEST(MemberLines, LinesInPiecesOfBoundedSize) {
  dos::testing::TempDir tmp;
  const std::size_t k = MemberLines::kBlock;
  struct Case {
    std::string bytes;
    std::string pieces;
  } cases[] = {
      {"", ""},
      {"\x1a", ""},
      {"a", "[1:a]|"},
      {"a\r\nb\r\n", "[1:a]|[1:b]|"},
      // A line feed alone and a carriage return alone end lines too.
      {"a\rb\n\r\nc", "[1:a]|[1:b]|[0:]|[1:c]|"},
      {"a\nb\n", "[1:a]|[1:b]|"},
      {"a\rb\r", "[1:a]|[1:b]|"},
      {"a\n\rb\n\n", "[1:a]|[0:]|[1:b]|[0:]|"},
      {"a\r\r\nb", "[1:a]|[0:]|[1:b]|"},
      {std::string(k, 'x') + "\ny", "[" + std::to_string(k) + "][0:]|[1:y]|"},
      {"\r\n\r\n", "[0:]|[0:]|"},
      {"a\r\n\x1a", "[1:a]|"},
      {"a\x1a\x1a", "[2:a\x1a]|"},
      {std::string(k, 'x') + "\r\n", "[" + std::to_string(k) + "][0:]|"},
      {std::string(k - 1, 'x') + "\r\ny", "[" + std::to_string(k - 1) + "]|[1:y]|"},
      {std::string(k, 'x') + "\r\ny", "[" + std::to_string(k) + "][0:]|[1:y]|"},
      {std::string(3 * k + 5, 'x'), "[" + std::to_string(k) + "][" + std::to_string(k) + "][" +
                                        std::to_string(k) + "][5:xxxxx]|"},
      {std::string(2 * k - 1, 'x') + "\r\n\x1a",
       "[" + std::to_string(k) + "][" + std::to_string(k - 1) + "]|"},
  };
  for (const Case& c : cases) EXPECT_EQ(pieces_of(c.bytes, tmp.path()), c.pieces) << c.bytes.size();
}

}  // namespace
}  // namespace door
