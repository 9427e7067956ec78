// How long a caller of `bbshost serve` waits at connect, with the real
// server, its terminal probe and the real door behind it:
//   - a silent client (sends nothing, answers no telnet option): connect to
//     the banner's first line (goal: at most 1 s);
//   - a client that answers the telnet greeting but ignores TERMINAL-TYPE
//     and NAWS: connect to the probe's cursor request (goal: at most 0.5 s).
// Each figure is the median of the runs, the slowest run shown beside it.
//
//   serve_connect_bench [--reps N] [--bin DIR] [--keep]
//
// Exits 1 when a goal is missed, 2 when a call does not show what it should.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "bench/bench_process.h"
#include "bench/bench_temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::must;
using bench::read_until;
using bench::start;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  must(fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0, "connect");
  return fd;
}

// Seconds from connect until `text` comes, with `answers` sent once the
// server's questions (DO NAWS) have come ("" sends nothing); -1 when it
// never comes.
double time_to(int port, const std::string& answers, const std::string& text) {
  const auto begin = Clock::now();
  const int fd = connect_to(port);
  std::string got;
  bool ok = true;
  if (!answers.empty()) {
    ok = read_until(fd, "\xff\xfd\x1f", 10000, got);
    if (ok) must(::write(fd, answers.data(), answers.size()) == ssize_t(answers.size()), "write");
  }
  ok = ok && read_until(fd, text, 10000, got);
  const double took = std::chrono::duration<double>(Clock::now() - begin).count();
  ::close(fd);
  return ok ? took : -1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const bench::Options o = bench::parse_options(argc, argv, "serve_connect_bench");
    bench::TempDir dir(o.keep);
    const std::string bbs = (dir.path / "bbs").string();
    int init_out = -1;
    const pid_t init = start({o.bin + "/bbshost", "init", bbs}, &init_out);
    std::string ignored;
    read_until(init_out, "\x01", 60000, ignored);  // to its end
    int status = 0;
    must(::waitpid(init, &status, 0) == init && WIFEXITED(status) && WEXITSTATUS(status) == 0,
         "bbshost init failed");
    ::close(init_out);

    int serve_out = -1;
    const pid_t serve = start(
        {o.bin + "/bbshost", "serve", bbs, "--listen", "127.0.0.1:0", "DEMO.ZIP"}, &serve_out);
    std::string said;
    must(read_until(serve_out, "\n", 10000, said), "serve said nothing");
    const std::size_t colon = said.rfind(':');
    must(said.starts_with("listening on ") && colon != std::string::npos, "serve: " + said);
    const int port = std::atoi(said.c_str() + colon + 1);

    // DO ECHO, DO SGA, DO BINARY, WILL BINARY; nothing of TERMINAL-TYPE or NAWS.
    const std::string greeting_only = "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00";
    std::vector<double> silent, ignoring;
    int broken = 0;
    for (int i = 0; i < o.reps; ++i) {
      const double a = time_to(port, "", "Presented by");
      const double b = time_to(port, greeting_only, "\x1b[6n");
      if (a < 0 || b < 0) ++broken;
      if (a >= 0) silent.push_back(a);
      if (b >= 0) ignoring.push_back(b);
    }
    ::kill(serve, SIGTERM);
    ::waitpid(serve, &status, 0);
    ::close(serve_out);
    if (broken > 0 || silent.empty() || ignoring.empty()) {
      std::printf("%d calls did not show what they should\n", broken);
      return 2;
    }
    const double s = median(silent), g = median(ignoring);
    std::printf("silent client, connect to banner        %7.1f ms (median of %d, slowest %.1f)\n",
                s * 1e3, o.reps, *std::max_element(silent.begin(), silent.end()) * 1e3);
    std::printf("questions ignored, connect to probe     %7.1f ms (median of %d, slowest %.1f)\n",
                g * 1e3, o.reps, *std::max_element(ignoring.begin(), ignoring.end()) * 1e3);
    const bool met = s <= 1.0 && g <= 0.5;
    std::printf("goals (1 s, 0.5 s): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "serve_connect_bench: %s\n", e.what());
    return 2;
  }
}
