/*
 * Checks Port through its public calls, with no real serial device. Refused settings are fed in
 * through a lambda standing in for the environment, and the port must then do nothing and report
 * no input. The remaining tests attach a MemoryLink and keep a raw pointer to it, so they can
 * queue input, cut the carrier and see what was sent while the port owns the link. That pointer is
 * good only as long as the port keeps the link.
 */
#include "platform/comm/port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/comm/memory_link.h"

namespace comm {
namespace {

// A type of its own, so that EXPECT_THROW passes only for the handler's exception and not for
// another runtime_error.
struct Dropped : std::runtime_error {
  Dropped() : std::runtime_error("carrier") {}
};

TEST(Port, UnusablePortIsHarmless) {
  // Just below and just above the valid range 1 to 4, and a negative number.
  for (int number : {0, 5, -1}) {
    Port port([](const std::string&) { return std::nullopt; });
    EXPECT_FALSE(port.port_open(number, 0, 0, 0, 2));
    int fired = 0;
    port.set_carrier_handler([&] { ++fired; });
    port.arm_carrier_lost();
    port.port_send("hello");
    port.port_flush();
    EXPECT_EQ(port.port_data_waiting(), 0);
    EXPECT_EQ(port.port_read_char(), 0);
    port.port_close();
    port.port_close();
    EXPECT_EQ(fired, 0);
  }
  // A device that cannot be opened leaves the port unusable too.
  Port missing([](const std::string& n) -> std::optional<std::string> {
    if (n != "DOS_COM1") return std::nullopt;
    return "/nonexistent/ttyX";
  });
  EXPECT_FALSE(missing.port_open(1, 0, 0, 0, 0));
  EXPECT_NE(missing.open_error().find("DOS_COM1"), std::string::npos);
  EXPECT_EQ(missing.port_data_waiting(), 0);
  // Relies on descriptor 999 not being open in the test process.
  Port bad_fd([](const std::string& n) -> std::optional<std::string> {
    if (n != "DOS_COM2") return std::nullopt;
    return "fd:999";
  });
  EXPECT_FALSE(bad_fd.port_open(2, 0, 0, 0, 0));
}

// A host that passes no line under the number leaves it to the door's own
// next file (its log): that file must never become the caller's line.
TEST(Port, AFileUnderTheLineNumberIsNoLine) {
  char path[] = "/tmp/port-test-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  for (const char* kind : {"fd:", "telnet:"}) {
    Port port([&](const std::string& n) -> std::optional<std::string> {
      if (n != "DOS_COM1") return std::nullopt;
      return kind + std::to_string(fd);
    });
    EXPECT_FALSE(port.port_open(1, 0, 0, 0, 0)) << kind;
    EXPECT_NE(port.open_error().find("not a line"), std::string::npos) << port.open_error();
    port.port_send("banner");
  }
  // The size must still be 0: TelnetLink sends its greeting on construction, so the descriptor has
  // to be refused before a link is wrapped round it, not merely before "banner" is sent.
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  ::close(fd);
  ::unlink(path);
}

TEST(Port, ReadsInOrderAndFlushDropsWhatWaits) {
  Port port;
  auto link = std::make_unique<MemoryLink>();
  MemoryLink* line = link.get();
  port.attach(std::move(link));
  line->add_input("ab\xff");
  EXPECT_EQ(port.port_data_waiting(), 1);
  EXPECT_EQ(port.port_read_char(), 'a');
  EXPECT_EQ(port.port_read_char(), 'b');
  // Byte 255 must come back as 255; read through a signed char it would be -1.
  EXPECT_EQ(port.port_read_char(), 255);
  EXPECT_EQ(port.port_data_waiting(), 0);
  EXPECT_EQ(port.port_read_char(), 0);
  line->add_input("typed ahead");
  // No port_data_waiting comes first, so the flush must also drop bytes still held by the link.
  port.port_flush();
  EXPECT_EQ(port.port_data_waiting(), 0);
  port.port_send("out");
  EXPECT_EQ(line->sent(), "out");
}

TEST(Port, FloodIsBounded) {
  Port port;
  auto link = std::make_unique<MemoryLink>();
  MemoryLink* line = link.get();
  port.attach(std::move(link));
  // 1,048,576 bytes, 256 times what the buffer may hold.
  line->add_input(std::string(1 << 20, 'x'));
  EXPECT_EQ(port.port_data_waiting(), 1);
  EXPECT_EQ(port.buffered(), Port::kBufferSize);
}

TEST(Port, CarrierDropAtAnExactByteFiresOnceWhileArmed) {
  Port port;
  auto link = std::make_unique<MemoryLink>();
  MemoryLink* line = link.get();
  port.attach(std::move(link));
  int fired = 0;
  port.set_carrier_handler([&] {
    ++fired;
    throw Dropped();
  });
  port.arm_carrier_lost();
  line->drop_after_sent(5);
  EXPECT_THROW(port.port_send("hello world"), Dropped);
  EXPECT_EQ(line->sent(), "hello");
  // The handler left by throwing, so the event must have been disarmed before the handler was
  // called.
  EXPECT_FALSE(port.carrier_armed());
  // Disarmed: later operations are quiet and harmless.
  port.port_send("more");
  EXPECT_EQ(port.port_data_waiting(), 0);
  EXPECT_EQ(line->sent(), "hello");
  EXPECT_EQ(fired, 1);
}

TEST(Port, DataWaitingRaisesTheEventOnlyWhenArmed) {
  Port port;
  auto link = std::make_unique<MemoryLink>();
  MemoryLink* line = link.get();
  port.attach(std::move(link));
  int fired = 0;
  port.set_carrier_handler([&] { ++fired; });
  line->add_input("x");
  line->drop_carrier();
  EXPECT_EQ(port.port_data_waiting(), 0);  // not armed: no event, no input
  EXPECT_EQ(fired, 0);
  port.arm_carrier_lost();
  // This handler returns, so the call must still finish and give 0.
  EXPECT_EQ(port.port_data_waiting(), 0);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace comm
