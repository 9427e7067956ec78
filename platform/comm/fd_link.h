#pragma once
// A line over a file descriptor: a tty device opened by path (the DOS_COMn
// device), or a descriptor the host left open for the door (a pseudo-terminal
// or a socket).
//
// The carrier is gone after: end of file, POLLHUP or POLLERR, a read or
// write failing with EPIPE, ECONNRESET, EIO (or any error but EAGAIN and
// EINTR), a SIGHUP (see hangup.h), DCD low on a device that has modem lines,
// or a peer that takes no byte for `stall_limit_ms` while we send (a peer
// that takes nothing for that long is as good as gone; this is what keeps a
// write from blocking forever). Once gone it stays gone.
//
// The descriptor is made non-blocking while the link is open; its flags and
// (for a terminal) its settings as found are put back at close, except that
// HUPCL is left off so that closing our descriptor never drops DTR and hangs
// up a caller whom the host is about to take back.

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm/link.h"
#include "platform/dos/result.h"

namespace comm {

// The framing and flow control asked for by port_open.
struct LineSettings {
  int word_length = 0;     // 5 to 8; ignored when speed is 0
  int parity = 0;          // 0 none, 1 odd, 2 even; ignored when speed is 0
  std::int32_t speed = 0;  // bits per second; 0 leaves speed and framing as found
  int handshake = 0;       // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
};

inline constexpr int kDefaultStallLimitMs = 30000;

class FdLink : public Link {
 public:
  // Adopts `fd`; `owned` descriptors are closed at close().
  FdLink(int fd, bool owned, int stall_limit_ms = kDefaultStallLimitMs);
  ~FdLink() override;

  bool receive(std::string& into, std::size_t limit) override;
  bool transmit(std::string_view bytes) override;
  void discard_input() override;
  bool carrier() override;
  int wait_fd() const override { return fd_; }
  void close() override;

  // Puts a terminal into raw mode with the given settings, raises DTR and
  // RTS; remembers the settings found for close(). False (with errno) when
  // the descriptor is not a terminal.
  bool make_raw(const LineSettings& settings);

 private:
  void lose() { alive_ = false; }

  int fd_;
  bool owned_;
  int stall_limit_ms_;
  bool alive_ = true;
  bool closed_ = false;
  int saved_flags_ = -1;
  bool has_termios_ = false;
  termios saved_termios_{};
  bool modem_lines_ = false;  // TIOCMGET works: DCD is the carrier
  std::uint64_t hangups_at_open_;
};

// Opens a tty device by path in raw mode (DOS_COMn = a path); why not when
// it cannot be opened or is no terminal.
dos::Result<std::unique_ptr<FdLink>> open_tty_link(const std::string& path,
                                                   const LineSettings& settings,
                                                   int stall_limit_ms);
// Adopts an inherited descriptor (DOS_COMn = fd:N); a terminal is put into
// raw mode with the settings, a socket (or a pipe, or another character
// device) is used as it is. A descriptor that is not open, or is a regular
// file or a directory, is refused: the host did not pass a line under that
// number, and the door may have opened one of its own files there since.
dos::Result<std::unique_ptr<FdLink>> adopt_fd_link(int fd, const LineSettings& settings,
                                                   int stall_limit_ms);

}  // namespace comm
