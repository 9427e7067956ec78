#pragma once
// The telnet protocol as far as a door needs it: character-at-a-time,
// server-echo, 8-bit clean both ways.
//
// On connect the door sends WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY
// and DO BINARY. From the client's bytes the decoder removes every telnet
// command and subnegotiation (its state survives reads split anywhere),
// turns IAC IAC into one byte 255, and turns CR NUL and CR LF into CR. It
// takes the client's window size (NAWS: WILL is answered DO, and every size
// subnegotiation is read, at connect or later when the window changes). It
// refuses the other options it does not support, answering each option at
// most once, so a client that repeats itself gets no more replies than it
// sent bytes and no negotiation loop can start. Outgoing bytes 255 are
// doubled.

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/comm/link.h"

namespace comm {

namespace telnet {
inline constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                              kSb = 250, kSe = 240;
inline constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kWindowSize = 31;
}  // namespace telnet

// What the door says first on a telnet connection.
std::string telnet_greeting();
// `bytes` with every 255 doubled.
std::string telnet_escape(std::string_view bytes);

class TelnetDecoder {
 public:
  // With `binary_input`, CR is a data byte like any other (CR NUL and CR LF
  // stay as they came): for a client in binary mode that sends a file, not
  // keys.
  explicit TelnetDecoder(bool binary_input = false) : binary_input_(binary_input) {}
  // Appends the caller's data bytes in `in` to `data` and the answers the
  // door owes the client to `replies`.
  void decode(std::string_view in, std::string& data, std::string& replies);
  // The last window size the client told (0 x 0 before any).
  WindowSize window() const { return window_; }

 private:
  enum class State { data, iac, option, sub, sub_iac };
  void command(std::uint8_t byte);
  void option(std::uint8_t opt, std::string& replies);
  void sub_byte(std::uint8_t byte);
  void end_sub();

  State state_ = State::data;
  bool binary_input_ = false;
  std::uint8_t verb_ = 0;           // WILL, WONT, DO or DONT awaiting its option byte
  bool after_cr_ = false;           // the last data byte was CR
  std::bitset<256> answered_will_;  // options whose WILL we have answered
  std::bitset<256> answered_do_;    // options whose DO we have answered
  std::string sub_;                 // the subnegotiation being read (its first bytes)
  WindowSize window_;
};

// A telnet connection over another link (an FdLink on the socket).
class TelnetLink : public Link {
 public:
  // Sends the greeting at once.
  explicit TelnetLink(std::unique_ptr<Link> inner);
  bool receive(std::string& into, std::size_t limit) override;
  bool transmit(std::string_view bytes) override;
  void discard_input() override;
  bool carrier() override { return inner_->carrier(); }
  int wait_fd() const override { return inner_->wait_fd(); }
  void close() override { inner_->close(); }
  WindowSize window() const override { return decoder_.window(); }

 private:
  std::unique_ptr<Link> inner_;
  TelnetDecoder decoder_;
  std::string raw_;  // bytes read from the socket, before decoding
};

}  // namespace comm
