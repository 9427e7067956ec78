#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>

#include "platform/dos/dos.h"
#include "tools/caller_relay.h"
#include "tools/host_commands.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

constexpr int kCallMinutes = 60;
constexpr int kMaxNodes = 99;

int usage() {
  std::cerr << "usage: bbshost serve DIR --listen HOST:PORT [ARCHIVE]\n";
  return 2;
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
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  *port_out = ntohs(sa.sin_port);
  return fd;
}

void send_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// One connection on node `node`, in a child process of its own.
[[noreturn]] void serve_node(const std::string& dir, const std::string& archive_arg, int conn,
                             int node) {
  dos::DriveMap drives = dos::DriveMap::from_environment();
  drives.set('C', dir);
  dos::Dos dos(drives);
  Bbs shared_bbs;
  std::string error;
  if (!read_back(dos, kHomeDir, shared_bbs, &error)) {
    std::cerr << "bbshost serve: " << error << "\n";
    send_all(conn, "This BBS is not set up.\r\n");
    _exit(1);
  }
  if (const std::string problem = remote_port_problem(shared_bbs); !problem.empty()) {
    std::cerr << "bbshost serve: " << problem << "\n";
    send_all(conn, "This BBS is not set up.\r\n");
    _exit(1);
  }
  give_minutes(shared_bbs.caller, kCallMinutes);
  shared_bbs.caller.local_call = false;
  Bbs bbs;
  try {
    bbs = make_node(dos, shared_bbs, node);
  } catch (const dos::DosError& e) {
    std::cerr << "bbshost serve: node " << node << ": " << e.what() << "\n";
    _exit(1);
  }

  DoorStart start;
  start.drive_c = dir;
  start.bin_dir = own_bin_dir();
  start.bbs_dir = bbs.bbs_dir;
  start.archive = find_archive(dos, bbs, archive_arg);
  if (start.archive.empty()) start.archive = archive_arg;
  start.line_fd = conn;
  start.com_port = bbs.com_port;
  start.telnet = true;
  const pid_t pid = start_door(start, &error);
  if (pid < 0) {
    std::cerr << "bbshost serve: " << error << "\n";
    _exit(1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The host takes the caller back: the notice the door left, if any.
  try {
    const std::string notice = bbs.bbs_dir + "\\VIEWCOMP.DAT";
    if (dos.exists(notice)) send_all(conn, dos.read_file(notice));
  } catch (const dos::DosError&) {
  }
  send_all(conn, "\r\nBack at " + bbs.bbs_name + ". Goodbye.\r\n");
  shutdown(conn, SHUT_RDWR);
  close(conn);
  _exit(exit_code_of(status));
}

}  // namespace

int host_serve_command(const std::vector<std::string>& args) {
  std::string dir, address, archive_arg;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--listen" && i + 1 < args.size()) {
      address = args[++i];
    } else if (args[i].starts_with("--")) {
      return usage();
    } else if (dir.empty()) {
      dir = args[i];
    } else if (archive_arg.empty()) {
      archive_arg = args[i];
    } else {
      return usage();
    }
  }
  if (dir.empty() || address.empty()) return usage();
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
  std::cout << "listening on " << address.substr(0, address.rfind(':')) << ":" << port << std::endl;

  std::map<pid_t, int> node_of;  // running children and their nodes
  for (;;) {
    for (pid_t pid; (pid = waitpid(-1, nullptr, WNOHANG)) > 0;) node_of.erase(pid);
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    const int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    std::set<int> busy;
    for (const auto& [pid, node] : node_of) busy.insert(node);
    int node = 1;
    while (busy.count(node) && node <= kMaxNodes) ++node;
    if (node > kMaxNodes) {
      send_all(conn, "All nodes are busy. Call again later.\r\n");
      close(conn);
      continue;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(listener);
      serve_node(dir, archive_arg, conn, node);
    }
    close(conn);
    if (pid > 0) node_of[pid] = node;
  }
}

}  // namespace bbs
