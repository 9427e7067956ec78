// Menu R end to end: bbshost plays the host, the real door and the real
// stand-ins read members of real archives of each family (the era's
// archives among them) while the test is the caller on the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kPrompt = " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ";
const std::string kMore = ")   ENTER=Y \xcd\xcd\xcd>";  // the page prompt's last piece
const std::string kHeading = "               FILE BEING DISPLAY \xcd\xcd\xcd\x10 ";
const std::string kReturn = "PRESS \x1b[0;1;31;40mC/R ";

std::string numbered_lines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "text line " + std::to_string(i) + "\r\n";
  return out;
}

void write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

int shell(const std::string& command) { return std::system(command.c_str()); }

// A demo BBS with an area of archives made for reading: C:\FILES\READ.
struct ReadBbs {
  Scratch scratch;
  std::string root() const { return scratch.path(); }
  std::string host(const std::string& rel) const { return root() + "/" + rel; }

  ReadBbs() {
    Driven init(program({bin_dir() + "/bbshost", "init", root()}));
    EXPECT_EQ(init.wait_exit(), 0) << init.output();
  }

  std::string log() const { return read_host_file(host("BBS/ARKSCOPE.LOG")); }
};

using Files = std::vector<std::pair<std::string, std::string>>;

// A ZIP archive made by Info-ZIP zip of `files` (name, bytes), stored
// (zip -0) or deflated.
void make_zip(const ReadBbs& bbs, const std::string& archive, const Files& files,
              bool stored = false) {
  const std::string dir = bbs.host("make");
  std::filesystem::remove_all(dir);
  std::string names;
  for (const auto& [name, bytes] : files) {
    write(dir + "/" + name, bytes);
    names += " '" + name + "'";
  }
  std::filesystem::create_directories(std::filesystem::path(bbs.host(archive)).parent_path());
  ASSERT_EQ(shell("cd " + dir + " && zip -q -X " + std::string(stored ? "-0 " : "") +
                  bbs.host(archive) + names),
            0);
  std::filesystem::remove_all(dir);
}

// READ.ZIP: eleven short members, then B22.TXT as member 12, and the
// members each case reads (the listing shows them sorted by name).
void make_read_zip(const ReadBbs& bbs) {
  Files files;
  for (int i = 1; i <= 11; ++i)
    files.emplace_back(std::string("A") + (i < 10 ? "0" : "") + std::to_string(i) + ".TXT",
                       "member " + std::to_string(i) + "\r\n");
  files.emplace_back("B22.TXT", numbered_lines(22));
  files.emplace_back("C21.TXT", numbered_lines(21));
  files.emplace_back("CHARS.TXT", "tab\there tilde~ quote\" frame \xc9\xcd\xbb end\r\n");
  files.emplace_back("EMPTY.TXT", "");
  files.emplace_back("GAME.EXE", "MZ not to be read\r\n");
  files.emplace_back("DATA.zip", "PK not to be read\r\n");
  make_zip(bbs, "FILES/READ/READ.ZIP", files);
}

// The caller at the door, on a socket relayed by `bbshost call`.
struct Caller : DoorCaller {
  Caller(const ReadBbs& bbs, const std::string& archive) : DoorCaller(bbs.root(), archive) {}
};

TEST(ReadCall, TheGridThenMembersOfAZipArchive) {
  ReadBbs bbs;
  make_read_zip(bbs);
  Caller caller(bbs, "C:\\FILES\\READ\\READ.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  ASSERT_TRUE(caller.key('r', kNumberPrompt));
  // The grid: the introduction, the heading pair and 17 cells in 5 rows.
  const std::vector<std::string> screen = screen_lines(caller.line.output());
  std::vector<std::string> grid;
  for (std::size_t i = 0; i < screen.size(); ++i)
    if (screen[i].find(" NO  FILENAME ") == 0) grid.assign(screen.begin() + i, screen.end());
  ASSERT_GE(grid.size(), 8u);
  EXPECT_EQ(grid[2],
            " 1   A01.TXT         2   A02.TXT         3   A03.TXT         4   A04.TXT      ");
  EXPECT_EQ(grid[4],
            " 9   A09.TXT         10  A10.TXT         11  A11.TXT         12  B22.TXT      ");
  EXPECT_EQ(grid[5],
            " 13  C21.TXT         14  CHARS.TXT       15  DATA.zip        16  EMPTY.TXT    ");
  EXPECT_EQ(grid[6], " 17  GAME.EXE        999 MAIN NENU");
  EXPECT_EQ(grid[8].substr(0, 34), "ENTER # [ 1 TO 17 ], List file(s),");
  const std::string intro = caller.line.output();
  EXPECT_NE(intro.find("     This option allows you to read text file in READ.ZIP.  You"),
            std::string::npos);

  // 0012: member 12, B22.TXT, one page prompt after 21 lines.
  std::size_t from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("0012", kMore));
  ASSERT_TRUE(caller.key('Y', kReturn));
  std::string shown = caller.since(from);
  EXPECT_NE(shown.find(kHeading + "\x1b[0;5;40mB22.TXT\r\n\x1b[0;1;36;40mtext line 1\r\n"),
            std::string::npos);
  EXPECT_NE(shown.find("text line 21\r\n\r\n\x1b[0;1;33;40m  MORE ("), std::string::npos);
  EXPECT_NE(shown.find("text line 22\r\n"), std::string::npos);
  EXPECT_EQ(shown.find(kMore, shown.find(kMore) + 1), std::string::npos);

  // 13: C21.TXT, one page without a prompt.
  ASSERT_TRUE(caller.key('\r', kNumberPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("13", kReturn));
  shown = caller.since(from);
  EXPECT_NE(shown.find("text line 21\r\n"), std::string::npos);
  EXPECT_EQ(shown.find(kMore), std::string::npos);

  // 14: the masked characters; frames pass.
  ASSERT_TRUE(caller.key('\r', kNumberPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("14", kReturn));
  EXPECT_NE(caller.since(from).find("tab.here tilde. quote. frame \xc9\xcd\xbb end\r\n"),
            std::string::npos)
      << caller.since(from);

  // 16: an empty member is damaged.
  ASSERT_TRUE(caller.key('\r', kNumberPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("16", kReturn));
  EXPECT_NE(caller.since(from).find(
                "EMPTY.TXT\r\n\x1b[0;1;31;40mEMPTY.TXT is currupted.  Try using option T\r\n"),
            std::string::npos)
      << caller.since(from);

  // 15 and 17 are refused; no archiver runs for them (nothing in the log).
  for (const char* refused : {"15", "17"}) {
    ASSERT_TRUE(caller.key('\r', kNumberPrompt));
    from = caller.line.output().size();
    ASSERT_TRUE(caller.choose(refused, kReturn));
    const std::string name = std::string(refused) == "17" ? "GAME.EXE" : "DATA.ZIP";
    EXPECT_NE(caller.since(from).find("Please wait..........\x1b[0;1;31;40m" + name +
                                      " isn't a text file  ( NOT READABLE )"),
              std::string::npos)
        << caller.since(from);
  }

  // Past the last member, a fifth digit; then 0999 back to the menu.
  ASSERT_TRUE(caller.key('\r', kNumberPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("18", "OUT OF RANGE. PLEASE RE-ENTER"));
  from = caller.line.output().size();
  for (char d : std::string("1234")) ASSERT_TRUE(caller.key(d, std::string(1, d)));
  ASSERT_TRUE(caller.key('5', "OUT OF RANGE. PLEASE RE-ENTER"));
  EXPECT_EQ(caller.since(from).find("12345"), std::string::npos);  // the fifth is not shown
  // The prompt comes again before the next number is typed: a key sent while
  // the door still writes is dropped, and the prompt's own bytes hold a 0
  // and a 9 that would pass for the echo of one.
  ASSERT_TRUE(caller.line.wait_for(kNumberPrompt, 30000,
                                   caller.line.output().rfind("OUT OF RANGE. PLEASE RE-ENTER")));
  ASSERT_TRUE(caller.choose("0999", kPrompt));
  ASSERT_TRUE(caller.key('q', "Thank's for using ARKSCOPE"));
  EXPECT_EQ(caller.line.wait_exit(), 0);

  const std::string log = bbs.log();
  for (const char* name : {"B22.TXT", "C21.TXT", "CHARS.TXT", "EMPTY.TXT"})
    EXPECT_NE(log.find(std::string("\r\n      ") + name + " WAS READ\r\n"), std::string::npos)
        << name << log;
  EXPECT_EQ(log.find("GAME.EXE"), std::string::npos);
  EXPECT_EQ(log.find("DATA.ZIP"), std::string::npos);
  EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
}

// One call that reads member `number` of `archive` with R, answers a page
// prompt with N if one comes, and quits. The caller's screen from R on.
std::string read_once(const ReadBbs& bbs, const std::string& archive, const std::string& number) {
  Caller caller(bbs, archive);
  EXPECT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  const std::size_t from = caller.line.output().size();
  EXPECT_TRUE(caller.key('r', kNumberPrompt));
  const std::size_t chosen = caller.line.output().size();
  EXPECT_TRUE(caller.choose(number, "Please wait"));
  // The end of the member, or a first page prompt answered N.
  bool done = false;
  for (int i = 0; i < 100 && !done; ++i) {
    if (caller.line.wait_for("C/R ", 100, chosen))
      done = true;
    else if (caller.line.wait_for(kMore, 100, chosen))
      done = caller.key('N', kReturn);
  }
  EXPECT_TRUE(done);
  EXPECT_TRUE(caller.key('\r', kNumberPrompt));
  EXPECT_TRUE(caller.choose("999", kPrompt));
  EXPECT_TRUE(caller.key('q', "Thank's for using ARKSCOPE"));
  EXPECT_EQ(caller.line.wait_exit(), 0);
  EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
  return caller.since(from);
}

// The ZIP's central and local headers of `name` made to say that the member
// holds `length` bytes once extracted.
void forge_length(const std::string& host_zip, const std::string& name, std::uint32_t length) {
  std::string bytes = read_host_file(host_zip);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto get = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    if (bytes.compare(at + 46, get(at + 28, 2), name) != 0) continue;
    put32(at + 24, length);
    put32(get(at + 42, 4) + 22, length);
  }
  std::ofstream(host_zip, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ReadCall, MembersOfEachFamilyAndOfTheEra) {
  ReadBbs bbs;
  struct Case {
    const char* archive;
    const char* number;
    std::vector<std::string> shown;
  } cases[] = {
      // PKZIP 1.x, imploded: 4MAP.DOC, 4MAP.EXE, EDIT.ZIP, MAPDEF, PUTMAP.EXE.
      {"C:\\FILES\\GENERAL\\IMPLODE5.ZIP",
       "1",
       {kHeading + "\x1b[0;5;40m4MAP.DOC\r\n", "m....4MAP\r\n", "m...    Version 1.01\r\n", kMore}},
      {"C:\\FILES\\GENERAL\\IMPLODE5.ZIP", "4", {"MAPDEF\r\n\x1b[0;1;36;40m/*\r\n"}},
      {"C:\\FILES\\GENERAL\\IMPLODE5.ZIP", "2", {"4MAP.EXE isn't a text file  ( NOT READABLE )"}},
      {"C:\\FILES\\GENERAL\\IMPLODE5.ZIP", "3", {"EDIT.ZIP isn't a text file  ( NOT READABLE )"}},
      // LHarc 1.13c, -lh1-, a member without a dot; its lines end in line
      // feeds alone, and each is a line of its own.
      {"C:\\FILES\\GAMES\\GAMES.ICE",
       "1",
       {"ENTER # [\x1b[0;1;36;40m 1\x1b[0;1;33;40m ], ", "GPL-2\r\n",
        "m                    GNU GENERAL PUBLIC LICENSE\r\n", "Version 2, June 1991\r\n", kMore}},
      // The pak stand-in's own ARC writer.
      {"C:\\FILES\\PAK\\DEMO.PAK", "1", {"README.TXT\r\n"}},
      {"C:\\FILES\\PAK\\DEMO.PAK", "2", {"PAKNOTE.TXT\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " " + c.number);
    const std::string shown = read_once(bbs, c.archive, c.number);
    for (const std::string& text : c.shown)
      EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    const bool refused = shown.find("NOT READABLE") != std::string::npos;
    EXPECT_EQ(shown.find("is currupted") == std::string::npos, true);
    EXPECT_EQ(shown.find(kHeading) != std::string::npos, !refused);
  }
  const std::string log = bbs.log();
  for (const char* name : {"4MAP.DOC", "MAPDEF", "GPL-2", "README.TXT", "PAKNOTE.TXT"})
    EXPECT_NE(log.find(std::string("      ") + name + " WAS READ\r\n"), std::string::npos) << name;
  EXPECT_EQ(log.find("4MAP.EXE WAS READ"), std::string::npos);
}

TEST(ReadCall, AMemberTheArchiverCannotExtractAndAZipBomb) {
  ReadBbs bbs;
  // BAD.TXT, stored, with one byte of its data changed; BOMB.TXT, 64 MiB of
  // one letter that its headers say is 1000 bytes.
  make_zip(bbs, "FILES/READ/BAD.ZIP",
           {{"BAD.TXT", "these bytes are damaged in the archive\r\n"}, {"GOOD.TXT", "fine\r\n"}},
           true);
  std::string bytes = read_host_file(bbs.host("FILES/READ/BAD.ZIP"));
  bytes[bytes.find("damaged")] = 'D';
  std::ofstream(bbs.host("FILES/READ/BAD.ZIP"), std::ios::binary | std::ios::trunc) << bytes;
  make_zip(bbs, "FILES/READ/BOMB.ZIP", {{"BOMB.TXT", std::string(64 << 20, 'A') + "\r\n"}});
  forge_length(bbs.host("FILES/READ/BOMB.ZIP"), "BOMB.TXT", 1000);

  std::string shown = read_once(bbs, "C:\\FILES\\READ\\BAD.ZIP", "1");
  EXPECT_NE(
      shown.find(
          kHeading +
          "\x1b[0;5;40mBAD.TXT\r\n\x1b[0;1;31;40mBAD.TXT is currupted.  Try using option T\r\n"),
      std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("these bytes"), std::string::npos);
  EXPECT_NE(read_once(bbs, "C:\\FILES\\READ\\BAD.ZIP", "2").find("fine\r\n"), std::string::npos);

  shown = read_once(bbs, "C:\\FILES\\READ\\BOMB.ZIP", "1");
  EXPECT_NE(shown.find("BOMB.TXT is currupted.  Try using option T"), std::string::npos)
      << shown.substr(0, 2000);
  EXPECT_EQ(shown.find("AAAA"), std::string::npos);
  const std::string log = bbs.log();
  for (const char* name : {"BAD.TXT", "GOOD.TXT", "BOMB.TXT"})
    EXPECT_NE(log.find(std::string("      ") + name + " WAS READ\r\n"), std::string::npos) << name;
}

TEST(ReadCall, MembersNamedLikeHostFilesInAWorkDirectoryThatIsTheBbsDirectory) {
  ReadBbs bbs;
  // The sysop made the BBS directory the work directory.
  std::string cfg = read_host_file(bbs.host("BBS/ARKSCOPE.CFG"));
  cfg.replace(cfg.find("C:\\WORK"), 7, "C:\\BBS");
  std::ofstream(bbs.host("BBS/ARKSCOPE.CFG"), std::ios::binary | std::ios::trunc) << cfg;
  const std::vector<std::string> names = {"ACTIVITY.LOG", "ARKSCOPE.CFG", "ARKSCOPE.LOG",
                                          "CALLINFO.BBS", "CONFIGWC.BBS", "NODEINFO.DAT",
                                          "QX!-VVV",      "QX!RRR",       "VIEWCOMP.BAT"};
  Files files;
  for (const std::string& name : names) files.emplace_back(name, "hostile " + name + "\r\n");
  make_zip(bbs, "FILES/READ/HOSTILE.ZIP", files);
  write(bbs.host("BBS/QX!RRR"), "another node's file\r\n");
  write(bbs.host("BBS/ACTIVITY.LOG"), "the host's activity log\r\n");

  Caller caller(bbs, "C:\\FILES\\READ\\HOSTILE.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  // The host has written the caller's files for this call by now.
  std::map<std::string, std::string> before;
  for (const std::string& name : names) before[name] = read_host_file(bbs.host("BBS/" + name));
  ASSERT_TRUE(caller.key('r', kNumberPrompt));
  for (std::size_t i = 1; i <= names.size(); ++i) {
    SCOPED_TRACE(names[i - 1]);
    const std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.choose(std::to_string(i), "C/R "));
    const std::string shown = caller.since(from);
    if (names[i - 1] == "QX!-VVV") {
      EXPECT_NE(shown.find("QX!-VVV isn't a text file"), std::string::npos);
    } else {
      EXPECT_NE(shown.find("hostile " + names[i - 1] + "\r\n"), std::string::npos) << shown;
    }
    ASSERT_TRUE(caller.key('\r', kNumberPrompt));
  }
  // Every host file is whole, the listing too (the call's own, D shows it),
  // and the extraction folder has gone with R.
  ASSERT_TRUE(caller.choose("999", kPrompt));
  for (const std::string& name : names) {
    const std::string now = read_host_file(bbs.host("BBS/" + name));
    if (name == "ARKSCOPE.LOG") {
      EXPECT_EQ(now.substr(0, before[name].size()), before[name]);
      EXPECT_NE(now.find("      CONFIGWC.BBS WAS READ\r\n"), std::string::npos);
    } else if (name == "QX!-VVV") {
      EXPECT_EQ(now.substr(0, 7), "PKUNZIP") << now;
    } else {
      EXPECT_EQ(now, before[name]) << name;
    }
  }
  EXPECT_EQ(files_starting_with(bbs.host("BBS"), "QX!-X"), std::vector<std::string>{});
  ASSERT_TRUE(caller.key('q', "Thank's for using ARKSCOPE"));
  EXPECT_EQ(caller.line.wait_exit(), 0);
  EXPECT_EQ(read_host_file(bbs.host("BBS/CONFIGWC.BBS")), before["CONFIGWC.BBS"]);
}

// Members whose lines end in line feeds alone (Unix) or carriage returns
// alone (Mac) read a line a row, 21 a page; a line wider than the screen
// counts the rows it takes (80 columns: a caller who told no size), so the
// page prompt comes before a line that would push the heading off.
TEST(ReadCall, UnixAndMacLinesAndWideLinesFillPagesByRows) {
  ReadBbs bbs;
  std::string lf, mac, wide18, wide19;
  for (int i = 1; i <= 30; ++i) lf += "unix line " + std::to_string(i) + "\n";
  for (int i = 1; i <= 30; ++i) mac += "mac line " + std::to_string(i) + "\r";
  for (int i = 1; i <= 19; ++i) {
    const std::string line = "short line " + std::to_string(i) + "\r\n";
    if (i <= 18) wide18 += line;
    wide19 += line;
  }
  const std::string wide = std::string(200, 'w') + "\r\n";  // 3 rows of 80 columns
  wide18 += wide + "after\r\n";
  wide19 += wide + "after\r\n";
  make_zip(bbs, "FILES/READ/ENDS.ZIP",
           {{"LF.TXT", lf}, {"MAC.TXT", mac}, {"WIDE18.TXT", wide18}, {"WIDE19.TXT", wide19}});
  const std::string page_end = "\r\n\r\n\x1b[0;1;33;40m  MORE (";
  struct Case {
    const char* number;
    std::vector<std::string> shown, not_shown;
  } cases[] = {
      {"1",
       {"\x1b[0;1;36;40munix line 1\r\n\x1b[0;1;36;40munix line 2\r\n", "unix line 21" + page_end},
       {"unix line 22"}},
      {"2", {"\x1b[0;1;36;40mmac line 1\r\n", "mac line 21" + page_end}, {"mac line 22"}},
      // 18 rows and the wide line's 3 fill the page; "after" is on the next.
      {"3", {std::string(200, 'w') + page_end}, {"after"}},
      // 19 rows and 3 would be 22: the wide line goes to the next page.
      {"4", {"short line 19" + page_end}, {"www"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::string shown = read_once(bbs, "C:\\FILES\\READ\\ENDS.ZIP", c.number);
    shown = shown.substr(shown.find(kHeading));
    for (const std::string& text : c.shown)
      EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    for (const std::string& text : c.not_shown)
      EXPECT_EQ(shown.find(text), std::string::npos) << text << "\n" << shown;
  }
}

// The peak resident memory of a process, in KiB (VmHWM), or -1.
long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST(ReadCall, ALineOfFortyEightMegabytesIsShownInBoundedMemory) {
  ReadBbs bbs;
  constexpr std::size_t kLine = 48u << 20;
  make_zip(bbs, "FILES/READ/BIG.ZIP", {{"BIG.TXT", std::string(kLine, 'x') + "\r\nend\r\n"}});
  Caller caller(bbs, "C:\\FILES\\READ\\BIG.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  ASSERT_TRUE(caller.key('r', kNumberPrompt));
  const pid_t door = door_of(bbs.root());
  ASSERT_GT(door, 0);
  const long before = peak_kib(door);
  const std::size_t from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("1", "Please wait"));
  ASSERT_TRUE(caller.line.wait_bytes(from + kLine, 120000));
  // The line takes more rows than a page: the next line is on a page of
  // its own.
  ASSERT_TRUE(caller.line.wait_for(kMore, 20000, from + kLine));
  const long after = peak_kib(door);
  EXPECT_NE(caller.line.output().find("xxxx\r\n\r\n\x1b[0;1;33;40m  MORE (", from + kLine - 100),
            std::string::npos);
  ASSERT_TRUE(caller.key('Y', "C/R "));
  EXPECT_NE(caller.line.output().find(kHeading + "\x1b[0;5;40mBIG.TXT\r\n\x1b[0;1;36;40mend\r\n",
                                      from + kLine),
            std::string::npos);
  // The line went out whole, as one line, and the door's memory grew by a
  // small part of it (reading holds at most two 64 KiB blocks).
  EXPECT_EQ(caller.line.output().find('\n', from + 200),
            caller.line.output().find("xxxx\r\n", from) + 5);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer keeps freed blocks aside, so its memory grows anyway
  EXPECT_LT(after - before, 8 * 1024) << before << " KiB before, " << after << " KiB after";
#endif
  std::printf("door peak memory: %ld KiB before R, %ld KiB after a %zu-byte line\n", before, after,
              kLine);
  ASSERT_TRUE(caller.key('\r', kNumberPrompt));
  ASSERT_TRUE(caller.choose("999", kPrompt));
  ASSERT_TRUE(caller.key('q', "Thank's for using ARKSCOPE"));
  EXPECT_EQ(caller.line.wait_exit(), 0);
}

// The number of the last cell before each page prompt in `shown`.
std::vector<int> cells_before_prompts(const std::string& shown) {
  std::vector<int> out;
  int last = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t cell = shown.find("\x1b[0;1;31;40m ", at);
    const std::size_t more = shown.find("  MORE (", at);
    if (more == std::string::npos) break;
    if (cell != std::string::npos && cell < more) {
      last = std::atoi(shown.c_str() + cell + 13);
      at = cell + 13;
    } else {
      out.push_back(last);
      at = more + 1;
    }
  }
  return out;
}

TEST(ReadCall, GridPagesAfterTheIntroductionAndAfterL) {
  ReadBbs bbs;
  Files files;
  for (int i = 1; i <= 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%03d.TXT", i);
    files.emplace_back(name, "n\r\n");
  }
  make_zip(bbs, "FILES/READ/MANY.ZIP", files);
  Caller caller(bbs, "C:\\FILES\\READ\\MANY.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  std::size_t from = caller.line.output().size();
  ASSERT_TRUE(caller.key('r', kMore));
  ASSERT_TRUE(caller.key('Y', " 140 "));
  ASSERT_TRUE(caller.line.wait_for(kMore, 10000, caller.line.output().rfind(" 140 ")));
  ASSERT_TRUE(caller.key('\r', kNumberPrompt));
  EXPECT_EQ(cells_before_prompts(caller.since(from)), (std::vector<int>{52, 140}));
  EXPECT_NE(
      caller.since(from).find("ENTER # [\x1b[0;1;36;40m 1\x1b[0;1;33;40m TO\x1b[0;1;36;40m 200"),
      std::string::npos);
  from = caller.line.output().size();
  ASSERT_TRUE(caller.key('L', kMore));
  ASSERT_TRUE(caller.key('Y', " 160 "));
  ASSERT_TRUE(caller.line.wait_for(kMore, 10000, caller.line.output().rfind(" 160 ")));
  ASSERT_TRUE(caller.key('N', kNumberPrompt));
  EXPECT_EQ(cells_before_prompts(caller.since(from)), (std::vector<int>{72, 160}));
  EXPECT_EQ(caller.since(from).find(" 161 "), std::string::npos);  // N: straight to the prompt
  ASSERT_TRUE(caller.choose("999", kPrompt));
  ASSERT_TRUE(caller.key('q', "Thank's for using ARKSCOPE"));
  EXPECT_EQ(caller.line.wait_exit(), 0);
}

}  // namespace
}  // namespace e2e
