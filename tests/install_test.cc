// `cmake --install` into a prefix of the sysop's choice, then the DOOR32.SYS
// command line exactly as docs/hosting.md gives it, run from that prefix: a
// whole call with the installed programs only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos.h"
#include "shared/bbs_writer.h"
#include "tests/process_driver.h"
#include "tools/host_node.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The words of the first line of docs/hosting.md that starts with `start`.
std::vector<std::string> documented_command(const std::string& start) {
  std::ifstream in(std::string(ARKS_SOURCE_DIR) + "/docs/hosting.md");
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    // Indentation is skipped before comparing, so `start` matches wherever the line begins; a
    // blank line gives npos and is passed over before `at` is used.
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, start.size(), start) != 0) continue;
    std::istringstream split(line.substr(at));
    for (std::string w; split >> w;) words.push_back(w);
    // Only the first matching line counts. With no match the result is empty, so a caller must
    // check the number of words before indexing them.
    break;
  }
  return words;
}

// cmake --install of the build the tests run from, into `prefix`.
void install_to(const std::string& prefix) {
  // The build folder is taken to be the parent of the folder that holds the test programs.
  const std::string build_dir = fs::path(bin_dir()).parent_path().string();
  Driven install(program({"/usr/bin/env", "cmake", "--install", build_dir, "--prefix", prefix}));
  ASSERT_EQ(install.wait_exit(60000), 0) << install.output();
}

// The DOS-style host's command line of docs/hosting.md: its two lines
// joined, with the page's folders replaced by the test's.
std::string documented_dos_line(const std::string& board, const std::string& prefix) {
  std::ifstream in(std::string(ARKS_SOURCE_DIR) + "/docs/hosting.md");
  std::string command;
  for (std::string line; std::getline(in, line);) {
    // Lines are skipped until the command's first one, which must keep its four-space indent;
    // after that, every line is taken as a continuation.
    if (command.empty() && line.find("    cd /srv/bbs/NODE1 && ") != 0) continue;
    command += line;
    // A trailing backslash is dropped and the next line joined on. That line's own indentation
    // stays as the blank between shell words, so the joined text runs as one command.
    if (command.back() != '\\') break;
    command.pop_back();
  }
  for (auto [from, to] : {std::pair<std::string, std::string>{"/srv/bbs", board},
                          {"/opt/arkscope/bin", prefix + "/bin"}}) {
    // The search restarts at the front after each replacement, so `to` must not contain `from` or
    // the loop would not end. For example, /srv/bbs/NODE1 becomes the board's path followed by
    // /NODE1.
    for (std::size_t at; (at = command.find(from)) != std::string::npos;)
      command.replace(at, from.size(), to);
  }
  return command;
}

TEST(Install, TheHostingPagesDosStyleCommandRunsACallInABoardsNodeFolder) {
  Scratch scratch;
  const std::string prefix = scratch.path() + "/prefix";
  install_to(prefix);
  const std::string board = scratch.path() + "/bbs";
  fs::create_directories(board + "/FILES");
  fs::copy_file(prefix + "/share/arkscope/data/IMPLODE5.ZIP", board + "/FILES/DEMO.ZIP");
  const std::string setup = scratch.path() + "/board.txt";
  // The temporary stream closes at the end of this statement, so the set-up is fully written
  // before bbshost reads it.
  std::ofstream(setup) << "bbs name = The Harbour\nsysop = Jane Sysop\nnodes = 2\n"
                       << "area A = Files, " << board << "/FILES\nlevel 100 = A, 10\n";
  Driven made(program({prefix + "/bin/bbshost", "board", setup, board}));
  ASSERT_EQ(made.wait_exit(), 0) << made.output();
  EXPECT_TRUE(fs::exists(board + "/NODE2/VIEWCOMP.BAT"));

  // The DOS-style host writes node 1's caller for the call, as such a host does.
  {
    // Drive C is the board's root, so C:\NODE1 here is the folder the command changes into, and
    // C:\FILES\DEMO.ZIP is the archive copied above.
    dos::DriveMap drives;
    drives.set('C', board);
    dos::Dos dos(drives);
    auto read = bbs::read_back(dos, "C:\\NODE1");
    ASSERT_TRUE(read) << read.reason();
    // The node is read back and only the caller's name and minutes are changed, so the rest is
    // written again as it was read.
    bbs::Bbs node = *read;
    node.caller.name = "ADA LOVELACE";
    bbs::give_minutes(node.caller, 30);
    bbs::write_caller_files(dos, node);
  }
  const std::string command = documented_dos_line(board, prefix);
  ASSERT_NE(command.find("dos /C VIEWCOMP.BAT 'C:\\FILES\\DEMO.ZIP' 3<&\"$LINE\""),
            std::string::npos)
      << "docs/hosting.md lost its DOS-style line: " << command;
  Launch call = program({"/bin/bash", "-c", command});
  // The shell expands the page's 3<&"$LINE" with this value, giving 3<&3.
  call.env = {"LINE=3"};
  call.socket_line = true;
  Driven caller(call);
  ASSERT_TRUE(caller.wait_for(" minute(s) left, ENTER ARKSCOPE COMMAND", 20000)) << caller.output();
  ASSERT_TRUE(caller.press("Q", " Thank's for using ARKSCOPE / Returning to THE HARBOUR"));
  EXPECT_EQ(caller.wait_exit(), 0);
  EXPECT_NE(read_host_file(board + "/NODE1/ARKSCOPE.LOG")
                .find("ADA LOVELACE Executed Arkscope with DEMO.ZIP"),
            std::string::npos);
}

TEST(Install, TheHostingPagesDoor32CommandRunsACallFromThePrefix) {
  Scratch scratch;
  const std::string prefix = scratch.path() + "/prefix";
  install_to(prefix);
  for (const char* prog :
       {"arkscope", "arksinst", "bbshost", "dos", "arks", "pkunzip", "pkzip", "pak", "ice"})
    EXPECT_TRUE(fs::exists(prefix + "/bin/" + prog)) << prog;
  EXPECT_TRUE(fs::exists(prefix + "/share/arkscope/data/IMPLODE5.ZIP"));

  // A board set up with the installed bbshost.
  const std::string board = scratch.path() + "/bbs";
  Driven init(program({prefix + "/bin/bbshost", "init", board}));
  ASSERT_EQ(init.wait_exit(), 0) << init.output();
  const std::string drop = board + "/NODE2/door32.sys";
  // The folder has to exist before the drop file is opened, since an ofstream creates no folders.
  // The drop file's last line, 2, is the node number and agrees with NODE2.
  fs::create_directories(board + "/NODE2");
  std::ofstream(drop)
      << "2\r\n3\r\n38400\r\nSome BBS 1.0\r\n7\r\nAda Lovelace\r\nada\r\n10\r\n30\r\n1\r\n2\r\n";

  auto words = documented_command("/opt/arkscope/bin/bbshost door32 ");
  // The four words are the program, door32, the board and the drop file. Stopping here on any
  // other count keeps the indexing below in range.
  ASSERT_EQ(words.size(), 4u) << "docs/hosting.md lost its door32 line";
  words[0] = prefix + "/bin/bbshost";
  // The page's own folder is checked before it is replaced, so a changed argument order fails here
  // and not inside the call.
  ASSERT_EQ(words[2], "/srv/bbs");
  words[2] = board;
  words[3] = drop;
  Launch call = program(words);
  call.socket_line = true;
  Driven caller(call);
  ASSERT_TRUE(caller.wait_for(" minute(s) left, ENTER ARKSCOPE command", 20000)) << caller.output();
  EXPECT_NE(caller.output().find("Presented by:  JANE SYSOP"), std::string::npos);
  ASSERT_TRUE(caller.press("Q", " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD"));
  EXPECT_EQ(caller.wait_exit(), 0);
  // The log is read only after the door has exited. It holds the name in capitals, though the drop
  // file gives it as Ada Lovelace.
  EXPECT_NE(read_host_file(board + "/NODE2/ARKSCOPE.LOG").find("ADA LOVELACE Executed Arkscope"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
