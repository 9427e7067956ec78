// The port over real descriptors: a pseudo-terminal as a tty device, a
// socket pair as fd:N and telnet:N.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "platform/comm/fd_link.h"
#include "platform/comm/port.h"
#include "platform/comm/telnet.h"

namespace comm {
namespace {

// Thrown by carrier handlers below, so that losing the line unwinds out of the port call that
// noticed it and a test can tell the event from other failures.
struct Dropped : std::runtime_error {
  Dropped() : std::runtime_error("carrier") {}
};

// Answers for DOS_COM1 alone; the character set and window settings come back unset, so the port
// runs with cp437 and no window size.
Port::Settings com1(std::string spec) {
  return [spec](const std::string& name) -> std::optional<std::string> {
    if (name == "DOS_COM1") return spec;
    return std::nullopt;
  };
}

// Reads what is there within `ms`.
std::string read_some(int fd, std::size_t max, int ms = 200) {
  std::string out;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  // The `ms` limit is for each wait, not for the whole read. The loop also ends at `max` bytes or
  // when a hang-up leaves no POLLIN.
  while (out.size() < max && ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, max - out.size()));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Sends a long output until the carrier event fires; gives how many pieces
// went out before it did (a bound keeps a broken port from looping forever).
int send_until_dropped(Port& port) {
  std::string piece(1000, 'x');
  // 100000 pieces of 1000 bytes bound the run at 100 MB; -1 then says that the event never came.
  for (int i = 0; i < 100000; ++i) {
    try {
      port.port_send(piece);
    } catch (const Dropped&) {
      return i;
    }
  }
  return -1;
}

TEST(PortOnPty, HangUpInTheMiddleOfLongOutputFiresTheEvent) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  Port port(com1(name));
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 2)) << port.open_error();
  port.set_carrier_handler([] { throw Dropped(); });
  port.arm_carrier_lost();
  termios raw{};
  ::tcgetattr(slave, &raw);
  // Terminal settings belong to the terminal and not to one descriptor, so the slave still open
  // here shows what port_open set through its own.
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));

  // The caller types, reads a little of the output, then hangs up.
  ASSERT_EQ(::write(master, "hi", 2), 2);
  ASSERT_EQ(port.port_data_waiting(), 1);
  EXPECT_EQ(port.port_read_char(), 'h');
  EXPECT_EQ(port.port_read_char(), 'i');
  port.port_send("hello");
  EXPECT_EQ(read_some(master, 5), "hello");
  // The sender needs a reader at the same time: once the pseudo-terminal's buffer is full,
  // port_send waits. After up to 20000 bytes the thread closes the master, which the sending side
  // then sees as a hang-up.
  std::thread caller([&] {
    read_some(master, 20000);
    ::close(master);
  });
  int pieces = send_until_dropped(port);
  caller.join();
  EXPECT_GE(pieces, 0) << "the event never fired";
  // The event disarms itself before the handler runs, so it is off even though the handler threw,
  // and the call below returns 0 instead of throwing again.
  EXPECT_FALSE(port.carrier_armed());
  EXPECT_EQ(port.port_data_waiting(), 0);

  port.port_close();
  ::close(slave);
}

TEST(PortOnPty, SettingsFoundArePutBackAtClose) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  ::tcgetattr(slave, &before);
  Port port(com1(name));
  ASSERT_TRUE(port.port_open(1, 7, 2, 9600, 3)) << port.open_error();
  termios raw{};
  ::tcgetattr(slave, &raw);
  // (A pseudo-terminal keeps no word length or parity, so those cannot be seen here.)
  EXPECT_TRUE(raw.c_cflag & CRTSCTS);
  EXPECT_EQ(::cfgetospeed(&raw), static_cast<speed_t>(B9600));
  port.port_close();
  termios after{};
  ::tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // HUPCL is masked out because close clears it whatever it was before; the other control flags
  // must come back.
  EXPECT_EQ(after.c_cflag & ~static_cast<tcflag_t>(HUPCL),
            before.c_cflag & ~static_cast<tcflag_t>(HUPCL));
  ::close(master);
  ::close(slave);
}

TEST(PortOnPty, HangUpSeenWhileWaitingForInput) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  Port port(com1(name));
  ASSERT_TRUE(port.port_open(1, 8, 0, 2400, 0)) << port.open_error();
  ::close(master);
  port.set_carrier_handler([] { throw Dropped(); });
  port.arm_carrier_lost();
  // The master closed before the event was armed, and the loss must still be reported by the first
  // call that looks at the carrier.
  EXPECT_THROW(port.port_data_waiting(), Dropped);
  ::close(slave);
}

TEST(PortOnSocket, PeerClosingMidOutputFiresTheEvent) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Port port(com1("fd:" + std::to_string(sv[0])));
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 0)) << port.open_error();
  port.set_carrier_handler([] { throw Dropped(); });
  port.arm_carrier_lost();
  std::thread caller([&] {
    read_some(sv[1], 50000);
    ::close(sv[1]);
  });
  int pieces = send_until_dropped(port);
  caller.join();
  EXPECT_GE(pieces, 0) << "the event never fired";
  // An fd:N descriptor is not owned by the link, so port_close leaves it open and the test can
  // still read its flags and close it.
  port.port_close();
  // The inherited descriptor is handed back blocking, as it was found.
  EXPECT_FALSE(::fcntl(sv[0], F_GETFL) & O_NONBLOCK);
  ::close(sv[0]);
}

TEST(PortOnSocket, ProgramsTheDoorStartsDoNotInheritTheLine) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // socketpair without SOCK_CLOEXEC gives an inheritable descriptor; checking that first shows
  // that the flag seen later was set by port_open.
  ASSERT_FALSE(::fcntl(sv[0], F_GETFD) & FD_CLOEXEC);
  Port port(com1("fd:" + std::to_string(sv[0])));
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 0));
  EXPECT_TRUE(::fcntl(sv[0], F_GETFD) & FD_CLOEXEC);
  port.port_close();
  ::close(sv[0]);
  ::close(sv[1]);
}

TEST(PortOnSocket, EndOfFileIsCarrierLoss) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Port port(com1("fd:" + std::to_string(sv[0])));
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 0));
  ASSERT_EQ(::write(sv[1], "Q", 1), 1);
  EXPECT_EQ(port.port_data_waiting(), 1);
  EXPECT_EQ(port.port_read_char(), 'Q');
  ::shutdown(sv[1], SHUT_WR);
  int fired = 0;
  port.set_carrier_handler([&] { ++fired; });
  port.arm_carrier_lost();
  // Only one direction was shut down, so poll reports no POLLHUP; the loss is found when read
  // returns 0.
  EXPECT_EQ(port.port_data_waiting(), 0);
  EXPECT_EQ(fired, 1);
  ::close(sv[1]);
  port.port_close();
  ::close(sv[0]);
}

TEST(PortOnSocket, StalledPeerDoesNotBlockForever) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Port port;
  // A limit of 200 ms replaces the 30-second default. Once the socket buffer is full no byte is
  // taken, and transmit gives up after that time.
  port.attach(std::make_unique<FdLink>(sv[0], false, 200));
  port.set_carrier_handler([] { throw Dropped(); });
  port.arm_carrier_lost();
  EXPECT_GE(send_until_dropped(port), 0);  // the peer never reads
  port.port_close();
  ::close(sv[0]);
  ::close(sv[1]);
}

TEST(PortOnSocket, FloodNeverGrowsTheBufferOrBlocks) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Port port(com1("fd:" + std::to_string(sv[0])));
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 0));
  ::fcntl(sv[1], F_SETFL, O_NONBLOCK);
  std::string junk(65536, '\0');
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 7);
  for (int round = 0; round < 20; ++round) {
    while (::write(sv[1], junk.data(), junk.size()) > 0) {
    }
    port.port_data_waiting();
    EXPECT_LE(port.buffered(), Port::kBufferSize);
    // The port reads the line again only when its buffer is used up, so each round empties it to
    // let the next one read.
    port.port_flush();
  }
  port.port_close();
  ::close(sv[0]);
  ::close(sv[1]);
}

TEST(PortOnSocket, SighupIsCarrierLoss) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Port port(com1("fd:" + std::to_string(sv[0])));
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 0));
  int fired = 0;
  port.set_carrier_handler([&] { ++fired; });
  port.arm_carrier_lost();
  // The SIGHUP count was noted at open, so nothing has fired yet. port_open must come before
  // raise: without watch_hangup, SIGHUP's default action would end the process.
  EXPECT_EQ(port.port_data_waiting(), 0);
  EXPECT_EQ(fired, 0);
  ::raise(SIGHUP);
  EXPECT_EQ(port.port_data_waiting(), 0);
  EXPECT_EQ(fired, 1);
  port.port_close();
  ::close(sv[0]);
  ::close(sv[1]);
}

TEST(PortOnTelnet, NegotiationNeverReachesTheDoorAnd255ArrivesIntact) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Port port(com1("telnet:" + std::to_string(sv[0])));
  ASSERT_TRUE(port.port_open(1, 0, 0, 0, 0));
  // The greeting is read off first, so that the later three-byte reads see only the answer and the
  // output.
  EXPECT_EQ(read_some(sv[1], 12), telnet_greeting());

  // Five bytes must come through: 'y', one 255 for the doubled 255, a 13 for `13, 0`, a 13 for
  // `13, 10`, and 'n'.
  const unsigned char client[] = {255, 253, 1,   255, 251, 24, 255, 250, 24,  0,  'V', 'T',
                                  255, 240, 'y', 255, 255, 13, 0,   255, 241, 13, 10,  'n'};
  ASSERT_EQ(::write(sv[1], client, sizeof client), static_cast<ssize_t>(sizeof client));
  std::string got;
  for (int i = 0; i < 500 && got.size() < 5; ++i) {
    while (port.port_data_waiting()) got.push_back(static_cast<char>(port.port_read_char()));
    if (got.size() < 5) ::usleep(10000);
  }
  EXPECT_EQ(got, "y\xff\r\rn");
  // The door refused TERMINAL-TYPE.
  EXPECT_EQ(read_some(sv[1], 3), std::string("\xff\xfe\x18"));

  // The 255 goes out doubled and 0xCD unchanged, so two bytes become three.
  port.port_send("\xff\xcd");
  EXPECT_EQ(read_some(sv[1], 3), std::string("\xff\xff\xcd"));
  port.port_close();
  ::close(sv[0]);
  ::close(sv[1]);
}

}  // namespace
}  // namespace comm
