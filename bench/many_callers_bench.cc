// Every node busy at once: `bbshost serve` on a demo board (`bbshost init`)
// with as many TCP callers on 127.0.0.1 as it has nodes (99), all at the
// menu together, then each going through D, R (a member read), T and V (to
// another archive) before Q. It prints the percentiles of the time from a
// key sent to the door's first answer on the line, and of the time until
// the whole reaction the caller waits for has come, and checks that every
// node's ARKSCOPE.LOG holds its call's lines whole and in order
// (goal: p99 of the first answer at most 50 ms).
//
//   many_callers_bench [--callers N] [--bin DIR] [--keep]
//
// Every wait has a limit; the whole run stops by itself after five minutes.
// Exits 1 when the goal is missed, 2 when a call does not show what it
// should or a log is not whole.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::must;
using bench::read_until;
using bench::start;

struct Options {
  int callers = 99;  // at most the server's 99 nodes
  std::string bin = ARKS_BIN_DIR;
  bool keep = false;
};

Options parse(int argc, char** argv) {
  Options o;
  const std::string usage = "usage: many_callers_bench [--callers N] [--bin DIR] [--keep]";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--callers" && i + 1 < argc) {
      o.callers = std::atoi(argv[++i]);
    } else if (a == "--bin" && i + 1 < argc) {
      o.bin = argv[++i];
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      throw std::runtime_error(usage);
    }
  }
  if (o.callers < 1 || o.callers > 99) throw std::runtime_error("--callers: 1 to 99");
  return o;
}

// The whole run's limit, and each reaction's.
constexpr auto kRunLimit = std::chrono::minutes(5);
constexpr int kWaitMs = 120000;

const std::string kPrompt = " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ";
const std::string kPressReturn = "TO CONTINUE";
const std::string kNumberPrompt = "main menu \xcd\xcd\xcd\x10 ";
const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";
const std::string kSeparator(77, '\xC4');

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One caller's line: what came so far, and the times of its keys.
class Caller {
 public:
  explicit Caller(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~Caller() {
    if (fd_ >= 0) ::close(fd_);
  }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  bool connected() const { return connected_; }
  const std::string& output() const { return out_; }

  bool wait_for(const std::string& text, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out_.find(text) == std::string::npos) {
      if (Clock::now() >= end || !read_some(100)) {
        if (gone_ || Clock::now() >= end) return false;
      }
    }
    return true;
  }

  // Sends `keys` until `reaction` shows after what was there (a door drops
  // keys sent before it waits), again every `resend_ms`. Notes the time to
  // the first byte after the first send and to the reaction.
  bool press(const std::string& keys, const std::string& reaction, int resend_ms) {
    const std::size_t from = out_.size();
    const auto sent = Clock::now();
    const auto end = sent + std::chrono::milliseconds(kWaitMs);
    auto next_send = sent;
    bool answered = false;
    while (Clock::now() < end && !gone_) {
      if (Clock::now() >= next_send) {
        ::send(fd_, keys.data(), keys.size(), MSG_NOSIGNAL);
        next_send = Clock::now() + std::chrono::milliseconds(resend_ms);
      }
      read_some(20);
      if (!answered && out_.size() > from) {
        answered = true;
        first_answer.push_back(ms_since(sent));
      }
      if (out_.find(reaction, from) != std::string::npos) {
        whole_reaction.push_back(ms_since(sent));
        return true;
      }
    }
    return false;
  }

  bool wait_closed(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!gone_ && Clock::now() < end) read_some(100);
    return gone_;
  }

  std::vector<double> first_answer, whole_reaction;  // ms, one per key

 private:
  static double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  }
  bool read_some(int timeout_ms) {
    if (gone_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
      gone_ = true;
      return false;
    }
    out_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool gone_ = false;
  std::string out_;
};

// A key (or a name typed a key at a time, each once the door echoed the one
// before, then Enter) and what shows once the door has taken it.
struct Step {
  std::string keys;
  std::string reaction;
  bool typed = false;
};

// D, R (member 1 read), T and V to another archive, from the menu back to it.
const std::vector<Step> kSteps = {
    {"D", kPressReturn},   {"\r", kPrompt},
    {"R", kNumberPrompt},  {"1", kPressReturn, true},
    {"\r", kNumberPrompt}, {"999", kPrompt, true},
    {"T", kPressReturn},   {"\r", kPrompt},
    {"V", kNamePrompt},    {"IMPLODE5.ZIP", kPrompt, true},
};

// What node n's log must hold between its start line and the goodbye.
const std::vector<std::string> kLogMiddle = {
    "      Display verbose listing",          "      FILE_ID.DIZ WAS READ",
    "      Test DEMO.ZIP integrity",          "      DEMO.ZIP is error free",
    "      *****  Viewed IMPLODE5.ZIP *****",
};

bool run_steps(Caller& c, const std::vector<Step>& steps, std::string& failure) {
  for (const Step& s : steps) {
    bool shown = true;
    if (s.typed) {
      for (char k : s.keys)
        if (shown) shown = c.press(std::string(1, k), std::string(1, k), 3000);
      if (shown) shown = c.press("\r", s.reaction, 3000);
    } else {
      shown = c.press(s.keys, s.reaction, 500);
    }
    if (!shown) {
      failure = "no \"" + s.reaction + "\" after \"" + s.keys + "\"";
      return false;
    }
  }
  return true;
}

struct CallResult {
  std::string failure;
  int node = 0;
  std::vector<double> first_answer, whole_reaction;
};

int node_named(const std::string& output) {
  const std::size_t at = output.find("MYFILE");
  if (at == std::string::npos || output.size() < at + 8) return 0;
  return std::atoi(output.substr(at + 6, 2).c_str());
}

// One caller: at the menu it waits for every caller (so that every node is
// busy at once), runs the steps, waits for every caller again, then Q.
void call_once(int port, std::barrier<>& all_in, CallResult& r) {
  Caller c(port);
  if (!c.connected()) r.failure = "no connection";
  if (r.failure.empty() && !c.wait_for(kPrompt, kWaitMs)) r.failure = "no menu";
  all_in.arrive_and_wait();
  r.node = node_named(c.output());
  if (r.failure.empty() && r.node == 0) r.failure = "no MYFILEnn.ZIP on the menu";
  if (r.failure.empty()) run_steps(c, kSteps, r.failure);
  all_in.arrive_and_wait();
  if (r.failure.empty() && run_steps(c, {{"Q", "Goodbye."}}, r.failure) && !c.wait_closed(kWaitMs))
    r.failure = "the line stayed open";
  r.first_answer = std::move(c.first_answer);
  r.whole_reaction = std::move(c.whole_reaction);
}

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

// "" when node n's log holds one call's lines whole and in order.
std::string log_fault(const std::string& bbs, int n) {
  const std::string log = slurp(bbs + "/NODE" + std::to_string(n) + "/ARKSCOPE.LOG");
  const auto lines = crlf_lines(log);
  const std::string where = "node " + std::to_string(n) + "'s log: ";
  if (lines.size() != kLogMiddle.size() + 4) return where + std::to_string(lines.size()) + " lines";
  if (lines[0].find(" Executed Arkscope with DEMO.ZIP on ") == std::string::npos)
    return where + lines[0];
  for (std::size_t i = 0; i < kLogMiddle.size(); ++i)
    if (lines[i + 1] != kLogMiddle[i]) return where + lines[i + 1];
  if (lines[kLogMiddle.size() + 1].find(" Thank's for using ARKSCOPE / Returning to ") != 5)
    return where + lines[kLogMiddle.size() + 1];
  if (lines[kLogMiddle.size() + 2] != kSeparator || !lines.back().empty())
    return where + "no separator last";
  return "";
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void print_row(const char* what, const std::vector<double>& v) {
  std::printf("%-28s p50 %7.1f  p90 %7.1f  p99 %7.1f  max %7.1f ms  (%zu keys)\n", what,
              percentile(v, 0.5), percentile(v, 0.9), percentile(v, 0.99),
              *std::max_element(v.begin(), v.end()), v.size());
}

// Room for every caller's socket and the server's nodes, or a clear no.
void raise_file_limit(int callers) {
  rlimit l{};
  must(::getrlimit(RLIMIT_NOFILE, &l) == 0, "getrlimit");
  const rlim_t need = static_cast<rlim_t>(callers) * 2 + 64;
  if (l.rlim_cur < need) {
    l.rlim_cur = std::min(need, l.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &l);
  }
  must(l.rlim_cur >= need,
       "ulimit -n is " + std::to_string(l.rlim_cur) + ", " + std::to_string(need) + " needed");
}

int run(const Options& o) {
  raise_file_limit(o.callers);
  bench::TempDir dir(o.keep);
  const std::string bbs = (dir.path / "bbs").string();
  int init_out = -1;
  const pid_t init = start({o.bin + "/bbshost", "init", bbs}, &init_out, true);
  std::string said;
  read_until(init_out, "\x01", 60000, said);  // to its end
  int status = 0;
  must(::waitpid(init, &status, 0) == init && WIFEXITED(status) && WEXITSTATUS(status) == 0,
       "bbshost init failed: " + said);
  ::close(init_out);

  int serve_out = -1;
  const pid_t serve = start({o.bin + "/bbshost", "serve", bbs, "--listen", "127.0.0.1:0",
                             "--charset", "cp437", "DEMO.ZIP"},
                            &serve_out, true);
  said.clear();
  const bool listening = read_until(serve_out, "\n", 10000, said);
  const std::size_t colon = said.rfind(':');
  if (!listening || !said.starts_with("listening on ") || colon == std::string::npos) {
    ::kill(serve, SIGTERM);
    ::waitpid(serve, nullptr, 0);
    throw std::runtime_error("serve: " + said);
  }
  const int port = std::atoi(said.c_str() + colon + 1);

  // Every caller's thread ends within its waits' limits; this one ends the
  // run (and so them) if the whole still takes too long.
  std::vector<CallResult> results(static_cast<std::size_t>(o.callers));
  std::barrier<> all_in(o.callers);
  std::vector<std::thread> threads;
  const auto begun = Clock::now();
  std::thread watchdog([serve, begun] {
    while (Clock::now() - begun < kRunLimit) {
      if (::kill(serve, 0) != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::fprintf(stderr, "many_callers_bench: over %lld s, stopping\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::seconds>(kRunLimit).count()));
    ::kill(serve, SIGTERM);
  });
  for (CallResult& r : results)
    threads.emplace_back([port, &all_in, &r] { call_once(port, all_in, r); });
  for (std::thread& t : threads) t.join();
  ::kill(serve, SIGTERM);
  ::waitpid(serve, &status, 0);
  watchdog.join();
  ::close(serve_out);

  std::vector<double> first, whole;
  std::vector<std::string> faults;
  std::vector<bool> node_seen(100, false);
  for (const CallResult& r : results) {
    if (!r.failure.empty()) faults.push_back("node " + std::to_string(r.node) + ": " + r.failure);
    if (r.node >= 1 && r.node <= 99) {
      if (node_seen[static_cast<std::size_t>(r.node)])
        faults.push_back("node " + std::to_string(r.node) + " twice");
      node_seen[static_cast<std::size_t>(r.node)] = true;
    }
    first.insert(first.end(), r.first_answer.begin(), r.first_answer.end());
    whole.insert(whole.end(), r.whole_reaction.begin(), r.whole_reaction.end());
  }
  for (int n = 1; n <= o.callers; ++n) {
    const std::string fault = log_fault(bbs, n);
    if (!fault.empty()) faults.push_back(fault);
  }
  std::printf("%d callers at once, %.1f s in all\n", o.callers,
              std::chrono::duration<double>(Clock::now() - begun).count());
  if (!first.empty()) print_row("key to first answer", first);
  if (!whole.empty()) print_row("key to whole reaction", whole);
  if (!faults.empty() || first.empty()) {
    for (std::size_t i = 0; i < faults.size() && i < 20; ++i)
      std::printf("%s\n", faults[i].c_str());
    std::printf("%zu faults\n", faults.size());
    return 2;
  }
  const bool met = percentile(first, 0.99) <= 50.0;
  std::printf("every node's log whole; goal (p99 first answer 50 ms): %s\n",
              met ? "met" : "MISSED");
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "many_callers_bench: %s\n", e.what());
    return 2;
  }
}
