#include "platform/comm/port.h"

#include <charconv>
#include <cstdlib>

#include "platform/comm/charset_link.h"
#include "platform/comm/fd_link.h"
#include "platform/comm/hangup.h"
#include "platform/comm/telnet.h"
#include "platform/dos/time_limit.h"

namespace comm {

namespace {

// "fd:12" -> 12; nothing when `spec` does not start with `prefix` and digits.
std::optional<int> descriptor_after(std::string_view spec, std::string_view prefix) {
  if (spec.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view digits = spec.substr(prefix.size());
  int fd = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return -1;
  return fd;
}

// "80x24" -> 80 x 24; nothing unless both are 1 to 9999.
std::optional<WindowSize> window_from(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> int {
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    const bool whole = ec == std::errc() && end == digits.data() + digits.size();
    return whole && digits.size() <= 4 && n > 0 ? n : 0;
  };
  const WindowSize size{number(text.substr(0, x)), number(text.substr(x + 1))};
  if (size.cols == 0 || size.rows == 0) return std::nullopt;
  return size;
}

}  // namespace

std::optional<std::string> Port::environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::unique_ptr<Link> Port::open_link(const std::string& spec, int word_length, int parity,
                                      std::int32_t speed, int handshake, std::string* error) {
  LineSettings settings{word_length, parity, speed, handshake};
  const int stall_ms = dos::time_limit_setting(dos::kLineTimeoutSetting, kDefaultStallLimitMs);
  if (auto fd = descriptor_after(spec, "fd:")) {
    if (*fd < 0) {
      if (error) *error = "bad descriptor in " + spec;
      return nullptr;
    }
    return adopt_fd_link(*fd, settings, stall_ms, error);
  }
  if (auto fd = descriptor_after(spec, "telnet:")) {
    if (*fd < 0) {
      if (error) *error = "bad descriptor in " + spec;
      return nullptr;
    }
    auto inner = adopt_fd_link(*fd, settings, stall_ms, error);
    if (!inner) return nullptr;
    return std::make_unique<TelnetLink>(std::move(inner));
  }
  return open_tty_link(spec, settings, stall_ms, error);
}

bool Port::port_open(int port, int word_length, int parity, std::int32_t speed, int handshake) {
  port_close();
  error_.clear();
  if (port < 1 || port > 4) {
    error_ = "no port (local)";
    return false;
  }
  std::string name = "DOS_COM" + std::to_string(port);
  std::string spec = settings_ ? settings_(name).value_or("") : "";
  if (spec.empty()) spec = "/dev/ttyS" + std::to_string(port - 1);
  const std::string charset_name = name + "_CHARSET";
  const std::string charset_text = settings_ ? settings_(charset_name).value_or("") : "";
  const auto charset = charset_text.empty() ? Charset::cp437 : parse_charset(charset_text);
  if (!charset) {
    error_ = charset_name + ": " + charset_text + " is neither cp437 nor utf8";
    return false;
  }
  const std::string window_name = name + "_WINDOW";
  const std::string window_text = settings_ ? settings_(window_name).value_or("") : "";
  const auto window = window_text.empty() ? WindowSize{} : window_from(window_text);
  if (!window) {
    error_ = window_name + ": " + window_text + " is no size such as 80x24";
    return false;
  }
  watch_hangup();
  link_ = open_link(spec, word_length, parity, speed, handshake, &error_);
  if (!link_) {
    error_ = name + ": " + error_;
    return false;
  }
  window_link_ = link_.get();
  window_setting_ = *window;
  if (*charset == Charset::utf8) link_ = std::make_unique<Utf8Link>(std::move(link_));
  return true;
}

void Port::attach(std::unique_ptr<Link> link) {
  port_close();
  link_ = std::move(link);
  window_link_ = link_.get();
}

WindowSize Port::window() const {
  if (!link_) return {};
  const WindowSize told = window_link_->window();
  return told.cols > 0 || told.rows > 0 ? told : window_setting_;
}

void Port::port_close() {
  if (!link_) return;
  link_->close();
  link_.reset();
  window_link_ = nullptr;
  window_setting_ = {};
  buffer_.clear();
  read_pos_ = 0;
}

void Port::port_flush() {
  buffer_.clear();
  read_pos_ = 0;
  if (link_) link_->discard_input();
}

void Port::raise_carrier_lost() {
  if (!armed_) return;
  armed_ = false;
  if (handler_) handler_();
}

int Port::port_data_waiting() {
  if (!link_) return 0;
  if (!link_->carrier()) {
    raise_carrier_lost();
    return 0;
  }
  if (read_pos_ >= buffer_.size()) {
    buffer_.clear();
    read_pos_ = 0;
    if (!link_->receive(buffer_, kBufferSize)) {
      raise_carrier_lost();
      return 0;
    }
  }
  return read_pos_ < buffer_.size() ? 1 : 0;
}

bool Port::line_alive() {
  if (!link_) return true;
  if (!link_->carrier()) return false;
  if (read_pos_ > 0 && read_pos_ >= buffer_.size()) {
    buffer_.clear();
    read_pos_ = 0;
  }
  return link_->receive(buffer_, kBufferSize);
}

int Port::port_read_char() {
  if (!link_) return 0;
  if (read_pos_ >= buffer_.size()) {
    buffer_.clear();
    read_pos_ = 0;
    link_->receive(buffer_, kBufferSize);
  }
  if (read_pos_ >= buffer_.size()) return 0;
  return static_cast<unsigned char>(buffer_[read_pos_++]);
}

void Port::port_send(std::string_view text) {
  if (!link_ || text.empty()) return;
  // transmit looks at the carrier before it sends: a look here as well
  // would double the polls of every piece the door sends.
  if (!link_->transmit(text)) raise_carrier_lost();
}

}  // namespace comm
