#include "platform/comm/telnet.h"

namespace comm {

using namespace telnet;

std::string telnet_greeting() {
  const std::uint8_t g[] = {kIac, kWill, kEcho,   kIac, kWill, kSuppressGoAhead,
                            kIac, kWill, kBinary, kIac, kDo,   kBinary};
  return std::string(reinterpret_cast<const char*>(g), sizeof g);
}

std::string telnet_escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out.push_back(c);
    if (static_cast<std::uint8_t>(c) == kIac) out.push_back(c);
  }
  return out;
}

void TelnetDecoder::option(std::uint8_t opt, std::string& replies) {
  auto reply = [&](std::uint8_t verb) {
    replies.push_back(static_cast<char>(kIac));
    replies.push_back(static_cast<char>(verb));
    replies.push_back(static_cast<char>(opt));
  };
  bool ours = opt == kEcho || opt == kSuppressGoAhead || opt == kBinary;  // what we WILL
  // What we let them do: NAWS too, which tells the caller's window size.
  bool theirs = opt == kBinary || opt == kSuppressGoAhead || opt == kWindowSize;
  if (verb_ == kWill && !answered_will_[opt]) {
    answered_will_[opt] = true;
    // WILL BINARY answers our DO; anything else we have not asked for.
    if (opt != kBinary) reply(theirs ? kDo : kDont);
  } else if (verb_ == kDo && !answered_do_[opt]) {
    answered_do_[opt] = true;
    if (!ours) reply(kWont);
  }
  // WONT and DONT need no answer: we never insist.
}

void TelnetDecoder::decode(std::string_view in, std::string& data, std::string& replies) {
  for (unsigned char b : in) {
    switch (state_) {
      case State::data:
        if (b == kIac) {
          state_ = State::iac;
        } else if (after_cr_ && (b == 0 || b == '\n')) {
          after_cr_ = false;
        } else {
          data.push_back(static_cast<char>(b));
          after_cr_ = b == '\r' && !binary_input_;
        }
        break;
      case State::iac:
        command(b);
        if (b == kIac) {
          data.push_back(static_cast<char>(kIac));
          after_cr_ = false;
        }
        break;
      case State::option:
        option(b, replies);
        state_ = State::data;
        break;
      case State::sub:
        if (b == kIac) {
          state_ = State::sub_iac;
        } else {
          sub_byte(b);
        }
        break;
      case State::sub_iac:
        if (b == kSe) {
          end_sub();
          state_ = State::data;
        } else if (b == kIac) {
          sub_byte(b);
          state_ = State::sub;  // an escaped 255 inside the subnegotiation
        } else {
          command(b);  // a client that forgot SE: take it as a new command
        }
        break;
    }
  }
}

void TelnetDecoder::command(std::uint8_t byte) {
  if (byte >= kWill && byte <= kDont) {
    verb_ = byte;
    state_ = State::option;
  } else if (byte == kSb) {
    sub_.clear();
    state_ = State::sub;
  } else {
    state_ = State::data;  // IAC IAC (handled by the caller), NOP, GA, AYT and the rest
  }
}

void TelnetDecoder::sub_byte(std::uint8_t byte) {
  // Only NAWS is read, and it is five bytes; the rest of a longer one is
  // not kept.
  if (sub_.size() < 8) sub_.push_back(static_cast<char>(byte));
}

void TelnetDecoder::end_sub() {
  if (sub_.size() != 5 || static_cast<std::uint8_t>(sub_[0]) != kWindowSize) return;
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(sub_[i]); };
  window_ = {at(1) << 8 | at(2), at(3) << 8 | at(4)};
}

TelnetLink::TelnetLink(std::unique_ptr<Link> inner) : inner_(std::move(inner)) {
  inner_->transmit(telnet_greeting());
}

bool TelnetLink::receive(std::string& into, std::size_t limit) {
  raw_.clear();
  // Read no more raw bytes than could become data, plus room for commands.
  bool alive = inner_->receive(raw_, 64 * 1024);
  std::string data;
  std::string replies;
  decoder_.decode(raw_, data, replies);
  raw_.clear();
  if (!replies.empty() && alive) alive = inner_->transmit(replies);
  std::size_t room = limit > into.size() ? limit - into.size() : 0;
  into.append(data, 0, std::min(room, data.size()));
  return alive;
}

bool TelnetLink::transmit(std::string_view bytes) { return inner_->transmit(telnet_escape(bytes)); }

void TelnetLink::discard_input() {
  // Read and decode, so that a command split by the flush stays whole.
  std::string sink;
  receive(sink, 0);
}

}  // namespace comm
