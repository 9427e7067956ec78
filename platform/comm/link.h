#pragma once
// What a serial port talks over: a tty device, an inherited descriptor, a
// telnet socket, or memory in tests. The Port (port.h) keeps the receive
// buffer and the carrier event on top of a Link.

#include <cstddef>
#include <string>
#include <string_view>

namespace comm {

// The caller's screen as the terminal told it (telnet NAWS, or what the host
// learned at connect): columns and rows, each 0 when it said nothing.
struct WindowSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

class Link {
 public:
  virtual ~Link() = default;
  // Appends to `into` what the line has received by now, letting `into`
  // grow to at most `limit` bytes (bytes beyond that are read and thrown
  // away, so the line never backs up). Never waits. False once the carrier
  // is gone.
  virtual bool receive(std::string& into, std::size_t limit) = 0;
  // Sends every byte, waiting as long as the peer takes bytes; false when
  // the carrier is lost first (the rest is not sent).
  virtual bool transmit(std::string_view bytes) = 0;
  // Throws away what has been received and not yet read, as far as it can
  // without waiting.
  virtual void discard_input() = 0;
  // Whether the carrier is still there, without reading.
  virtual bool carrier() = 0;
  // A descriptor that becomes readable when input (or a hang-up) arrives, or
  // -1 when there is none to wait on.
  virtual int wait_fd() const = 0;
  // Puts the line back as it was found. Called once.
  virtual void close() = 0;
  // The size the caller's terminal last told over this line (0 x 0: none).
  virtual WindowSize window() const { return {}; }
};

}  // namespace comm
