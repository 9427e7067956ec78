#include "tools/caller_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace bbs {
namespace {

// A caller's socket with the kernel's smallest buffers: `fds[0]` is the
// caller's end, `fds[1]` the host's.
struct TinyLine {
  int fds[2] = {-1, -1};
  TinyLine() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    const int tiny = 1;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &tiny, sizeof tiny);
    ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
  }
  ~TinyLine() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
};

TEST(CallerLine, ACallerWhoDoesNotReadIsDroppedAndSeesTheHangUp) {
  TinyLine line;
  ASSERT_GE(line.fds[0], 0);
  EXPECT_EQ(write_to_caller(line.fds[1], std::string(256 * 1024, 'x'), 200), CallerWrite::dropped);
  // The caller's end reads what came, then the end of the line.
  char buf[4096];
  ssize_t n = 0;
  for (int reads = 0; reads < 10000 && (n = ::read(line.fds[0], buf, sizeof buf)) > 0; ++reads) {
  }
  EXPECT_EQ(n, 0);
}

TEST(CallerLine, AReadingCallerGetsItAndAGoneOneIsGone) {
  TinyLine line;
  ASSERT_GE(line.fds[0], 0);
  EXPECT_EQ(write_to_caller(line.fds[1], "Goodbye.\r\n", 1000), CallerWrite::sent);
  char buf[64];
  EXPECT_EQ(::read(line.fds[0], buf, sizeof buf), 10);
  ::close(line.fds[0]);
  line.fds[0] = -1;
  EXPECT_EQ(write_to_caller(line.fds[1], "Goodbye.\r\n", 1000), CallerWrite::gone);
}

TEST(CallerLine, TheSysopIsToldTheLimit) {
  EXPECT_EQ(dropped_text(30000), "the caller did not read within 30 seconds");
  EXPECT_EQ(dropped_text(1500), "the caller did not read within 1.5 seconds");
}

}  // namespace
}  // namespace bbs
