// Menu R end to end: bbshost plays the host, the real door and the real
// stand-ins read members of real archives of each family (the era's
// archives among them) while the test is the caller on the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kPrompt = " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ";
const std::string kNumberPrompt = "main menu \xcd\xcd\xcd\x10 ";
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

// READ.ZIP: eleven short members, then B22.TXT as member 12, and the
// members each case reads (the listing shows them sorted by name); made
// with Info-ZIP zip.
void make_read_zip(const ReadBbs& bbs) {
  const std::string dir = bbs.host("make");
  std::string names;
  for (int i = 1; i <= 11; ++i) {
    const std::string name = std::string("A") + (i < 10 ? "0" : "") + std::to_string(i) + ".TXT";
    write(dir + "/" + name, "member " + std::to_string(i) + "\r\n");
    names += " " + name;
  }
  write(dir + "/B22.TXT", numbered_lines(22));
  write(dir + "/C21.TXT", numbered_lines(21));
  write(dir + "/CHARS.TXT", "tab\there tilde~ quote\" frame \xc9\xcd\xbb end\r\n");
  write(dir + "/EMPTY.TXT", "");
  write(dir + "/GAME.EXE", "MZ not to be read\r\n");
  write(dir + "/DATA.zip", "PK not to be read\r\n");
  names += " B22.TXT C21.TXT CHARS.TXT EMPTY.TXT GAME.EXE DATA.zip";
  std::filesystem::create_directories(bbs.host("FILES/READ"));
  ASSERT_EQ(shell("cd " + dir + " && zip -q -X " + bbs.host("FILES/READ/READ.ZIP") + names), 0);
}

// The caller at the door, on a socket relayed by `bbshost call`.
struct Caller {
  Driven line;
  Caller(const ReadBbs& bbs, const std::string& archive)
      : line([&] {
          Launch l;
          l.argv = {bin_dir() + "/bbshost", "call", bbs.root(), archive, "--cp437"};
          return l;
        }()) {}

  // Sends one key and waits for `reaction` after what was shown so far. The
  // door drops keys typed before it waits for one, so a key whose reaction
  // does not show within three seconds goes again.
  ::testing::AssertionResult key(char k, const std::string& reaction, int attempts = 10) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
      const std::size_t from = line.output().size();
      line.send(std::string(1, k));
      if (line.wait_for(reaction, 3000, from)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no " << reaction << " after " << k;
  }
  // Types a member number a digit at a time, each once the door has shown
  // the one before, then Enter.
  ::testing::AssertionResult choose(const std::string& digits, const std::string& reaction) {
    for (char d : digits) {
      auto shown = key(d, std::string(1, d));
      if (!shown) return shown;
    }
    return key('\r', reaction);
  }
  // What was shown after `from`.
  std::string since(std::size_t from) const { return line.output().substr(from); }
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
  EXPECT_EQ(grid[2], " 1   A01.TXT         2   A02.TXT         3   A03.TXT         4   A04.TXT      ");
  EXPECT_EQ(grid[4], " 9   A09.TXT         10  A10.TXT         11  A11.TXT         12  B22.TXT      ");
  EXPECT_EQ(grid[5], " 13  C21.TXT         14  CHARS.TXT       15  DATA.zip        16  EMPTY.TXT    ");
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
  EXPECT_NE(caller.since(from).find("EMPTY.TXT\r\n\x1b[0;1;31;40mEMPTY.TXT is currupted.  Try using option T\r\n"),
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

}  // namespace
}  // namespace e2e
