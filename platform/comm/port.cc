/*
 * Gives the door byte-wise reads and a one-time carrier event on top of a Link. port_open reads
 * the settings, opens the line and wraps it for telnet or UTF-8 as asked; attach takes a ready
 * link instead. Reads are served from buffer_ at read_pos_, and port_data_waiting and
 * port_read_char ask the link for more once that is used up. port_data_waiting and port_send pass
 * a lost carrier to raise_carrier_lost, which runs the handler if the event is armed.
 */
#include "platform/comm/port.h"

#include "platform/comm/charset_link.h"
#include "platform/comm/com_settings.h"
#include "platform/comm/fd_link.h"
#include "platform/comm/hangup.h"
#include "platform/comm/telnet.h"
#include "platform/dos/time_limit.h"

namespace comm {

std::optional<std::string> Port::environment(const std::string& name) {
  return comm::environment(name);
}

dos::Result<std::unique_ptr<Link>> Port::open_link(const std::string& spec, int word_length,
                                                   int parity, std::int32_t speed, int handshake) {
  LineSettings settings{word_length, parity, speed, handshake};
  const int stall_ms = dos::time_limit_setting(dos::kLineTimeoutSetting, kDefaultStallLimitMs);
  const dos::Result<LineSpec> line = parse_line_spec(spec);
  if (!line) return dos::Failure{line.reason()};
  dos::Result<std::unique_ptr<FdLink>> link = line->kind == LineSpec::Kind::device
                                                  ? open_tty_link(line->device, settings, stall_ms)
                                                  : adopt_fd_link(line->fd, settings, stall_ms);
  if (!link) return dos::Failure{link.reason()};
  if (line->kind == LineSpec::Kind::telnet)
    return std::unique_ptr<Link>(std::make_unique<TelnetLink>(std::move(*link)));
  return std::unique_ptr<Link>(std::move(*link));
}

bool Port::port_open(int port, int word_length, int parity, std::int32_t speed, int handshake) {
  port_close();
  error_.clear();
  if (port < 1 || port > 4) {
    error_ = "no port (local)";
    return false;
  }
  const ComSettings com = read_com_settings(port, settings_);
  if (!com.error.empty()) {
    error_ = com.error;
    return false;
  }
  // Needed before the line is opened: the link notes the SIGHUP count at that moment, and the
  // signal must already be counted instead of ending the process.
  watch_hangup();
  dos::Result<std::unique_ptr<Link>> link =
      open_link(com.spec, word_length, parity, speed, handshake);
  if (!link) {
    error_ = com.name + ": " + link.reason();
    return false;
  }
  link_ = std::move(*link);
  // Taken before the UTF-8 wrapping, so that window() asks the inner link. Moving the unique_ptr
  // does not move the object it points to.
  window_link_ = link_.get();
  window_setting_ = com.window;
  if (com.charset == Charset::utf8) link_ = std::make_unique<Utf8Link>(std::move(link_));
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
  // Disarmed before the call because the handler may throw or use the port again; either way the
  // event fires once per arming.
  armed_ = false;
  if (handler_) handler_();
}

int Port::port_data_waiting() {
  if (!link_) return 0;
  // A lost carrier comes before unread bytes: the answer is 0 even when the buffer still holds
  // some.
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

// Without a link there is no line to lose, so the answer is true. A loss is only returned here;
// the event is not fired.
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
  // The cast keeps bytes above 127 positive: 0xFF gives 255. A received NUL gives 0 just as an
  // empty line does, so port_data_waiting must tell them apart.
  return static_cast<unsigned char>(buffer_[read_pos_++]);
}

void Port::port_send(std::string_view text) {
  if (!link_ || text.empty()) return;
  // transmit looks at the carrier before it sends: a look here as well
  // would double the polls of every piece the door sends.
  if (!link_->transmit(text)) raise_carrier_lost();
}

}  // namespace comm
