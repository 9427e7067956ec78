#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "platform/comm/charset_link.h"
#include "platform/dos/dos.h"
#include "platform/dos/write_all.h"
#include "tools/caller_line.h"
#include "tools/caller_probe.h"
#include "tools/caller_relay.h"
#include "tools/host_commands.h"
#include "tools/host_node.h"
#include "tools/node_call.h"

namespace bbs {
namespace {

constexpr int kCallMinutes = 60;
constexpr int kMaxNodes = 99;

int usage() {
  std::cerr
      << "usage: bbshost serve DIR --listen HOST:PORT [--charset cp437|utf8|auto] [ARCHIVE]\n";
  return 2;
}

// How serve picks each caller's character set.
struct ServeOptions {
  std::string dir, archive_arg;
  std::optional<comm::Charset> charset;  // forced; none: detected per call
  int write_limit_ms = 0;                // the host's messages of a call, together (caller_line.h)
};

std::string clock_text(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string peer_text(const sockaddr_in& peer) {
  char host[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
  return std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
}

// The sysop's line for one call, written whole in one write so that lines
// of nodes ending together never mix; `note` (a dropped line) at its end.
void report_call(int node, const std::string& peer, std::time_t start, const CallerTerminal& term,
                 const std::string& exit, const std::string& note) {
  std::string line = "node " + std::to_string(node) + "  " + peer + "  start " + clock_text(start) +
                     "  end " + clock_text(std::time(nullptr)) + "  exit " + exit + "  " +
                     (term.charset == comm::Charset::utf8 ? "utf8" : "cp437") + " (" +
                     term.decided_by;
  if (!term.type.empty()) line += ", " + term.type;
  if (term.cols > 0) line += ", " + std::to_string(term.cols) + "x" + std::to_string(term.rows);
  line += ")";
  if (!note.empty()) line += "  " + note;
  line += "\n";
  (void)dos::write_all(1, line);
}

// Listens on "HOST:PORT" (IPv4); port 0 picks a free one. Gives the socket
// and the port in use, or -1.
int listen_on(const std::string& address, int* port_out) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return -1;
  const std::string host = address.substr(0, colon);
  const int port = std::atoi(address.c_str() + colon + 1);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &sa.sin_addr) != 1) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The queue holds every caller who dials while the loop is busy, the
  // kernel's largest. A short one made the kernel answer a burst of callers
  // with SYN cookies, and a caller whose handshake ended on a full queue was
  // dropped without a word while their side took the line as open.
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, SOMAXCONN) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  *port_out = ntohs(sa.sin_port);
  return fd;
}

volatile sig_atomic_t g_stop_signal = 0;  // set from the signal handler only

void on_stop(int sig) { g_stop_signal = sig; }

// The caller's line of one node as the host writes to it: the host's
// messages of a call share one time limit, and once they have not gone out
// within it the line is dropped and nothing more is sent.
class NodeLine {
 public:
  NodeLine(int fd, int limit_ms) : fd_(fd), limit_ms_(limit_ms), left_ms_(limit_ms) {}
  void send(const std::string& bytes) {
    if (closed_) return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const CallerWrite result = write_to_caller(fd_, bytes, left_ms_);
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    left_ms_ = std::max(0, left_ms_ - static_cast<int>(spent));
    closed_ = result != CallerWrite::sent;
    if (result == CallerWrite::dropped) note_ = "line dropped: " + dropped_text(limit_ms_);
  }
  // What the sysop's line says of it: "" or why it was dropped.
  const std::string& note() const { return note_; }

 private:
  int fd_;
  int limit_ms_;
  int left_ms_;  // of limit_ms_, for the messages still to come
  bool closed_ = false;
  std::string note_;
};

// Hangs the caller up, gives the sysop the call's line and ends the node.
[[noreturn]] void end_node(int node, const std::string& peer, std::time_t started,
                           const CallerTerminal& term, const std::string& exit, int conn,
                           const std::string& note, int code) {
  report_call(node, peer, started, term, exit, note);
  shutdown(conn, SHUT_RDWR);
  close(conn);
  _exit(code);
}

// The shared BBS read back and checked for a telnet caller, with fresh
// minutes, and node `node`'s folder made for them.
dos::Result<Bbs> prepare_node(NodeSite& site, int node) {
  dos::Result<Bbs> shared_bbs = read_back(site.dos, kHomeDir);
  if (!shared_bbs) return shared_bbs;
  if (dos::Outcome port = remote_port_usable(*shared_bbs); !port)
    return dos::Failure{port.reason()};
  give_minutes(shared_bbs->caller, kCallMinutes);
  shared_bbs->caller.local_call = false;
  try {
    return make_node(site.dos, *shared_bbs, node);
  } catch (const dos::DosError& e) {
    return dos::Failure{"node " + std::to_string(node) + ": " + e.what()};
  }
}

// One connection on node `node`, in a child process of its own.
[[noreturn]] void serve_node(const ServeOptions& options, int conn, int node,
                             const std::string& peer) {
  const std::time_t started = std::time(nullptr);
  CallerTerminal term;
  NodeLine line(conn, options.write_limit_ms);
  if (options.charset) {
    term.charset = *options.charset;
    term.decided_by = "forced";
  } else {
    term = probe_caller(conn);
  }
  const bool utf8 = term.charset == comm::Charset::utf8;
  auto for_caller = [&](const std::string& cp437) {
    return utf8 ? comm::cp437_to_terminal(cp437) : cp437;
  };

  bool set_up = true;
  NodeCall steps;
  steps.prepare = [&](NodeSite& site) {
    dos::Result<Bbs> bbs = prepare_node(site, node);
    if (!bbs) {
      set_up = false;
      std::cerr << "bbshost serve: " << bbs.reason() << "\n";
      line.send("This BBS is not set up.\r\n");
    }
    return bbs;
  };
  steps.start = [&](NodeSite& site, const Bbs& bbs, DoorStart& start) {
    start.archive = find_archive(site.dos, bbs, options.archive_arg);
    if (start.archive.empty()) start.archive = options.archive_arg;
    start.line_fd = conn;
    start.telnet = true;
    start.utf8 = utf8;
    // The size the caller told at connect; one told later reaches the door
    // over the line itself.
    start.window_cols = term.cols;
    start.window_rows = term.rows;
    return dos::Outcome{};
  };
  // The host takes the caller back: the notice the door left, if any.
  steps.after = [&](NodeSite& site, const Bbs& bbs, int) {
    try {
      const std::string notice = node_notice_path(bbs);
      if (site.dos.exists(notice)) line.send(for_caller(site.dos.read_file(notice)));
    } catch (const dos::DosError&) {
    }
    // In the terminal's own colours, whatever the door left set (a door
    // killed mid-banner leaves blinking colour on).
    line.send("\x1b[0m\r\nBack at " + for_caller(bbs.bbs_name) + ". Goodbye.\r\n");
  };
  NodeSite site(options.dir);
  const dos::Result<int> status = run_node_call(site, steps);
  if (!status) {
    if (set_up) std::cerr << "bbshost serve: " << status.reason() << "\n";
    end_node(node, peer, started, term, set_up ? "no door" : "not set up", conn, line.note(), 1);
  }
  const int code = exit_code_of(*status);
  end_node(node, peer, started, term, std::to_string(code), conn, line.note(), code);
}

}  // namespace

int host_serve_command(const std::vector<std::string>& args) {
  ServeOptions options;
  std::string& dir = options.dir;
  std::string address;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--listen" && i + 1 < args.size()) {
      address = args[++i];
    } else if (args[i] == "--charset" && i + 1 < args.size()) {
      const std::string value = args[++i];
      if (value == "auto") {
        options.charset.reset();
      } else if (!(options.charset = comm::parse_charset(value))) {
        return usage();
      }
    } else if (args[i].starts_with("--")) {
      return usage();
    } else if (dir.empty()) {
      dir = args[i];
    } else if (options.archive_arg.empty()) {
      options.archive_arg = args[i];
    } else {
      return usage();
    }
  }
  if (dir.empty() || address.empty()) return usage();
  options.write_limit_ms = caller_time_limit_ms("bbshost serve");
  char buf[PATH_MAX];
  if (realpath(dir.c_str(), buf)) dir = buf;

  int port = 0;
  const int listener = listen_on(address, &port);
  if (listener < 0) {
    std::cerr << "bbshost serve: cannot listen on " << address << ": " << std::strerror(errno)
              << "\n";
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  // A door whose node host died comes to this process, which reaps it, so
  // that its process group empties as soon as it has exited.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction stop {};
  stop.sa_handler = on_stop;
  sigemptyset(&stop.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &stop, nullptr);
  std::cout << "listening on " << address.substr(0, address.rfind(':')) << ":" << port << std::endl;

  // Each node runs in a process group of its own (the node host's pid), with
  // its door and the door's programs. A node is busy while its host runs
  // and, after that, while anything of its group is left: a door whose host
  // was killed still has its caller, its work folder and its scratch files.
  std::map<pid_t, int> node_of;    // running node hosts (and groups) and their nodes
  std::map<pid_t, int> lingering;  // groups whose host is gone, not yet empty
  for (;;) {
    if (g_stop_signal) {
      // A Ctrl+C or a kill of the server reaches every door, as when the
      // nodes shared its process group; each cleans up as on a hang-up.
      const int sig = g_stop_signal;
      for (const auto& group : {node_of, lingering})
        for (const auto& [pgid, node] : group) kill(-pgid, sig);
      signal(sig, SIG_DFL);
      raise(sig);
      _exit(128 + sig);
    }
    for (pid_t pid; (pid = waitpid(-1, nullptr, WNOHANG)) > 0;) {
      const auto it = node_of.find(pid);
      if (it == node_of.end()) continue;  // an orphaned door or one of its programs
      if (kill(-pid, 0) == 0 || errno == EPERM) lingering[pid] = it->second;
      node_of.erase(it);
    }
    for (auto it = lingering.begin(); it != lingering.end();)
      it = kill(-it->first, 0) != 0 && errno == ESRCH ? lingering.erase(it) : std::next(it);
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    sockaddr_in peer{};
    socklen_t peer_len = sizeof peer;
    const int conn = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
    if (conn < 0) continue;
    std::set<int> busy;
    for (const auto& group : {node_of, lingering})
      for (const auto& [pgid, node] : group) busy.insert(node);
    int node = 1;
    while (busy.count(node) && node <= kMaxNodes) ++node;
    if (node > kMaxNodes) {
      // Taken at once or not at all: a caller who does not read holds up
      // no other caller waiting to be answered.
      write_to_caller(conn, "All nodes are busy. Call again later.\r\n", 0);
      close(conn);
      continue;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
      close(listener);
      serve_node(options, conn, node, peer_text(peer));
    }
    close(conn);
    if (pid > 0) {
      setpgid(pid, pid);  // also here: no race with the child
      node_of[pid] = node;
    }
  }
}

}  // namespace bbs
