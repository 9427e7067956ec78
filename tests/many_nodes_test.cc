// Many nodes at once: twenty telnet callers of the test's own on one
// `bbshost serve`, all connected together, each running the same commands.
// The nodes share the file areas, FILESPEC.DAT and the personal-archive
// folder and nothing else: every node's logs hold its call's lines whole and
// in order, each caller had a node, a work folder and a personal archive of
// their own, every record the companion wrote is whole, and no scratch file
// is left.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "shared/filespec_record.h"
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

// A key and what shows once the door has taken it. A typed step sends its
// keys one at a time, each once the door has echoed the one before, then
// Enter, whose reaction is `reaction`.
struct Step {
  std::string keys;
  std::string reaction;
  bool typed = false;
};

// The node a menu's C line named (MYFILEnn.ZIP), 0 when none.
int node_named(const std::string& output) {
  const std::size_t at = output.find("MYFILE");
  return at != std::string::npos && is_digits(output, at + 6, 2)
             ? std::stoi(output.substr(at + 6, 2))
             : 0;
}

// Runs the steps; false with the failure noted at the first that did not
// show its reaction. A single key whose repetition is harmless (a menu
// letter, Enter at a press-return) may go again every half second; the keys
// of a typed step, which a repetition would change, wait three seconds
// before going again.
bool run_steps(TcpCaller& caller, const std::vector<Step>& steps, CallerRun& run) {
  for (const Step& s : steps) {
    bool shown = true;
    if (s.typed) {
      for (char k : s.keys)
        if (shown) shown = caller.press(std::string(1, k), std::string(1, k), kWait, 3000);
      if (shown) shown = caller.press("\r", s.reaction, kWait, 3000);
    } else {
      shown = caller.press(s.keys, s.reaction, kWait);
    }
    if (!shown) {
      run.failure = "no \"" + s.reaction + "\" after \"" + s.keys + "\"";
      return false;
    }
  }
  return true;
}

// What a caller does for its node: `steps` from the menu back to it, then,
// once every caller is back at the menu, `closing` and Q.
struct Script {
  std::vector<Step> steps, closing;
};
using ScriptOf = std::function<Script(int node)>;

// One caller's call: at the menu, it waits until every caller is there
// (so that all the calls are on at once), then its steps; back at the menu
// it waits for every caller again, so that the calls end together, then its
// closing steps and Q, and the host hangs up.
void call_once(const std::string& port, std::barrier<>& all_in, const ScriptOf& script_of,
               std::atomic<int>& connected, CallerRun& run) {
  TcpCaller caller(port);
  ++connected;
  if (!caller.connected()) run.failure = "no connection";
  if (run.failure.empty() && !caller.wait_for(kPrompt, kWait)) run.failure = "no menu";
  all_in.arrive_and_wait();
  run.node = node_named(caller.output());
  if (run.failure.empty() && run.node == 0) run.failure = "no MYFILEnn.ZIP on the menu";
  Script script;
  if (run.failure.empty()) {
    script = script_of(run.node);
    run_steps(caller, script.steps, run);
  }
  all_in.arrive_and_wait();
  script.closing.push_back({"Q", "Goodbye."});
  if (run.failure.empty() && run_steps(caller, script.closing, run) && !caller.wait_closed(kWait))
    run.failure = "the line stayed open";
  run.output = caller.output();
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

// The demo BBS on `bbshost serve`, twenty callers on it at once.
struct ManyCalls {
  DemoBbs bbs;
  std::unique_ptr<Driven> server;
  std::vector<CallerRun> runs;

  // Every caller runs its node's script; each had a node of its own (1 to
  // 20) and came through every step. With `held`, the server is stopped
  // while the callers dial, as a server busy elsewhere would be, and goes on
  // once they are all through to it (or ten seconds have passed).
  void run(const ScriptOf& script, bool held = false) {
    server =
        std::make_unique<Driven>(program({bin_dir() + "/bbshost", "serve", bbs.root(), "--listen",
                                          "127.0.0.1:0", "--charset", "cp437", "DEMO.ZIP"}));
    const std::string port = serve_port(*server);
    ASSERT_FALSE(port.empty()) << server->output();
    if (held) {
      ASSERT_EQ(kill(server->pid(), SIGSTOP), 0);
    }

    runs.assign(kCallers, CallerRun{});
    std::barrier<> all_in(kCallers);
    std::atomic<int> connected = 0;
    std::vector<std::thread> threads;
    for (CallerRun& r : runs)
      threads.emplace_back([&port, &all_in, &script, &connected, &r] {
        call_once(port, all_in, script, connected, r);
      });
    if (held) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (connected < kCallers && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // Every one connected while no one took the calls: the server's queue
      // holds them all.
      EXPECT_EQ(connected, kCallers);
      kill(server->pid(), SIGCONT);
    }
    for (std::thread& t : threads) t.join();

    std::set<int> nodes;
    for (const CallerRun& r : runs) {
      const std::string tail = r.output.substr(r.output.size() > 600 ? r.output.size() - 600 : 0);
      EXPECT_EQ(r.failure, "") << tail;
      EXPECT_GT(r.node, 0) << tail;
      nodes.insert(r.node);
    }
    // A node of one's own: twenty callers, twenty nodes, 1 to 20.
    EXPECT_EQ(nodes.size(), static_cast<std::size_t>(kCallers));
    if (!nodes.empty()) {
      EXPECT_EQ(*nodes.begin(), 1);
      EXPECT_EQ(*nodes.rbegin(), kCallers);
    }
  }

  // The server's line per call: one each, whole, every door's exit code 0.
  void expect_every_door_exit_0() {
    auto ended_lines = [this] {
      std::vector<std::string> found;
      for (const std::string& line : screen_lines(server->output()))
        if (line.rfind("node ", 0) == 0 && line.find("  exit ") != std::string::npos)
          found.push_back(line);
      return found;
    };
    for (int waited = 0;
         ended_lines().size() < static_cast<std::size_t>(kCallers) && waited < kWait; waited += 200)
      server->drain(200);
    const auto ended = ended_lines();
    EXPECT_EQ(ended.size(), static_cast<std::size_t>(kCallers)) << server->output();
    for (const std::string& line : ended)
      EXPECT_TRUE(line.ends_with("  exit 0  cp437 (forced)")) << line;
    // Nothing else on the sysop's screen: no line torn, no door's or
    // companion's complaint.
    for (const std::string& line : screen_lines(server->output()))
      EXPECT_TRUE(line.empty() || line.starts_with("listening on 127.0.0.1:") ||
                  std::find(ended.begin(), ended.end(), line) != ended.end())
          << line;
  }

  std::string node_dir(int n) const { return bbs.host("NODE" + std::to_string(n)); }

  // Node n's ARKSCOPE.LOG: exactly one call's lines, whole and in order,
  // `middle` between the start line and the goodbye.
  void expect_node_log(int n, const std::vector<std::string>& middle) const {
    const std::string log = read_host_file(node_dir(n) + "/ARKSCOPE.LOG");
    const auto lines = crlf_lines(log);
    ASSERT_EQ(lines.size(), middle.size() + 4) << log;
    EXPECT_TRUE(starts_with_time(lines[0]));
    EXPECT_NE(lines[0].find(" Executed Arkscope with DEMO.ZIP on "), std::string::npos) << lines[0];
    for (std::size_t i = 0; i < middle.size(); ++i) EXPECT_EQ(lines[i + 1], middle[i]) << log;
    const std::string& bye = lines[middle.size() + 1];
    EXPECT_TRUE(starts_with_time(bye) &&
                bye.substr(5) == " Thank's for using ARKSCOPE / Returning to " + kBbsName)
        << bye;
    EXPECT_EQ(lines[middle.size() + 2], kSeparator);
    EXPECT_EQ(lines.back(), "");  // the file ends with the separator's CR LF
    for (const std::string& line : lines)
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }

  // Node n's work folder has nothing of the call left; the shared BBS
  // folder's work folder had no part in it.
  void expect_no_scratch(int n) const {
    EXPECT_TRUE(files_starting_with(bbs.host("WORK" + std::to_string(n)), "QX!").empty());
    EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
  }
};

TEST(ManyNodes, TwentyCallersAtOnceKeepTheirNodesApart) {
  ManyCalls calls;
  calls.run([](int) {
    return Script{{
                      {"D", kPressReturn},
                      {"\r", kPrompt},
                      {"T", kPressReturn},
                      {"\r", kPrompt},
                      {"?", kMorePrompt},
                      {"N", kPrompt},
                  },
                  {}};
  });
  calls.expect_every_door_exit_0();
  for (int n = 1; n <= kCallers; ++n) {
    SCOPED_TRACE("node " + std::to_string(n));
    const std::string log = read_host_file(calls.node_dir(n) + "/ARKSCOPE.LOG");
    const auto lines = crlf_lines(log);
    ASSERT_EQ(lines.size(), 7u) << log;
    EXPECT_EQ(lines[3].rfind("      ", 0), 0u) << lines[3];  // the help's line
    calls.expect_node_log(
        n, {"      Display verbose listing", "      Test DEMO.ZIP integrity", lines[3]});
    EXPECT_EQ(read_host_file(calls.node_dir(n) + "/VIEWCOMP.DAT"), "");
    calls.expect_no_scratch(n);
  }
}

// Twenty callers dialling at once while the server is busy: the kernel
// finishes every handshake and queues them (a short queue made it answer the
// surplus with SYN cookies, and a caller whose cookie came back to a full
// queue sat on a line that nothing read), and once the server goes on every
// caller gets a node and a call.
TEST(ManyNodes, TwentyCallersDiallingWhileTheServerIsBusyAllGetIn) {
  ManyCalls calls;
  calls.run([](int) { return Script{{{"D", kPressReturn}, {"\r", kPrompt}}, {}}; }, true);
  calls.expect_every_door_exit_0();
  for (int n = 1; n <= kCallers; ++n) {
    SCOPED_TRACE("node " + std::to_string(n));
    calls.expect_node_log(n, {"      Display verbose listing"});
    calls.expect_no_scratch(n);
  }
}

const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";
const std::string kAnother = "  Do you want to add another file  (Y/N) : ";

// What caller n reads and adds, so that neighbouring nodes differ. The
// door numbers the members in name order (DEMO.ZIP's DOCS/MANUAL.TXT by its
// file name).
struct Choices {
  int read_number, demo_number, implode_number;
  std::string read, from_demo, from_implode;  // their names
  bool late_switch;  // V to DEMO.PAK after every caller is back at the menu
};

Choices choices_of(int node) {
  static const char* demo[] = {"FILE_ID.DIZ", "MANUAL.TXT", "README.TXT", "WHATSNEW.TXT"};
  static const char* implode[] = {"4MAP.DOC", "4MAP.EXE", "EDIT.ZIP", "MAPDEF", "PUTMAP.EXE"};
  Choices c;
  c.read_number = 2 + node % 2;  // README.TXT runs past a page
  c.demo_number = 1 + node % 4;
  c.implode_number = 1 + node % 5;
  c.read = demo[c.read_number - 1];
  c.from_demo = demo[c.demo_number - 1];
  c.from_implode = implode[c.implode_number - 1];
  c.late_switch = node % 2 == 1;
  return c;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The member `name` of a ZIP as unzip gives it.
std::string zip_member(const std::string& zip, const std::string& name) {
  return shell_output("unzip -p " + quoted(zip) + " " + quoted(name));
}

TEST(ManyNodes, TwentyCallersReadAddTestAndSwitchAtOnce) {
  ManyCalls calls;
  const std::string filespec = calls.bbs.host("BBS/FILESPEC.DAT");
  const std::string filespec_before = read_host_file(filespec);
  calls.run([](int node) {
    const Choices c = choices_of(node);
    std::vector<Step> steps = {
        {"D", kPressReturn},
        {"\r", kPrompt},
        {"R", kNumberPrompt},
    };
    if (c.read == "README.TXT") {  // a page, then N at its page prompt
      steps.push_back({std::to_string(c.read_number), kMorePrompt, true});
      steps.push_back({"N", kPressReturn});
    } else {
      steps.push_back({std::to_string(c.read_number), kPressReturn, true});
    }
    const std::vector<Step> rest = {
        {"\r", kNumberPrompt},
        {"999", kPrompt, true},
        {"C", kNumberPrompt},
        {std::to_string(c.demo_number), kAnother, true},
        {"N", kPrompt},
        {"T", kPressReturn},
        {"\r", kPrompt},
        {"V", kNamePrompt},
        {"IMPLODE5.ZIP", kPrompt, true},
        {"C", kNumberPrompt},
        {std::to_string(c.implode_number), kAnother, true},
        {"N", kPrompt},
        {"T", kPressReturn},
        {"\r", kPrompt},
        {"V", kNamePrompt},
        {"TOOLS.ICE", kPrompt, true},
        {"D", kPressReturn},
        {"\r", kPrompt},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    // At the end the even nodes quit at once, so that their companions
    // write FILESPEC.DAT while the odd nodes search it for DEMO.PAK.
    if (c.late_switch)
      return Script{
          steps,
          {{"V", kNamePrompt}, {"DEMO.PAK", kPrompt, true}, {"D", kPressReturn}, {"\r", kPrompt}}};
    return Script{steps, {}};
  });
  calls.expect_every_door_exit_0();

  // Each caller was shown the notice of its own personal archive only.
  for (const CallerRun& run : calls.runs) {
    const std::string own = "MYFILE" + two_digits(run.node) + ".ZIP";
    EXPECT_NE(run.output.find("You created a file (" + own + ")"), std::string::npos) << own;
    EXPECT_EQ(count_of(run.output, "(MYFILE"), 1u) << own;
  }

  const std::string myf = calls.bbs.host("BBS/MYF");
  for (int n = 1; n <= kCallers; ++n) {
    SCOPED_TRACE("node " + std::to_string(n));
    const Choices c = choices_of(n);
    const std::string mine = "MYFILE" + two_digits(n) + ".ZIP";
    std::vector<std::string> log = {
        "      Display verbose listing",
        "      " + c.read + " WAS READ",
        "      " + c.from_demo + " is added to " + mine,
        "      Test DEMO.ZIP integrity",
        "      DEMO.ZIP is error free",
        "      *****  Viewed IMPLODE5.ZIP *****",
        "      " + c.from_implode + " is added to " + mine,
        "      Test IMPLODE5.ZIP integrity",
        "      IMPLODE5.ZIP is error free",
        "      *****  Viewed TOOLS.ICE *****",
        "      Display verbose listing",
    };
    std::string activity =
        "      * Compressed file viewed on IMPLODE5.ZIP\r\n"
        "      * Compressed file viewed on TOOLS.ICE\r\n";
    if (c.late_switch) {
      log.push_back("      *****  Viewed DEMO.PAK *****");
      log.push_back("      Display verbose listing");
      activity += "      * Compressed file viewed on DEMO.PAK\r\n";
    }
    calls.expect_node_log(n, log);
    EXPECT_EQ(read_host_file(calls.node_dir(n) + "/ACTIVITY.LOG"), activity);
    // The node's notice names its own archive; the hand-off to the
    // companion is gone; the work folder is empty.
    const std::string notice = read_host_file(calls.node_dir(n) + "/VIEWCOMP.DAT");
    EXPECT_EQ(count_of(notice, mine), 2u) << notice;
    EXPECT_EQ(count_of(notice, "MYFILE"), 2u) << notice;
    EXPECT_FALSE(host_file_exists(calls.node_dir(n) + "/ARKS.DAT"));
    calls.expect_no_scratch(n);
    EXPECT_TRUE(std::filesystem::is_empty(calls.bbs.host("WORK" + std::to_string(n))));

    // The personal archive: whole, exactly the caller's two members, in
    // the order added, each as the archive it came from holds it.
    const std::string personal = myf + "/" + mine;
    ASSERT_TRUE(host_file_exists(personal));
    EXPECT_EQ(std::system(("unzip -tq " + quoted(personal) + " >/dev/null").c_str()), 0);
    EXPECT_EQ(shell_output("zipinfo -1 " + quoted(personal)),
              c.from_demo + "\n" + c.from_implode + "\n");
    const std::string demo_name = c.from_demo == "MANUAL.TXT" ? "DOCS/MANUAL.TXT" : c.from_demo;
    EXPECT_EQ(zip_member(personal, c.from_demo),
              zip_member(calls.bbs.host("FILES/GENERAL/DEMO.ZIP"), demo_name));
    EXPECT_EQ(zip_member(personal, c.from_implode),
              zip_member(calls.bbs.host("FILES/GENERAL/IMPLODE5.ZIP"), c.from_implode));
  }
  // The shared folder of personal archives: the twenty and nothing else
  // (no archiver's temporary file).
  std::set<std::string> in_myf;
  for (const auto& entry : std::filesystem::directory_iterator(myf))
    in_myf.insert(entry.path().filename().string());
  std::set<std::string> expected;
  for (int n = 1; n <= kCallers; ++n) expected.insert("MYFILE" + two_digits(n) + ".ZIP");
  EXPECT_EQ(in_myf, expected);

  // FILESPEC.DAT: whole records only; the board's records as they were;
  // the two personal archives it listed replaced in place, the other
  // eighteen added after them, one record for each personal archive, none
  // lost or doubled.
  const std::string after = read_host_file(filespec);
  using door::filespec::kRecordSize;
  ASSERT_EQ(after.size() % kRecordSize, 0u) << after.size();
  const std::size_t board_records = filespec_before.size() / kRecordSize - 2;  // MYFILE01, 02
  ASSERT_EQ(after.size() / kRecordSize, board_records + kCallers) << after.size();
  EXPECT_EQ(after.substr(0, board_records * kRecordSize),
            filespec_before.substr(0, board_records * kRecordSize));
  std::map<std::string, int> records_of;
  for (std::size_t i = board_records; i < after.size() / kRecordSize; ++i) {
    const door::FilespecRecord r =
        door::decode_filespec_record(std::string_view(after).substr(i * kRecordSize, kRecordSize));
    SCOPED_TRACE(r.name);
    ++records_of[r.name];
    EXPECT_EQ(r.area, 'E');
    EXPECT_EQ(r.status, door::filespec::kStatusPassword);
    EXPECT_EQ(r.password, "SECRET");
    EXPECT_EQ(r.uploader, "JANE SYSOP");
    EXPECT_EQ(r.description1, "Personal archive made in ARKSCOPE");
    EXPECT_EQ(r.downloads, 0);
    const std::string personal = myf + "/" + r.name;
    if (!host_file_exists(personal)) {
      ADD_FAILURE() << "no " << personal;
    } else {
      EXPECT_EQ(r.size, static_cast<std::int32_t>(std::filesystem::file_size(personal)));
    }
  }
  std::map<std::string, int> once;
  for (const std::string& name : expected) once[name] = 1;
  EXPECT_EQ(records_of, once);
  for (int n : {1, 2})  // the two the board listed stayed where they were
    EXPECT_EQ(door::decode_filespec_record(std::string_view(after).substr(
                                               (board_records + n - 1) * kRecordSize, kRecordSize))
                  .name,
              "MYFILE" + two_digits(n) + ".ZIP");
}

}  // namespace
}  // namespace e2e
