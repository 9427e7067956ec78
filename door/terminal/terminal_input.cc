// The input layer and time keeping of the Terminal.

#include "door/terminal/terminal.h"
#include "platform/dos/ascii.h"

namespace door {

namespace {

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

}  // namespace

bool Terminal::poll_once(Key& key) {
  if (parts_.port.port_data_waiting()) {
    key.text = std::string(1, static_cast<char>(parts_.port.port_read_char()));
    // A byte of an escape sequence counts as the Escape it belongs to.
    if (escapes_.drops(key.text[0], parts_.clock.seconds())) key.text = "\x1b";
    return true;
  }
  if (auto k = local_key()) {
    key.text = k->text();
    return true;
  }
  // Taking a key from the local keyboard failed: the call ends as on a
  // carrier loss (the error trap's rule for key input).
  if (console_.keys_gone()) carrier_lost();
  return false;
}

char Terminal::read_caller_byte() {
  const char byte = static_cast<char>(parts_.port.port_read_char());
  escapes_.drops(byte, parts_.clock.seconds());
  return byte;
}

// 1. A new idle deadline. 2. Empty key; a new entry drops what the caller
// typed ahead. 3. Poll the caller, then the local keyboard. 4. Nothing: check
// the time and wait a moment. 5. Escape starts again, dropping nothing: the
// caller's keys after it came during the wait. 6. Capitals.
// A caller whose bytes never stop (a flood, or a stream of escapes) would
// never leave a poll empty, so the time limit alone is also checked when a
// key arrived; the idle limit is not, since a key is activity.
Key Terminal::wait_key() { return take_key(true); }

Key Terminal::next_key() { return take_key(false); }

Key Terminal::take_key(bool drop_first) {
  for (bool first = true;; first = false) {
    clock_.restart_idle();
    Key key;
    if (first && drop_first) drop_typed_ahead();
    while (!poll_once(key)) {
      check_time();
      present();
      parts_.waiter.wait(parts_.port.wait_fd(), parts_.keyboard.wait_fd(), kPollMs);
    }
    if (clock_.past_time_end()) check_time();
    if (key == "\x1b") continue;
    if (key.ch() != '\0') key.text[0] = dos::ascii_upper(key.ch());
    return key;
  }
}

// The rest of a sequence already on the line goes through the filter before
// the flush drops it, so that the filter knows where it ended (a sequence's
// bytes at most: a caller who floods the line with escapes still reaches the
// flush and the time check).
void Terminal::drop_typed_ahead() {
  for (int n = 0; n < EscapeFilter::kMostBytes && escapes_.in_sequence(parts_.clock.seconds()) &&
                  parts_.port.port_data_waiting();
       ++n)
    escapes_.drops(static_cast<char>(parts_.port.port_read_char()), parts_.clock.seconds());
  parts_.port.port_flush();
}

void Terminal::show_press_return_pieces() {
  print_pieces({
      {Colour::yellow, repeat(' ', 11) + repeat('\xb0', 4) + repeat('\xb1', 4) + repeat('\xb2', 4) +
                           repeat('\xdb', 4) + "  "},
      {Colour::cyan, "PRESS "},
      {Colour::red, "C/R "},
      {Colour::cyan, "TO CONTINUE"},
      {Colour::yellow,
       "  " + repeat('\xdb', 4) + repeat('\xb2', 4) + repeat('\xb1', 4) + repeat('\xb0', 4)},
  });
}

Key Terminal::press_return() {
  new_line();
  return press_return_no_new_line();
}

Key Terminal::press_return_no_new_line() {
  show_press_return_pieces();
  return wait_key();
}

Key Terminal::more_prompt() {
  new_line();
  return more_prompt_no_new_line();
}

Key Terminal::more_prompt_no_new_line() {
  print_pieces({
      {Colour::yellow, "  MORE ("},
      {Colour::green, "Y"},
      {Colour::yellow, "/"},
      {Colour::red, "N"},
      {Colour::yellow, ")   ENTER=Y " + repeat('\xcd', 3) + ">"},
  });
  return wait_key();
}

void Terminal::erase_field() { erase_back(27); }

std::string Terminal::filter_chars(std::string_view text, std::string_view allowed,
                                   std::string_view replacement) {
  std::string out;
  for (char c : text) {
    if (allowed.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      out += replacement;
    }
  }
  return out;
}

// ---- time and carrier

void Terminal::check_time() {
  const std::optional<ExitReason> reason = clock_.limit_passed();
  if (!reason) return;
  printer_.new_line();
  printer_.new_line();
  present();
  end_call(*reason, parts_.call);
}

void Terminal::arm_carrier_watch() {
  parts_.port.set_carrier_handler([this] { carrier_lost(); });
  parts_.port.arm_carrier_lost();
}

void Terminal::carrier_lost() {
  parts_.port.disarm_carrier_lost();
  end_call(ExitReason::carrier_lost, parts_.call);
}

}  // namespace door
