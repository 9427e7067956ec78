#pragma once
// The serial port as the door uses it: six operations and the carrier_lost
// event, over whatever DOS_COM<n> names.
//
// DOS_COM<n> (n = 1 to 4) is one of:
//   a tty device path      (default /dev/ttyS0 to /dev/ttyS3): raw mode; speed
//                          0 leaves speed and framing as found; handshake 2
//                          is RTS/CTS; the carrier is DCD;
//   fd:<N>                 a descriptor the host left open (a pseudo-terminal
//                          or a socket); the carrier is the peer being there;
//   telnet:<N>             as fd:, speaking telnet (telnet.h).
// DOS_COM<n>_CHARSET is the caller's character set: cp437 (the default, the
// bytes as the door writes them) or utf8 (charset_link.h). Any other value
// leaves the port unusable.
// DOS_COM<n>_WINDOW is the caller's screen as the host learned it at
// connect, COLSxROWS (80x24, each 1 to 9999); unset, the size is unknown
// until a telnet caller tells it (NAWS). Any other value leaves the port
// unusable.
// Port 0, a port above 4, or one that fails to open is unusable: every
// operation on it does nothing and reports no input, and the event never
// fires. See fd_link.h for what counts as carrier loss.
//
// The carrier_lost event: while armed, the first of port_data_waiting or
// port_send that finds the carrier gone disarms the event and calls the
// handler. The handler is expected not to return (the door ends the call by
// throwing); if it does return, the operation finishes as if nothing were
// waiting / nothing more could be sent. Unarmed, carrier loss only makes the
// operations harmless.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/comm/com_settings.h"
#include "platform/comm/link.h"

namespace comm {

class Port {
 public:
  // Received bytes not yet read are kept up to this many; more are dropped.
  static constexpr std::size_t kBufferSize = 4096;

  // Looks a setting up by name (DOS_COM1 ...); the real one reads the
  // environment. The settings are read by com_settings.h.
  using Settings = comm::Settings;
  static std::optional<std::string> environment(const std::string& name);

  explicit Port(Settings settings = environment) : settings_(std::move(settings)) {}
  ~Port() { port_close(); }
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // Opens COM`port` (1 to 4). Word length 5 to 8, parity 0 none / 1 odd /
  // 2 even, speed in bits per second (0: as found), handshake 0 none / 1
  // XON/XOFF / 2 CTS / 3 both. False (and open_error()) when the port stays
  // unusable. Also ignores SIGPIPE and takes SIGHUP as carrier loss.
  bool port_open(int port, int word_length, int parity, std::int32_t speed, int handshake);
  // Uses `link` as the open port (tests, and hosts that build their own).
  void attach(std::unique_ptr<Link> link);
  // Puts the line back as it was found. Harmless when repeated.
  void port_close();
  // Throws away every received byte not yet read.
  void port_flush();
  // 1 when at least one received byte waits, else 0. Raises carrier_lost and
  // gives 0 when the carrier is gone.
  int port_data_waiting();
  // The oldest received byte (0 to 255), removed; 0 when none waits.
  int port_read_char();
  // Sends the bytes in order; on carrier loss raises carrier_lost and sends
  // nothing more.
  void port_send(std::string_view text);

  // The carrier_lost event.
  void set_carrier_handler(std::function<void()> handler) { handler_ = std::move(handler); }
  void arm_carrier_lost() { armed_ = true; }
  void disarm_carrier_lost() { armed_ = false; }
  bool carrier_armed() const { return armed_; }

  bool usable() const { return link_ != nullptr; }
  // Whether the caller is still on the line, never raising carrier_lost:
  // what has arrived is taken into the receive buffer (a hang-up shows only
  // once the bytes before it are read). True for an unusable port (a local
  // call has no line to lose).
  bool line_alive();
  // Received bytes held and not yet read (never above kBufferSize).
  std::size_t buffered() const { return buffer_.size() - read_pos_; }
  const std::string& open_error() const { return error_; }
  // A descriptor that becomes readable when the caller sends something or
  // hangs up, or -1.
  int wait_fd() const { return link_ ? link_->wait_fd() : -1; }
  // The caller's screen: the size the terminal last told over the line
  // (telnet NAWS, also when it arrives later), else DOS_COM<n>_WINDOW; 0 x 0
  // when neither says, and for an unusable port.
  WindowSize window() const;

  // How DOS_COM<n> is read: the link it names, or why there is none. Its
  // peer may take nothing of a send for DOS_LINE_TIMEOUT (dos/time_limit.h)
  // before that counts as a carrier loss.
  static dos::Result<std::unique_ptr<Link>> open_link(const std::string& spec, int word_length,
                                                      int parity, std::int32_t speed,
                                                      int handshake);

 private:
  void raise_carrier_lost();

  Settings settings_;
  std::unique_ptr<Link> link_;
  const Link* window_link_ = nullptr;  // the link that hears the size: link_ or the one it wraps
  WindowSize window_setting_;          // DOS_COM<n>_WINDOW
  std::string buffer_;                 // received, not yet read (at most kBufferSize)
  std::size_t read_pos_ = 0;           // bytes of buffer_ already read
  bool armed_ = false;
  std::function<void()> handler_;
  std::string error_;
};

}  // namespace comm
