#pragma once
// The input layer: the key waits over the caller's line and the local keys
// the sysop console queues, with the caller's escape sequences filtered out
// however the line splits them (EscapeFilter). The waits restart the idle
// limit and run the time checks; what ends the call is the Terminal's
// (KeyInput::Ends).

#include <functional>
#include <string>
#include <string_view>

#include "door/terminal/call_clock.h"
#include "door/terminal/escape_filter.h"
#include "door/terminal/line_printer.h"
#include "door/terminal/sysop_console.h"
#include "door/terminal/waiter.h"
#include "platform/comm/port.h"
#include "platform/console/key_event.h"
#include "platform/dos/clock.h"

namespace door {

inline constexpr int kPollMs = 100;  // how long an empty poll of wait_key sleeps

// A key as wait_key delivers it: one character (a to z come back as
// capitals), or character 0 followed by the scan code of an extended local
// key. Compared with its text: key == "Y", key == "\r".
struct Key {
  std::string text;
  bool operator==(std::string_view other) const { return text == other; }
  // The character of a one-character key; 0 for an extended key.
  char ch() const { return text.size() == 1 ? text[0] : '\0'; }
};

// What the input layer works over; all outlive it.
struct KeyInputParts {
  comm::Port& port;
  console::Keyboard& keyboard;
  dos::Clock& clock;
  Waiter& waiter;
  CallClock& call_clock;
  SysopConsole& console;
  LinePrinter& printer;  // the screen mirrored before every sleep
};

class KeyInput {
 public:
  // How the waits end the call: the time checks (on every empty poll, and
  // once a key has arrived past time_end) and the carrier-loss end (a local
  // keyboard gone with no key left).
  struct Ends {
    std::function<void()> check_time;
    std::function<void()> carrier_lost;
  };
  KeyInput(KeyInputParts parts, Ends ends) : parts_(parts), ends_(std::move(ends)) {}

  // See Terminal::wait_key, next_key, read_caller_byte and idle_moment.
  Key wait_key() { return take_key(true); }
  Key next_key() { return take_key(false); }
  char read_caller_byte();
  void idle_moment();

 private:
  // One empty-poll step of wait_key: a key into `key`, or nothing.
  bool poll_once(Key& key);
  // wait_key and next_key: the flush at the start or not.
  Key take_key(bool drop_first);
  // The flush of wait_key, after the rest of an escape sequence on the line
  // has gone through the filter.
  void drop_typed_ahead();
  void sleep_a_moment();

  KeyInputParts parts_;
  Ends ends_;
  EscapeFilter escapes_;  // the caller's escape sequences, however split
};

}  // namespace door
