// Many nodes at once: twenty telnet callers of the test's own on one
// `bbshost serve`, all connected together, each running the same commands.
// The nodes share the file areas and nothing else: every node's log holds
// its call's lines whole and in order, each caller had a node, a work folder
// and a personal-archive name of their own, and no scratch file is left.

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <set>
#include <thread>

#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

constexpr int kCallers = 20;
// Generous: twenty doors and their archivers share a loaded machine.
constexpr int kWait = 120000;

struct CallerRun {
  std::string failure;  // the first step that did not show what it should
  std::string output;
  int node = 0;  // from the MYFILEnn.ZIP the menu named
};

// One caller's call: at the menu, it waits until every caller is there
// (so that all the calls are on at once), then D, T and ? (each to its end
// and back at the menu), then Q. Every key may be repeated harmlessly until
// its reaction shows.
void call_once(const std::string& port, std::barrier<>& all_in, CallerRun& run) {
  TcpCaller caller(port);
  if (!caller.wait_for(kPrompt, kWait)) run.failure = "no menu";
  all_in.arrive_and_wait();
  if (!run.failure.empty()) return;
  struct Step {
    const char* keys;
    std::string reaction;
  } steps[] = {
      {"D", kPressReturn}, {"\r", kPrompt},
      {"T", kPressReturn}, {"\r", kPrompt},
      {"?", kMorePrompt},  {"N", kPrompt},
      {"Q", "Goodbye."},
  };
  for (const Step& s : steps) {
    if (!caller.press(s.keys, s.reaction, kWait)) {
      run.failure = std::string("no \"") + s.reaction + "\" after \"" + s.keys + "\"";
      break;
    }
  }
  if (run.failure.empty() && !caller.wait_closed(kWait)) run.failure = "the line stayed open";
  run.output = caller.output();
  const std::size_t at = run.output.find("MYFILE");
  if (at != std::string::npos && is_digits(run.output, at + 6, 2))
    run.node = std::stoi(run.output.substr(at + 6, 2));
}

// The lines of a host file cut at CR LF; the part after the last CR LF is
// the last entry (empty when the file ends with one).
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(ManyNodes, TwentyCallersAtOnceKeepTheirNodesApart) {
  DemoBbs bbs;
  Driven server(program({bin_dir() + "/bbshost", "serve", bbs.root(), "--listen", "127.0.0.1:0",
                         "--charset", "cp437", "DEMO.ZIP"}));
  const std::string port = serve_port(server);
  ASSERT_FALSE(port.empty()) << server.output();

  std::vector<CallerRun> runs(kCallers);
  std::barrier<> all_in(kCallers);
  std::vector<std::thread> threads;
  for (CallerRun& run : runs)
    threads.emplace_back([&port, &all_in, &run] { call_once(port, all_in, run); });
  for (std::thread& t : threads) t.join();

  std::set<int> nodes;
  for (const CallerRun& run : runs) {
    const std::string tail = run.output.substr(run.output.size() > 600 ? run.output.size() - 600 : 0);
    EXPECT_EQ(run.failure, "") << tail;
    EXPECT_GT(run.node, 0) << tail;
    nodes.insert(run.node);
  }
  // A node of one's own: twenty callers, twenty nodes, 1 to 20.
  EXPECT_EQ(nodes.size(), static_cast<std::size_t>(kCallers));
  if (!nodes.empty()) {
    EXPECT_EQ(*nodes.begin(), 1);
    EXPECT_EQ(*nodes.rbegin(), kCallers);
  }

  // The server's line per call: one each, whole, every door's exit code 0.
  auto ended_lines = [&server] {
    std::vector<std::string> found;
    for (const std::string& line : screen_lines(server.output()))
      if (line.rfind("node ", 0) == 0 && line.find("  exit ") != std::string::npos)
        found.push_back(line);
    return found;
  };
  for (int waited = 0; ended_lines().size() < static_cast<std::size_t>(kCallers) && waited < kWait; waited += 200)
    server.drain(200);
  const auto ended = ended_lines();
  EXPECT_EQ(ended.size(), static_cast<std::size_t>(kCallers)) << server.output();
  for (const std::string& line : ended)
    EXPECT_NE(line.find("  exit 0  cp437 (forced)"), std::string::npos) << line;

  // Each node's log: exactly its one call's lines, whole and in order.
  for (int n = 1; n <= kCallers; ++n) {
    SCOPED_TRACE("node " + std::to_string(n));
    const std::string dir = bbs.host("NODE" + std::to_string(n));
    const auto lines = crlf_lines(read_host_file(dir + "/ARKSCOPE.LOG"));
    ASSERT_EQ(lines.size(), 7u) << read_host_file(dir + "/ARKSCOPE.LOG");
    EXPECT_TRUE(starts_with_time(lines[0]));
    EXPECT_NE(lines[0].find(" Executed Arkscope with DEMO.ZIP on "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "      Display verbose listing");
    EXPECT_EQ(lines[2], "      Test DEMO.ZIP integrity");
    EXPECT_EQ(lines[3].rfind("      ", 0), 0u) << lines[3];
    EXPECT_TRUE(starts_with_time(lines[4]) &&
                lines[4].substr(5) == " Thank's for using ARKSCOPE / Returning to " + kBbsName)
        << lines[4];
    EXPECT_EQ(lines[5], kSeparator);
    EXPECT_EQ(lines[6], "");  // the file ends with the separator's CR LF
    for (const std::string& line : lines)
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    // Its own scratch files, in its own work folder, all gone.
    EXPECT_TRUE(files_starting_with(bbs.host("WORK" + std::to_string(n)), "QX!").empty());
    EXPECT_EQ(read_host_file(dir + "/VIEWCOMP.DAT"), "");
  }
  // Nothing of any node's call in the shared BBS folder's work folder.
  EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
}

}  // namespace
}  // namespace e2e
