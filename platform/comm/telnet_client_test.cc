// Debian's own telnet client calling the door's telnet line over loopback.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/comm/port.h"

namespace comm {
namespace {

// Everything the client's terminal shows within `ms` of quiet.
std::string drain(int fd, int ms) {
  std::string out;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  // Each pass waits up to `ms` afresh, so steady output keeps the loop going and only a silent
  // gap, or a hang-up with nothing left to read, ends it.
  while (::poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Polls the port until `want` bytes arrived or `tries` * 10 ms passed.
std::string receive(Port& port, std::size_t want, int tries = 500) {
  std::string got;
  // The inner loop takes whatever is waiting, so the result can be longer than `want`; a stray
  // extra byte then fails the caller's comparison.
  for (int i = 0; i < tries && got.size() < want; ++i) {
    while (port.port_data_waiting()) got.push_back(static_cast<char>(port.port_read_char()));
    if (got.size() < want) ::usleep(10000);
  }
  return got;
}

TEST(TelnetClient, KeysArriveCleanAnd255PassesBothWays) {
  if (::access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "no telnet client";
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  // The bind left the port number 0, so the system picked a free one, which getsockname has just
  // written into `addr`.
  std::string port_text = std::to_string(ntohs(addr.sin_port));

  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl("/usr/bin/telnet", "telnet", "-8", "127.0.0.1", port_text.c_str(), nullptr);
    ::_exit(127);
  }
  // The time limit keeps accept from blocking forever when the client fails to start.
  pollfd p{listener, POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 5000), 0) << "telnet did not connect";
  int conn = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(conn, 0);

  Port port([&](const std::string& n) -> std::optional<std::string> {
    if (n != "DOS_COM1") return std::nullopt;
    return "telnet:" + std::to_string(conn);
  });
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 0));
  // Let the negotiation settle, reading what the client says.
  for (int i = 0; i < 30; ++i) {
    // Called for its side effect: taking in the client's bytes is what lets the decoder answer
    // them.
    port.port_data_waiting();
    ::usleep(10000);
  }
  port.port_flush();
  drain(master, 100);

  ASSERT_EQ(::write(master, "a", 1), 1);
  EXPECT_EQ(receive(port, 1), "a");
  ASSERT_EQ(::write(master, "\xff", 1), 1);
  EXPECT_EQ(receive(port, 1), "\xff");
  // In telnet a CR travels with a NUL or LF after it; the decoder keeps the CR and drops that
  // follower, even when it comes in a later read.
  ASSERT_EQ(::write(master, "\r", 1), 1);
  EXPECT_EQ(receive(port, 1), "\r");
  EXPECT_EQ(receive(port, 1, 30), "");  // no LF or NUL after the CR, no stray bytes

  // On the wire this is Z 255 255 Z, and the client must undo the doubling.
  port.port_send("Z\xffZ");
  std::string shown;
  for (int i = 0; i < 20 && shown.find("Z\xffZ") == std::string::npos; ++i)
    shown += drain(master, 250);
  EXPECT_NE(shown.find("Z\xffZ"), std::string::npos) << testing::PrintToString(shown);

  // Closed before its descriptor, which belongs to the test; the destructor's second port_close is
  // harmless.
  port.port_close();
  ::close(conn);
  ::close(listener);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
}

}  // namespace
}  // namespace comm
