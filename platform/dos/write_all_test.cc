/*
 * Runs the writer against real pipes, one drained by a second thread and one whose read end is
 * already closed.
 */
#include "platform/dos/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace dos {
namespace {

TEST(WriteAll, AFullNonBlockingPipeIsWaitedOnAndAClosedOneFails) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  // Ten times a pipe's buffer: the writer meets EAGAIN many times over.
  const std::string bytes(640 * 1024, 'x');
  std::string got;
  // Must run alongside the writer, which would otherwise wait forever on the full pipe. The loop
  // ends when read returns 0, so the write end is closed before join.
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(write_all(fds[1], bytes));
  ::close(fds[1]);
  reader.join();
  EXPECT_EQ(got, bytes);
  ::close(fds[0]);

  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  struct sigaction ignore {
  }, old{};
  // By default SIGPIPE would kill the process before write could return its error.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  EXPECT_FALSE(write_all(fds[1], "nobody reads this"));
  ::sigaction(SIGPIPE, &old, nullptr);
  ::close(fds[1]);
}

}  // namespace
}  // namespace dos
