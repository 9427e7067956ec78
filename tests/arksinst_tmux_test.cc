// arksinst as a sysop runs it: in a terminal (a tmux pane of 80 x 25), in a
// BBS directory that DOS calls C:\BBS, answering the four questions from the
// keyboard. What the pane shows and what lands on disk are compared.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "shared/configwc_layout.h"
#include "shared/record_codec.h"
#include "tests/process_driver.h"

namespace {

namespace fs = std::filesystem;
using e2e::quoted;
using e2e::shell_output;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One tmux server of our own (its own socket), with one pane running a
// shell command; the server goes with the object.
class Pane {
 public:
  Pane(const std::string& command, int cols, int rows) {
    static int count = 0;
    socket_ = "arksinst-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    started_ = std::system((tmux() + " new-session -d -s t -x " + std::to_string(cols) + " -y " +
                            std::to_string(rows) + " " + quoted(command))
                               .c_str()) == 0;
  }
  ~Pane() { std::system((tmux() + " kill-server 2>/dev/null").c_str()); }
  bool started() const { return started_; }

  std::string capture() { return shell_output(tmux() + " capture-pane -p -t t"); }
  // With the colours, as escape sequences.
  std::string capture_colours() { return shell_output(tmux() + " capture-pane -p -e -t t"); }
  // Waits (up to 20 s, so that a broken program cannot hang the test) until
  // the pane shows `text`.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 400; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void type(const std::string& text) {
    std::system((tmux() + " send-keys -t t -l " + quoted(text)).c_str());
  }
  void key(const std::string& name) { std::system((tmux() + " send-keys -t t " + name).c_str()); }

 private:
  std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  bool started_ = false;
};

class ArksinstInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char name[] = "/tmp/arksinst-tmux-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    drive_ = name;
    bbs_ = drive_ / "BBS";
    fs::create_directory(bbs_);
  }
  void TearDown() override {
    if (!drive_.empty()) fs::remove_all(drive_);
  }
  void write_configwc(int node, int areas) {
    namespace cw = shared::configwc;
    std::string record(cw::kRecordSize, '\0');
    shared::put_int(record, cw::kNodeNumber, node);
    shared::put_int(record, cw::kAreaCount, areas);
    std::ofstream(bbs_ / "CONFIGWC.BBS", std::ios::binary) << record;
  }
  // The pane's shell: arksinst in C:\BBS, then its exit code and the
  // terminal's settings, then a pause that keeps the pane for the capture.
  std::string command(const std::string& extra_env = "") {
    return command_in(drive_, bbs_, extra_env);
  }
  std::string command_in(const fs::path& drive, const fs::path& bbs,
                         const std::string& extra_env = "") {
    return "cd " + quoted(bbs.string()) + " && env DOS_DRIVE_C=" + quoted(drive.string()) +
           " TERM=xterm-256color " + extra_env + " " +
           quoted(std::string(ARKS_BIN_DIR) + "/arksinst") +
           "; echo \"rc=$?\"; stty -a | tr -s ' ;' '\\n\\n' | grep -x -e icanon "
           "-e -icanon -e echo -e -echo | tr '\\n' ' '; echo; sleep 60";
  }

  fs::path drive_;
  fs::path bbs_;
};

// Without a terminal no answer can come; the message then goes to standard
// error, and a host that closed that output must still get the exit code
// that says why (not a death by SIGPIPE).
TEST_F(ArksinstInTmux, NoKeyboardAndAClosedOutputStillGiveTheExitCode) {
  write_configwc(3, 2);
  e2e::Launch launch = e2e::program({std::string(ARKS_BIN_DIR) + "/arksinst"});
  launch.env = {"DOS_DRIVE_C=" + drive_.string()};
  launch.cwd = bbs_.string();
  launch.socket_line = true;  // standard input /dev/null: no console
  launch.broken_output = true;
  e2e::Driven run(launch);
  EXPECT_EQ(run.wait_exit(), 4);
  EXPECT_FALSE(fs::exists(bbs_ / "ARKSCOPE.CFG"));
}

TEST_F(ArksinstInTmux, TheSysopAnswersAndBothFilesAreWritten) {
  write_configwc(3, 2);
  Pane pane(command(), 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for(" BBS # : ")) << pane.capture();
  EXPECT_NE(pane.capture().find("ArksInst - The Arkscope To Wildcat 2.xx Installation Program"),
            std::string::npos);
  pane.type("555-1234");
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("Enter Full Work Area Path")) << pane.capture();
  pane.type("C:\\WORK");
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("Enter Full Path To MyFile")) << pane.capture();
  pane.type("c:\\bbs\\myf");
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for("MyFile Area :")) << pane.capture();
  // Ignored until a letter comes (Escape is left to the unit tests: right
  // before a letter a terminal's Escape reads as Alt+letter).
  pane.type("7");
  pane.key("Enter");
  pane.type("m");
  ASSERT_TRUE(pane.wait_for("rc=")) << pane.capture();
  ASSERT_TRUE(pane.wait_for("icanon")) << pane.capture();

  std::string screen = pane.capture();
  EXPECT_NE(screen.find("rc=0"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ArksInst - The Arkscope To Wildcat 2.xx Installation Program"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("VIEWCOMP.BAT Created"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Enter Wildcat File Area"), std::string::npos) << screen;
  // The terminal is back in line mode with echo.
  EXPECT_NE(screen.find("icanon echo"), std::string::npos) << screen;

  EXPECT_EQ(slurp(bbs_ / "ARKSCOPE.CFG"),
            "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE03.\r\nM\r\nEXTRA\r\n");
  EXPECT_EQ(slurp(bbs_ / "VIEWCOMP.BAT"), "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n");
}

TEST_F(ArksinstInTmux, NoConfigwcIsReportedOnTheFirstRowInColourOrNot) {
  // The main window is up before CONFIGWC.BBS is looked for: white on blue
  // (a blue background is SGR 44) on a colour terminal, plain otherwise.
  struct Case {
    std::string env;
    bool blue;
  } cases[] = {{"", true}, {"NO_COLOR=1", false}};
  for (const Case& c : cases) {
    Pane pane(command(c.env), 80, 25);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for("rc=")) << pane.capture();
    ASSERT_TRUE(pane.wait_for("icanon")) << pane.capture();
    std::string screen = pane.capture();
    EXPECT_EQ(screen.substr(0, screen.find('\n')),
              "ERROR - CONFIGWC.BBS does not exist in this sub-directory!");
    EXPECT_NE(screen.find("ArksInst - The Arkscope To Wildcat 2.xx Installation Program"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("rc=0"), std::string::npos) << screen;
    EXPECT_NE(screen.find("icanon echo"), std::string::npos) << screen;
    EXPECT_EQ(pane.capture_colours().find("44m") != std::string::npos, c.blue) << c.env;
    EXPECT_FALSE(fs::exists(bbs_ / "ARKSCOPE.CFG"));
  }
}

// The set-up as a sysop does it, in a BBS made by bbshost init: what the
// sysop types gives the same files as the builder's own, and the host's way
// of starting the door (dos /C VIEWCOMP.BAT with an archive's DOS path)
// then runs the door in the BBS directory with that archive.
TEST_F(ArksinstInTmux, InABuiltBbsTheInstalledBatchFileStartsTheDoor) {
  fs::path demo = drive_ / "demo";
  std::string made = shell_output(quoted(std::string(ARKS_BIN_DIR) + "/bbshost") + " init " +
                                  quoted(demo.string()) + " >/dev/null 2>&1; echo \"rc=$?\"");
  ASSERT_NE(made.find("rc=0"), std::string::npos) << made;
  fs::path home = demo / "BBS";
  const std::string builders_cfg = slurp(home / "ARKSCOPE.CFG");
  const std::string builders_bat = slurp(home / "VIEWCOMP.BAT");
  fs::remove(home / "ARKSCOPE.CFG");
  fs::remove(home / "VIEWCOMP.BAT");

  {
    Pane pane(command_in(demo, home), 80, 25);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for(" BBS # : ")) << pane.capture();
    pane.type("555-1234");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Enter Full Work Area Path")) << pane.capture();
    pane.type("c:\\work");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Enter Full Path To MyFile")) << pane.capture();
    pane.type("c:\\bbs\\myf");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("MyFile Area :")) << pane.capture();
    pane.type("e");
    ASSERT_TRUE(pane.wait_for("rc=")) << pane.capture();
    EXPECT_NE(pane.capture().find("rc=0"), std::string::npos) << pane.capture();
  }
  EXPECT_EQ(slurp(home / "ARKSCOPE.CFG"), builders_cfg);
  EXPECT_EQ(slurp(home / "VIEWCOMP.BAT"), builders_bat);

  // The host runs the batch file from elsewhere: it must find its own way
  // to the BBS directory. The sysop watches on the local console and quits.
  fs::path elsewhere = demo / "FILES";
  Pane door("cd " + quoted(elsewhere.string()) + " && env DOS_DRIVE_C=" + quoted(demo.string()) +
                " TERM=xterm-256color PATH=" + quoted(std::string(ARKS_BIN_DIR)) + ":\"$PATH\" " +
                quoted(std::string(ARKS_BIN_DIR) + "/dos") +
                " /C 'C:\\BBS\\VIEWCOMP.BAT' 'C:\\FILES\\GENERAL\\DEMO.ZIP'; "
                "echo \"rc=$?\"; sleep 60",
            80, 25);
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.wait_for("ENTER ARKSCOPE command")) << door.capture();
  EXPECT_NE(door.capture().find("Display files in DEMO.ZIP"), std::string::npos) << door.capture();
  door.type("Q");
  ASSERT_TRUE(door.wait_for("rc=")) << door.capture();
  EXPECT_NE(door.capture().find("rc=0"), std::string::npos) << door.capture();
  EXPECT_NE(slurp(home / "ARKSCOPE.LOG").find(" Executed Arkscope with DEMO.ZIP on "),
            std::string::npos)
      << slurp(home / "ARKSCOPE.LOG");
}

// Without a terminal the errors go to standard error as well.
TEST_F(ArksinstInTmux, WithoutATerminalErrorsGoToStandardError) {
  struct Case {
    std::size_t configwc_size;  // 0: none
    int code;
    std::string says;
  } cases[] = {
      {0, 0, "CONFIGWC.BBS does not exist"},
      {11768, 2, "CONFIGWC.BBS is damaged"},
      {11769, 4, "Input ended; nothing was written."},
  };
  for (const Case& c : cases) {
    fs::remove(bbs_ / "CONFIGWC.BBS");
    if (c.configwc_size)
      std::ofstream(bbs_ / "CONFIGWC.BBS", std::ios::binary) << std::string(c.configwc_size, '\0');
    std::string out = shell_output("cd " + quoted(bbs_.string()) + " && env DOS_CONSOLE=none " +
                                   "DOS_DRIVE_C=" + quoted(drive_.string()) + " " +
                                   quoted(std::string(ARKS_BIN_DIR) + "/arksinst") +
                                   " </dev/null 2>&1; echo \"rc=$?\"");
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find("rc=" + std::to_string(c.code)), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(bbs_ / "ARKSCOPE.CFG"));
    EXPECT_FALSE(fs::exists(bbs_ / "VIEWCOMP.BAT"));
  }
}

}  // namespace
