#pragma once
// A line in memory for tests: scripted input, a record of every byte sent,
// and a carrier that can drop now or at an exact byte of the output.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/comm/link.h"

namespace comm {

class MemoryLink : public Link {
 public:
  // Bytes the caller "types"; they are received at the next receive().
  void add_input(std::string_view bytes) { input_ += bytes; }
  // Drops the carrier now.
  void drop_carrier() { carrier_ = false; }
  // Drops the carrier once `n` more bytes have been sent: byte n is the
  // last one recorded.
  void drop_after_sent(std::size_t n) { drop_at_ = sent_.size() + n; }
  // The window size the caller's terminal tells (as telnet NAWS would).
  void set_window(WindowSize size) { window_ = size; }

  const std::string& sent() const { return sent_; }
  void clear_sent() { sent_.clear(); }
  std::size_t input_left() const { return input_.size(); }
  bool closed() const { return closed_; }
  int discards() const { return discards_; }

  bool receive(std::string& into, std::size_t limit) override;
  bool transmit(std::string_view bytes) override;
  void discard_input() override;
  bool carrier() override { return carrier_; }
  int wait_fd() const override { return -1; }
  void close() override { closed_ = true; }
  WindowSize window() const override { return window_; }

 private:
  std::string input_;
  std::string sent_;
  bool carrier_ = true;
  std::optional<std::size_t> drop_at_;
  bool closed_ = false;
  int discards_ = 0;
  WindowSize window_;
};

// A link that forwards to another one it does not own, so that a test can
// keep looking at a MemoryLink after the port that used it has closed.
class BorrowedLink : public Link {
 public:
  explicit BorrowedLink(Link& target) : target_(target) {}
  bool receive(std::string& into, std::size_t limit) override {
    return target_.receive(into, limit);
  }
  bool transmit(std::string_view bytes) override { return target_.transmit(bytes); }
  void discard_input() override { target_.discard_input(); }
  bool carrier() override { return target_.carrier(); }
  int wait_fd() const override { return target_.wait_fd(); }
  void close() override { target_.close(); }
  WindowSize window() const override { return target_.window(); }

 private:
  Link& target_;
};

}  // namespace comm
