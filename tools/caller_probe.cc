#include "tools/caller_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/comm/telnet.h"
#include "platform/dos/ascii.h"
#include "platform/dos/write_all.h"

namespace bbs {
namespace {

using namespace comm::telnet;
constexpr unsigned char kTerminalType = 24, kWindowSize = 31;
constexpr unsigned char kIs = 0, kSend = 1;

// Terminal names that speak UTF-8 when the cursor probe goes unanswered:
// the terminals and multiplexers of today's desktops. Names are matched at
// their start, in any case.
constexpr std::string_view kUtf8Types[] = {"xterm",   "screen", "tmux",      "rxvt",
                                           "konsole", "gnome",  "alacritty", "foot",
                                           "kitty",   "st-",    "vte",       "putty"};

// The test character: LIGHT SHADE (CP437 176), three bytes in UTF-8.
constexpr std::string_view kTestCharacter = "\xe2\x96\x91";

std::string command(std::initializer_list<unsigned char> bytes) {
  std::string out;
  for (unsigned char b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

}  // namespace

void ProbeReader::read(std::string_view in, std::string& replies) {
  for (unsigned char b : in) {
    switch (state_) {
      case State::data:
        if (b == kIac)
          state_ = State::iac;
        else
          data(b);
        break;
      case State::iac:
        if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::option;
        } else if (b == kSb) {
          sub_.clear();
          state_ = State::sub;
        } else {
          if (b == kIac) data(b);
          state_ = State::data;
        }
        break;
      case State::option:
        option(verb_, b, replies);
        state_ = State::data;
        break;
      case State::sub:
        if (b == kIac)
          state_ = State::sub_iac;
        else if (sub_.size() < 256)
          sub_.push_back(static_cast<char>(b));
        break;
      case State::sub_iac:
        if (b == kIac) {
          if (sub_.size() < 256) sub_.push_back(static_cast<char>(b));
          state_ = State::sub;
        } else {
          if (b == kSe) subnegotiation();
          state_ = State::data;  // SE, or a client that forgot it
        }
        break;
    }
  }
}

void ProbeReader::option(unsigned char verb, unsigned char opt, std::string& replies) {
  const std::size_t slot = opt + (verb == kWill || verb == kWont ? 0u : 256u);
  if (answered_[slot]) return;  // each option is answered at most once
  answered_[slot] = true;
  if (verb == kWill) {
    if (opt == kTerminalType) {
      replies += command({kIac, kSb, kTerminalType, kSend, kIac, kSe});
    } else if (opt == kSuppressGoAhead) {
      replies += command({kIac, kDo, opt});
    } else if (opt != kWindowSize && opt != kBinary) {
      replies += command({kIac, kDont, opt});  // WILL BINARY and NAWS answer our DO
    }
  } else if (verb == kWont) {
    if (opt == kTerminalType) ttype_known_ = true;
    if (opt == kWindowSize) naws_known_ = true;
  } else if (verb == kDo) {
    if (opt != kEcho && opt != kSuppressGoAhead && opt != kBinary)
      replies += command({kIac, kWont, opt});
  }
}

void ProbeReader::subnegotiation() {
  if (sub_.size() >= 2 && static_cast<unsigned char>(sub_[0]) == kTerminalType && sub_[1] == kIs) {
    type_.clear();
    for (char c : sub_.substr(2, 40))
      if (std::isgraph(static_cast<unsigned char>(c))) type_.push_back(c);
    ttype_known_ = true;
  } else if (sub_.size() >= 5 && static_cast<unsigned char>(sub_[0]) == kWindowSize) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sub_[i]); };
    cols_ = byte(1) << 8 | byte(2);
    rows_ = byte(3) << 8 | byte(4);
    naws_known_ = true;
  }
}

void ProbeReader::data(unsigned char b) {
  // Only cursor-position reports (ESC [ row ; col R) matter; anything else
  // the caller typed before the door is up is dropped.
  if (b == 0x1b) {
    escape_ = "\x1b";
    return;
  }
  if (escape_.empty()) return;
  escape_.push_back(static_cast<char>(b));
  if (escape_.size() == 2 && b != '[') {
    escape_.clear();
  } else if (b == 'R') {
    const std::size_t semi = escape_.find(';');
    if (semi != std::string::npos && semi + 2 < escape_.size())
      report_cols_.push_back(std::atoi(escape_.c_str() + semi + 1));
    escape_.clear();
  } else if (escape_.size() > 2 && !std::isdigit(b) && b != ';') {
    escape_.clear();
  } else if (escape_.size() > 16) {
    escape_.clear();
  }
}

bool ProbeReader::telnet_done() const { return ttype_known_ && naws_known_; }

CallerTerminal decide_charset(int moved, std::string_view type) {
  CallerTerminal t;
  t.type = std::string(type);
  if (moved >= 0) {
    t.decided_by = "probe";
    t.charset = moved == 1 ? comm::Charset::utf8 : comm::Charset::cp437;
    return t;
  }
  const std::string named = dos::ascii_upper(type);
  for (std::string_view name : kUtf8Types) {
    if (!named.empty() && named.starts_with(dos::ascii_upper(name))) {
      t.decided_by = "terminal type";
      t.charset = comm::Charset::utf8;
      return t;
    }
  }
  t.decided_by = "no answer";
  return t;
}

CallerTerminal probe_caller(int fd, const ProbeTimes& times) {
  ProbeReader reader;
  using Clock = std::chrono::steady_clock;
  // The probe's few bytes, each write bounded: a caller who does not read
  // holds the probe up no longer than one who does not answer.
  auto send = [&](std::string_view bytes) { dos::write_within(fd, bytes, times.write_ms); };
  bool heard = false;  // the client has sent something (a telnet answer, a report)
  // Reads and answers until `done` or the time `limit_ms()` gives (from the
  // start of this wait, asked again after every read) is up.
  auto read_until = [&](auto limit_ms, auto done) {
    const auto start = Clock::now();
    char buf[1024];
    while (!done()) {
      const auto left =
          limit_ms() -
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (left <= 0) return;
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the caller hung up: the door will see it too
      heard = true;
      std::string replies;
      reader.read(std::string_view(buf, static_cast<std::size_t>(n)), replies);
      if (!replies.empty()) send(replies);
    }
  };

  // Character mode and binary first, so that the terminal's reports come at
  // once and the test character's bytes pass whole; then the two questions.
  // A telnet client answers the greeting at once: one that has said nothing
  // soon is no telnet client, and one that ignores the two questions is not
  // waited for long.
  send(comm::telnet_greeting() + command({kIac, kDo, kTerminalType, kIac, kDo, kWindowSize}));
  read_until([&] { return heard ? times.telnet_ms : times.first_answer_ms; },
             [&] { return reader.telnet_done(); });

  send("\r\x1b[6n" + std::string(kTestCharacter) + "\x1b[6n");
  // A client that has said nothing at all gets a moment for the reports (a
  // terminal that answers them answers at once); one that speaks gets
  // longer (a loaded machine, a slow line), and one that named its terminal
  // longer still, so that its reports never come after the door has
  // started and reach it as keys. Answers that come late still count.
  read_until(
      [&] {
        if (!heard) return times.silent_report_ms;
        return reader.type().empty() ? times.report_ms : 3 * times.report_ms;
      },
      [&] { return reader.report_cols().size() >= 2; });
  send("\r\x1b[K");  // the test character goes again

  const auto& cols = reader.report_cols();
  const int moved = cols.size() >= 2 ? cols[1] - cols[0] : -1;
  CallerTerminal t = decide_charset(moved, reader.type());
  t.cols = reader.cols();
  t.rows = reader.rows();
  return t;
}

}  // namespace bbs
