#include "platform/dos/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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

TEST(WriteWithin, AReaderThatStopsCostsTheTimeLimitAndNoMore) {
  // A blocking socket nobody reads, with the kernel's smallest buffers.
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const int tiny = 1;
  ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &tiny, sizeof tiny);
  ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
  const std::string bytes(256 * 1024, 'x');
  const auto start = std::chrono::steady_clock::now();
  std::size_t sent = 0;
  EXPECT_EQ(write_within(fds[1], bytes, 300, &sent), Written::timed_out);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 0.29);
  EXPECT_LT(seconds, 10.0);  // before: as long as the reader kept the line
  EXPECT_GT(sent, 0u);
  EXPECT_LT(sent, bytes.size());
  // The descriptor blocks again, as it did before the call.
  EXPECT_EQ(::fcntl(fds[1], F_GETFL) & O_NONBLOCK, 0);
  // Nothing more fits, and a limit of 0 does not wait for room.
  EXPECT_EQ(write_within(fds[1], "more", 0, &sent), Written::timed_out);
  EXPECT_EQ(sent, 0u);
  ::close(fds[0]);
  ::close(fds[1]);

  // A blocking pipe nobody reads: the same, and it blocks again afterwards.
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(write_within(fds[1], bytes, 300, &sent), Written::timed_out);
  EXPECT_GT(sent, 0u);
  EXPECT_EQ(::fcntl(fds[1], F_GETFL) & O_NONBLOCK, 0);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(WriteWithin, AReaderThatReadsGetsEverythingAndAGoneOneFails) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string bytes(640 * 1024, 'y');
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_EQ(write_within(fds[1], bytes, 60000), Written::all);
  ::close(fds[1]);
  reader.join();
  EXPECT_EQ(got, bytes);
  ::close(fds[0]);

  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  EXPECT_EQ(write_within(fds[1], "nobody reads this", 1000), Written::failed);
  ::sigaction(SIGPIPE, &old, nullptr);
  ::close(fds[1]);
}

}  // namespace
}  // namespace dos
