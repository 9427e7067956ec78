#include "platform/comm/charset_link.h"

#include <algorithm>

#include "platform/console/cp437.h"
#include "platform/dos/ascii.h"

namespace comm {

std::optional<Charset> parse_charset(std::string_view text) {
  if (dos::same_ignoring_case(text, "cp437")) return Charset::cp437;
  if (dos::same_ignoring_case(text, "utf8") || dos::same_ignoring_case(text, "utf-8"))
    return Charset::utf8;
  return std::nullopt;
}

bool terminal_control(unsigned char code) {
  switch (code) {
    case 0:     // no character at all (the PC shows a blank)
    case '\a':  // bell
    case '\b':  // back-space (the rub-out)
    case '\n':
    case '\f':  // the screen clear
    case '\r':
    case 0x1b:  // the colour sequences
      return true;
    default:
      return false;
  }
}

std::string cp437_to_terminal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c == '\f') {
      out += "\x1b[H\x1b[2J";
    } else if (c >= 128 || c == 127 || (c < 32 && !terminal_control(c))) {
      out += console::cp437_to_utf8(c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

void Utf8ToCp437::decode(std::string_view in, std::string& out) {
  for (unsigned char b : in) {
    if (missing_ > 0) {
      if ((b & 0xC0) == 0x80) {
        code_ = (code_ << 6) | (b & 0x3F);
        if (--missing_ > 0) continue;
        // Overlong forms, surrogates and values past Unicode are no character.
        const bool overlong = (length_ == 2 && code_ < 0x80) || (length_ == 3 && code_ < 0x800) ||
                              (length_ == 4 && code_ < 0x10000);
        const bool bad = overlong || (code_ >= 0xD800 && code_ <= 0xDFFF) || code_ > 0x10FFFF;
        if (!bad) {
          if (auto code = console::unicode_to_cp437(code_)) out.push_back(static_cast<char>(*code));
        }
        continue;
      }
      missing_ = 0;  // a cut sequence is dropped; this byte starts afresh
    }
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if ((b & 0xE0) == 0xC0) {
      code_ = b & 0x1F, missing_ = 1, length_ = 2;
    } else if ((b & 0xF0) == 0xE0) {
      code_ = b & 0x0F, missing_ = 2, length_ = 3;
    } else if ((b & 0xF8) == 0xF0) {
      code_ = b & 0x07, missing_ = 3, length_ = 4;
    }
    // A stray continuation byte or 0xF8 and up: nothing.
  }
}

bool Utf8Link::receive(std::string& into, std::size_t limit) {
  std::string raw;
  const bool alive = inner_->receive(raw, 64 * 1024);
  std::string codes;
  decoder_.decode(raw, codes);
  const std::size_t room = limit > into.size() ? limit - into.size() : 0;
  into.append(codes, 0, std::min(room, codes.size()));
  return alive;
}

bool Utf8Link::transmit(std::string_view bytes) {
  return inner_->transmit(cp437_to_terminal(bytes));
}

void Utf8Link::discard_input() {
  // Through the decoder, so that a character cut by the flush is not taken
  // for two.
  std::string sink;
  receive(sink, 0);
}

}  // namespace comm
