#pragma once
// The caller's character set, as a port setting (DOS_COM<n>_CHARSET).
//
// cp437 (the default) passes the door's bytes as they are, for BBS terminal
// programs. utf8 puts a Utf8Link over the line: on the way out every code
// the PC shows as a picture (1 to 31 but the terminal's controls, 127, and
// 128 up) becomes its Unicode character in UTF-8 (the local console's
// table), so the prompts' 16 arrives as a triangle; a form feed becomes a
// screen clear with the cursor at home; the controls (NUL, bell,
// back-space, line feed, CR, escape) and the printable ASCII pass as they
// are. On the way in UTF-8 from the caller becomes
// CP437, a character with no CP437 form (and a malformed sequence) becoming
// nothing. The door itself writes and reads CP437 either way.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/comm/link.h"

namespace comm {

enum class Charset { cp437, utf8 };

// "cp437" or "utf8" (also "utf-8"), in any case; nothing for anything else.
std::optional<Charset> parse_charset(std::string_view text);

// Whether a code below 32 is one of the controls the door sends to the
// caller as a control (the rest below 32 are pictures).
bool terminal_control(unsigned char code);
// The door's CP437 bytes as a UTF-8 terminal shows them.
std::string cp437_to_terminal(std::string_view bytes);

// UTF-8 from a caller to CP437; its state survives input split anywhere.
class Utf8ToCp437 {
 public:
  // Appends to `out` the CP437 codes of the whole characters in `in`.
  void decode(std::string_view in, std::string& out);

 private:
  char32_t code_ = 0;
  int missing_ = 0;  // continuation bytes still expected
  int length_ = 0;   // the whole sequence's length in bytes
};

// A line whose caller speaks UTF-8, over another link.
class Utf8Link : public Link {
 public:
  explicit Utf8Link(std::unique_ptr<Link> inner) : inner_(std::move(inner)) {}
  bool receive(std::string& into, std::size_t limit) override;
  bool transmit(std::string_view bytes) override;
  void discard_input() override;
  bool carrier() override { return inner_->carrier(); }
  int wait_fd() const override { return inner_->wait_fd(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<Link> inner_;
  Utf8ToCp437 decoder_;
};

}  // namespace comm
