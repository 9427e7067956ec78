#include "tools/caller_probe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace bbs {
namespace {

using namespace std::string_literals;

// Debian's telnet in tmux answering the host's questions, then the two
// cursor reports (the test character took one column).
const std::string kTelnetAnswers =
    "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00"  // DO ECHO, DO SGA, DO/WILL BINARY
    "\xff\xfb\x18\xff\xfb\x1f"                          // WILL TERMINAL-TYPE, WILL NAWS
    "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"              // NAWS 80 x 25
    "\xff\xfa\x18\x00TMUX-256COLOR\xff\xf0"             // TERMINAL-TYPE IS
    "\x1b[12;1R\x1b[12;2R"s;

TEST(ProbeReader, ReadsTheAnswersHoweverTheyAreSplit) {
  // Both ends are included, so the whole text also arrives in one read beside an empty one. A cut
  // inside a command or an escape sequence fails if the reader loses its state between reads.
  for (std::size_t cut = 0; cut <= kTelnetAnswers.size(); ++cut) {
    ProbeReader reader;
    std::string replies;
    reader.read(kTelnetAnswers.substr(0, cut), replies);
    reader.read(kTelnetAnswers.substr(cut), replies);
    EXPECT_TRUE(reader.telnet_done()) << cut;
    EXPECT_EQ(reader.type(), "TMUX-256COLOR") << cut;
    EXPECT_EQ(reader.cols(), 80);
    EXPECT_EQ(reader.rows(), 25);
    // Only the number after the semicolon is kept: "12;2" gives column 2.
    EXPECT_EQ(reader.report_cols(), (std::vector<int>{1, 2})) << cut;
    // WILL TERMINAL-TYPE is answered with SEND, once; the rest needs nothing.
    EXPECT_EQ(replies, "\xff\xfa\x18\x01\xff\xf0") << cut;
  }
}

TEST(ProbeReader, RefusesWhatItDidNotAskForOnceAndTakesNoKeysForReports) {
  ProbeReader reader;
  std::string replies;
  // WILL 5 twice, DO 39, then WONT for terminal type and window size. A refusal counts as an
  // answer, so telnet_done() holds although no type is known.
  reader.read("\xff\xfb\x05\xff\xfb\x05\xff\xfd\x27\xff\xfc\x18\xff\xfc\x1f", replies);
  EXPECT_EQ(replies, "\xff\xfe\x05\xff\xfc\x27");  // DONT 5 once, WONT 39
  EXPECT_TRUE(reader.telnet_done());
  EXPECT_EQ(reader.type(), "");
  // The x drops the second sequence, so its R is no report. The last sequence stays open until the
  // next read brings the R.
  reader.read("hello\x1b[A\x1b[5;xR\x1b[3;4", replies);
  EXPECT_TRUE(reader.report_cols().empty());
  reader.read("R", replies);
  EXPECT_EQ(reader.report_cols(), (std::vector<int>{4}));
}

TEST(ProbeReader, RandomBytesNeverUpsetIt) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(14);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 64, '\0');
    // At least a quarter of the bytes are 0xff, so that command states are reached often.
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? 0xff : random() % 256);
    ProbeReader reader;
    std::string replies;
    reader.read(bytes, replies);
    // There are 512 answer slots, each used once, and the longest reply is the six-byte
    // terminal-type request.
    EXPECT_LE(replies.size(), 6 * 512u);
    EXPECT_LE(reader.type().size(), 40u);
  }
}

TEST(DecideCharset, TheProbeDecidesAndTheNameOnlyWithoutIt) {
  struct Row {
    int moved;
    const char* type;
    comm::Charset charset;
    const char* how;
  } rows[] = {
      {1, "ANSI", comm::Charset::utf8, "probe"},
      {3, "XTERM", comm::Charset::cp437, "probe"},
      {2, "", comm::Charset::cp437, "probe"},
      {0, "", comm::Charset::cp437, "probe"},
      {-1, "xterm-256color", comm::Charset::utf8, "terminal type"},
      {-1, "SCREEN", comm::Charset::utf8, "terminal type"},
      {-1, "ansi-bbs", comm::Charset::cp437, "no answer"},
      {-1, "", comm::Charset::cp437, "no answer"},
  };
  // A move of 3 beats even the name XTERM; names count only at -1, where case and a suffix such as
  // "-256color" do not matter.
  for (const Row& row : rows) {
    const CallerTerminal t = decide_charset(row.moved, row.type);
    EXPECT_EQ(t.charset, row.charset) << row.moved << " " << row.type;
    EXPECT_EQ(t.decided_by, row.how) << row.moved << " " << row.type;
  }
}

// A client on the other end of a socket pair, in a thread of its own: it
// reads what the host sends until the host's line erase, sends `greeting_answers`
// once the host has asked its questions (nothing when empty) and the two
// reports once both cursor requests have come (none when `reports` is
// false); it notes when the first request came.
struct ProbedClient {
  using Clock = std::chrono::steady_clock;
  int fds[2] = {-1, -1};
  std::string greeting_answers;
  bool reports = false;
  std::string received;
  Clock::time_point start = Clock::now(), request_at{};  // read once the probe is over
  std::atomic<bool> requested{false};                    // the first request came
  std::thread thread;

  ProbedClient(std::string answers, bool answers_reports)
      : greeting_answers(std::move(answers)), reports(answers_reports) {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    thread = std::thread([this] { run(); });
  }
  ~ProbedClient() {
    shutdown(fds[0], SHUT_RDWR);
    thread.join();
    close(fds[0]);
    close(fds[1]);
  }
  int host_fd() const { return fds[0]; }
  void send(const std::string& bytes) const {
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void run() {
    bool answered = false, reported = false;
    char buf[512];
    for (pollfd p{fds[1], POLLIN, 0}; poll(&p, 1, 10000) > 0;) {
      const ssize_t n = read(fds[1], buf, sizeof buf);
      if (n <= 0) return;
      received.append(buf, static_cast<std::size_t>(n));
      if (!answered && received.find("\xff\xfd\x1f") != std::string::npos) {
        answered = true;
        if (!greeting_answers.empty()) send(greeting_answers);
      }
      const std::size_t first = received.find("\x1b[6n");
      if (first != std::string::npos && !requested) {
        request_at = Clock::now();
        requested = true;
      }
      if (reports && !reported && first != std::string::npos &&
          received.find("\x1b[6n", first + 1) != std::string::npos) {
        reported = true;
        send("\x1b[5;1R\x1b[5;2R");
      }
      if (received.find("\r\x1b[K") != std::string::npos) return;
    }
  }
  static long ms(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  }
};

// The probe is over soon for a client that says nothing at all (a raw
// socket program, a telnet client that ignores every option), and the
// cursor requests go out soon to one that answers the greeting but not the
// two questions: the caller does not look at a black screen for seconds.
// (Today's limits: 0.6 s in all for the silent client, 0.4 s to the
// requests; the bounds here leave room for a loaded machine.)
TEST(ProbeCaller, ASilentClientOrOneThatIgnoresTheQuestionsIsNotKeptWaiting) {
  {
    ProbedClient client("", false);
    const CallerTerminal t = probe_caller(client.host_fd());
    const long took = ProbedClient::ms(ProbedClient::Clock::now() - client.start);
    EXPECT_LT(took, 1000);
    EXPECT_GE(took, 500);  // first_answer_ms + silent_report_ms
    EXPECT_EQ(t.charset, comm::Charset::cp437);
    EXPECT_EQ(t.decided_by, "no answer");
  }
  {
    // DO ECHO, DO SGA, DO BINARY, WILL BINARY; nothing of TERMINAL-TYPE or NAWS.
    ProbedClient client("\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00"s, true);
    const CallerTerminal t = probe_caller(client.host_fd());
    ASSERT_TRUE(client.requested);
    EXPECT_LT(ProbedClient::ms(client.request_at - client.start), 1000);
    EXPECT_EQ(t.charset, comm::Charset::utf8);
    EXPECT_EQ(t.decided_by, "probe");
  }
}

// A client whose answers come only after the host has stopped waiting for
// them still counts: its reports decide, and its terminal type is known.
TEST(ProbeCaller, AnswersThatComeLateStillCount) {
  ProbedClient client("", false);
  ProbeTimes times;
  times.first_answer_ms = 0;  // the host has given up on the answers at once
  std::thread late([&] {
    for (int waited = 0; waited < 5000 && !client.requested; waited += 10) usleep(10000);
    client.send(kTelnetAnswers);
  });
  const CallerTerminal t = probe_caller(client.host_fd(), times);
  late.join();
  EXPECT_EQ(t.charset, comm::Charset::utf8);
  EXPECT_EQ(t.decided_by, "probe");
  EXPECT_EQ(t.type, "TMUX-256COLOR");
  EXPECT_EQ(t.cols, 80);
}

}  // namespace
}  // namespace bbs
