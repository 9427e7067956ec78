#include "door/terminal/key_input.h"

#include "platform/dos/ascii.h"

namespace door {

bool KeyInput::poll_once(Key& key) {
  comm::Port& port = parts_.port;
  if (port.port_data_waiting()) {
    key.text = std::string(1, static_cast<char>(port.port_read_char()));
    // A byte of an escape sequence counts as the Escape it belongs to.
    if (escapes_.drops(key.text[0], parts_.clock.seconds())) key.text[0] = '\x1b';
    return true;
  }
  if (auto k = parts_.console.local_key()) {
    key.text = k->text();
    return true;
  }
  // Taking a key from the local keyboard failed: the call ends as on a
  // carrier loss (the error trap's rule for key input).
  if (parts_.console.keys_gone()) ends_.carrier_lost();
  return false;
}

char KeyInput::read_caller_byte() {
  const char byte = static_cast<char>(parts_.port.port_read_char());
  escapes_.drops(byte, parts_.clock.seconds());
  return byte;
}

void KeyInput::sleep_a_moment() {
  parts_.waiter.wait(parts_.port.wait_fd(), parts_.keyboard.wait_fd(), kPollMs);
}

void KeyInput::idle_moment() {
  parts_.printer.present();
  if (parts_.console.keys_gone()) ends_.carrier_lost();
  sleep_a_moment();
}

// 1. A new idle deadline. 2. Empty key; a new entry drops what the caller
// typed ahead. 3. Poll the caller, then the local keyboard. 4. Nothing: check
// the time and wait a moment. 5. Escape starts again, dropping nothing: the
// caller's keys after it came during the wait. 6. Capitals.
// A caller whose bytes never stop (a flood, or a stream of escapes) would
// never leave a poll empty, so the time limit alone is also checked when a
// key arrived; the idle limit is not, since a key is activity.
Key KeyInput::take_key(bool drop_first) {
  for (bool first = true;; first = false) {
    parts_.call_clock.restart_idle();
    Key key;
    if (first && drop_first) drop_typed_ahead();
    while (!poll_once(key)) {
      ends_.check_time();
      parts_.printer.present();
      sleep_a_moment();
    }
    if (parts_.call_clock.past_time_end()) ends_.check_time();
    if (key == "\x1b") continue;
    if (key.ch() != '\0') key.text[0] = dos::ascii_upper(key.ch());
    return key;
  }
}

// The rest of a sequence already on the line goes through the filter before
// the flush drops it, so that the filter knows where it ended (a sequence's
// bytes at most: a caller who floods the line with escapes still reaches the
// flush and the time check).
void KeyInput::drop_typed_ahead() {
  comm::Port& port = parts_.port;
  for (int n = 0; n < EscapeFilter::kMostBytes && escapes_.in_sequence(parts_.clock.seconds()) &&
                  port.port_data_waiting();
       ++n)
    escapes_.drops(static_cast<char>(port.port_read_char()), parts_.clock.seconds());
  port.port_flush();
}

}  // namespace door
