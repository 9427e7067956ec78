// The console on a real terminal emulator: console_probe in a tmux pane of
// 80 x 25. What the pane shows, which key events the probe reads for the
// keys tmux sends, and the terminal settings after each way out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Whether `stty -a` output shows the flag set (not "-flag").
bool flag_on(const std::string& settings, const std::string& flag) {
  bool set = settings.find(" " + flag) != std::string::npos ||
             settings.find("\n" + flag) != std::string::npos;
  return set && settings.find("-" + flag) == std::string::npos;
}

bool have_tmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// A tmux server of our own running one pane; it goes with the object.
class Pane {
 public:
  explicit Pane(const std::string& command) {
    static int count = 0;
    socket_ = "console-probe-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    started_ =
        std::system((tmux() + " new-session -d -s t -x 80 -y 25 '" + command + "'").c_str()) == 0;
  }
  ~Pane() { std::system((tmux() + " kill-server 2>/dev/null").c_str()); }
  bool started() const { return started_; }
  std::string capture() { return run_output(tmux() + " capture-pane -p -t t"); }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    std::istringstream in(capture());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Up to 20 s, so that a broken program cannot hang the test.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 400; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void keys(const std::string& names) {
    std::system((tmux() + " send-keys -t t " + names).c_str());
  }

 private:
  std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  bool started_ = false;
};

std::string probe_command() {
  // After the probe, the shell prints the terminal's settings and stays.
  return std::string(ARKS_BIN_DIR) + "/console_probe; echo EXITED $?; stty -a; sleep 60";
}

TEST(ConsoleInTmux, ShowsTheScreenDecodesKeysAndRestoresOnQuit) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  Pane pane(probe_command());
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("READY")) << pane.capture();
  std::vector<std::string> rows = pane.rows();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[24].substr(0, 13), "STATUS ROW 25");  // row 25 stays put
  EXPECT_EQ(rows[23].substr(0, 5), "READY");
  EXPECT_EQ(rows[22], "line 40 \u2591\u2592\u2593\u2588\u2550\u25BA");
  EXPECT_EQ(rows[0].substr(0, 8), "line 18 ");

  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"F6", "KEY 0 64 0"},     {"F1", "KEY 0 59 0"},     {"F10", "KEY 0 68 0"},
      {"Up", "KEY 0 72 128"},   {"Down", "KEY 0 80 128"}, {"Home", "KEY 0 71 128"},
      {"M-d", "KEY 0 32 8"},    {"Escape", "KEY 27 1 0"}, {"a", "KEY 97 30 0"},
      {"Enter", "KEY 13 28 0"}, {"BSpace", "KEY 8 14 0"},
  };
  for (const Case& c : cases) {
    pane.keys(c.keys);
    EXPECT_TRUE(pane.wait_for(c.shown)) << c.keys << "\n" << pane.capture();
  }
  EXPECT_NE(pane.rows()[24].find("STATUS ROW 25"), std::string::npos);

  pane.keys("q");
  ASSERT_TRUE(pane.wait_for("EXITED 0")) << pane.capture();
  ASSERT_TRUE(pane.wait_for("speed")) << pane.capture();
  std::string settings = pane.capture();
  for (const char* flag : {"icanon", "echo ", "isig", "icrnl", "opost"})
    EXPECT_TRUE(flag_on(settings, flag)) << flag << "\n" << settings;
}

TEST(ConsoleInTmux, RestoredAfterASignalAndAnUncaughtException) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  for (const char* how : {"k", "x"}) {
    Pane pane(probe_command());
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for("READY")) << pane.capture();
    pane.keys(how);
    ASSERT_TRUE(pane.wait_for("EXITED")) << how << "\n" << pane.capture();
    ASSERT_TRUE(pane.wait_for("speed")) << pane.capture();
    std::string settings = pane.capture();
    EXPECT_NE(settings.find(how[0] == 'k' ? "EXITED 143" : "EXITED 134"), std::string::npos)
        << settings;
    for (const char* flag : {"icanon", "echo ", "isig"})
      EXPECT_TRUE(flag_on(settings, flag)) << how << " " << flag << "\n" << settings;
    EXPECT_EQ(settings.find("READY"), std::string::npos) << "still on the alternate screen";
  }
}

}  // namespace
