#include "tools/zmodem_send.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/comm/telnet.h"
#include "platform/dos/spawn.h"
#include "platform/dos/time_limit.h"
#include "platform/dos/write_all.h"
#include "tools/caller_line.h"

namespace bbs {
namespace {

using Clock = std::chrono::steady_clock;

// How long after its own --stop-at sz is given before the watch stops it,
// and how long sz has to end after SIGTERM before SIGKILL.
constexpr int kStopAtGraceMs = 15000;
constexpr int kEndGraceMs = 2000;
// ZMODEM's cancel: ten CAN, then as many back-spaces to rub them out.
constexpr std::string_view kCancel =
    "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08";

int ms_since(Clock::time_point t) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Waits for sz to end, at most `limit_ms` (then it is killed): its exit code.
int reap_within(pid_t pid, int limit_ms) {
  const Clock::time_point start = Clock::now();
  const int status = dos::wait_for_unless(pid, -1, 50, [&] { return ms_since(start) >= limit_ms; });
  return status == dos::kStoppedStatus ? 128 + SIGKILL : dos::exit_code(status);
}

// sz stopped by its pid: SIGTERM, then SIGKILL if it is still there after
// the grace. Its exit code.
int end_sender(pid_t pid) {
  ::kill(pid, SIGTERM);
  return reap_within(pid, kEndGraceMs);
}

std::vector<std::string> sender_argv(const std::string& name, const ZmodemLimits& limits) {
  const int stop_at_s = std::max(1, (limits.total_ms + 999) / 1000);
  // -b: the file as it is; -q: no progress on our standard error. The name
  // goes with "./" so that none can be taken for an option.
  return {kZmodemSender,
          "-q",
          "-b",
          "-t",
          std::to_string(limits.sz_timeout_ds),
          "--stop-at",
          "+" + std::to_string(stop_at_s),
          "./" + name};
}

// The relay between the caller's line and sz until sz closes its end or
// the watch stops it.
class Relay {
 public:
  Relay(const ZmodemLine& line, int sender, const ZmodemLimits& limits,
        const std::function<bool()>& stop)
      : line_(line), sender_(sender), limits_(limits), stop_(stop), decoder_(true) {}

  // Nothing while sz ended on its own; otherwise why the watch stopped it.
  std::optional<ZmodemResult> run() {
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    char buf[16 * 1024];
    for (;;) {
      if (stop_ && stop_()) return ZmodemResult::stopped;
      const int idle_left = limits_.idle_ms - ms_since(last);
      const int total_left = limits_.total_ms + kStopAtGraceMs - ms_since(start);
      const int start_left = heard_ ? INT_MAX : limits_.start_ms - ms_since(start);
      if (idle_left <= 0) return ZmodemResult::stalled;
      if (total_left <= 0) return ZmodemResult::too_long;
      if (start_left <= 0) return ZmodemResult::not_started;
      pollfd fds[2] = {{line_.fd, POLLIN, 0}, {sender_, POLLIN, 0}};
      if (::poll(fds, 2, std::min({idle_left, total_left, start_left})) < 0) {
        if (errno == EINTR) continue;
        return ZmodemResult::failed;
      }
      if (fds[1].revents) {
        const ssize_t got = ::read(sender_, buf, sizeof buf);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return std::nullopt;
        if (got > 0) {
          last = Clock::now();
          if (auto why = to_caller(std::string_view(buf, static_cast<std::size_t>(got))))
            return why;
        }
      }
      if (fds[0].revents) {
        const ssize_t got = ::read(line_.fd, buf, sizeof buf);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
          return ZmodemResult::caller_gone;
        if (got > 0) {
          last = Clock::now();
          if (auto why = from_caller(std::string_view(buf, static_cast<std::size_t>(got))))
            return why;
        }
      }
    }
  }

  // Asks for binary mode both ways on a telnet line (a client that has it
  // already answers nothing).
  std::optional<ZmodemResult> ask_binary() {
    if (!line_.telnet) return std::nullopt;
    using namespace comm::telnet;
    const char ask[] = {static_cast<char>(kIac), static_cast<char>(kWill), kBinary,
                        static_cast<char>(kIac), static_cast<char>(kDo),   kBinary};
    return write_raw(std::string_view(ask, sizeof ask));
  }

 private:
  std::optional<ZmodemResult> write_raw(std::string_view bytes) {
    switch (write_to_caller(line_.fd, bytes, limits_.write_ms)) {
      case CallerWrite::sent:
        return std::nullopt;
      case CallerWrite::dropped:
        return ZmodemResult::dropped;
      case CallerWrite::gone:
        break;
    }
    return ZmodemResult::caller_gone;
  }

  std::optional<ZmodemResult> to_caller(std::string_view bytes) {
    return write_raw(line_.telnet ? comm::telnet_escape(bytes) : std::string(bytes));
  }

  std::optional<ZmodemResult> from_caller(std::string_view bytes) {
    std::string data, replies;
    if (line_.telnet) {
      decoder_.decode(bytes, data, replies);
      if (!replies.empty())
        if (auto why = write_raw(replies)) return why;
    } else {
      data.assign(bytes);
    }
    note_frames(data);
    // sz taking nothing of the caller's bytes for that long is a stall.
    if (dos::write_within(sender_, data, limits_.write_ms) != dos::Written::all)
      return ZmodemResult::stalled;
    return std::nullopt;
  }

  // A ZMODEM receiver's every header starts with ZPAD ZDLE ("*" CAN): the
  // caller's program has started once one came. Keys from a terminal
  // without ZMODEM do not count.
  void note_frames(std::string_view data) {
    for (char c : data) {
      if (c == '\x18' && last_ == '*') heard_ = true;
      last_ = c;
    }
  }

  const ZmodemLine& line_;
  int sender_;
  const ZmodemLimits& limits_;
  const std::function<bool()>& stop_;
  comm::TelnetDecoder decoder_;
  bool heard_ = false;  // a ZMODEM header has come from the caller's side
  char last_ = 0;
};

}  // namespace

RawSerialLine::RawSerialLine(int fd) : fd_(fd) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  termios raw = saved_;
  cfmakeraw(&raw);
  active_ = tcsetattr(fd, TCSANOW, &raw) == 0;
}

RawSerialLine::~RawSerialLine() {
  if (active_) tcsetattr(fd_, TCSANOW, &saved_);  // never waits on a caller who stopped reading
}

int zmodem_total_ms(std::uintmax_t bytes) {
  const std::uintmax_t ms = 120000 + bytes / 240 * 1000;
  return static_cast<int>(std::min<std::uintmax_t>(ms, 24u * 3600 * 1000));
}

bool program_on_path(const std::string& program) {
  const auto runnable = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return runnable(program);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    if (runnable(dir + "/" + program)) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

ZmodemOutcome zmodem_send(const std::string& host_path, const ZmodemLine& line,
                          const ZmodemLimits& limits, const std::function<bool()>& stop) {
  if (!program_on_path(kZmodemSender)) return {ZmodemResult::no_sender, -1};
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return {ZmodemResult::no_sender, -1};
  const std::filesystem::path path(host_path);
  dos::SpawnRequest request;
  request.argv = sender_argv(path.filename().string(), limits);
  request.dir = path.parent_path().string();
  request.in = dos::Redirect::to_fd(pair[1]);
  request.out = dos::Redirect::to_fd(pair[1]);
  request.default_signals = true;
  request.close_others = true;
  const pid_t pid = dos::spawn(request);
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    return {ZmodemResult::no_sender, -1};
  }

  ZmodemOutcome outcome;
  std::optional<ZmodemResult> stopped;
  {
    RawSerialLine raw(line.fd);
    Relay relay(line, pair[0], limits, stop);
    stopped = relay.ask_binary();
    if (!stopped) stopped = relay.run();
  }
  if (!stopped) {
    // sz closed its end: it is ending.
    outcome.sz_exit = reap_within(pid, kEndGraceMs + limits.sz_timeout_ds * 100);
    outcome.result = outcome.sz_exit == 0 ? ZmodemResult::sent : ZmodemResult::failed;
  } else {
    outcome.sz_exit = end_sender(pid);
    outcome.result = *stopped;
    if (*stopped != ZmodemResult::caller_gone && *stopped != ZmodemResult::dropped)
      write_to_caller(line.fd, kCancel, limits.write_ms);
  }
  ::close(pair[0]);
  return outcome;
}

std::string zmodem_outcome_text(const ZmodemOutcome& outcome, const ZmodemLimits& limits) {
  switch (outcome.result) {
    case ZmodemResult::sent:
      return "sent";
    case ZmodemResult::failed:
      return "the transfer was cancelled or failed (sz exit " + std::to_string(outcome.sz_exit) +
             ")";
    case ZmodemResult::stalled:
      return "no byte moved for " + dos::seconds_text(limits.idle_ms);
    case ZmodemResult::not_started:
      return "the caller's download did not start within " + dos::seconds_text(limits.start_ms);
    case ZmodemResult::too_long:
      return "the transfer took longer than " + dos::seconds_text(limits.total_ms);
    case ZmodemResult::caller_gone:
      return "the caller hung up";
    case ZmodemResult::dropped:
      return dropped_text(limits.write_ms);
    case ZmodemResult::stopped:
      return "the transfer was stopped by a signal";
    case ZmodemResult::no_sender:
      break;
  }
  return std::string(kZmodemSender) + " (Debian package lrzsz) could not be started";
}

}  // namespace bbs
