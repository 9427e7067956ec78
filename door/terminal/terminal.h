#pragma once
// The caller's terminal and the sysop's console as the door sees them: the
// output layer, the input layer, time keeping and the carrier watch, over
// the port, the local screen model, the local keyboard and the clock.
//
// The door is single-threaded. "Asynchronous" events are checked at fixed
// points: the local keyboard (sysop traps) at the start of every public
// print operation and on every poll of wait_key; the carrier inside
// every port operation. A trap handler runs there and the interrupted work
// then goes on; out_text and line_end are saved around the handler and put
// back after it, so the piece that was about to print still prints whole
// (the local cursor and colour are shared, as on the PC). The carrier-loss
// handler and the time checks end the call by throwing CallEnd
// (call_end.h); so does any handler that ends the call.

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "door/start/call_record.h"
#include "door/terminal/call_end.h"
#include "door/terminal/colours.h"
#include "door/terminal/sysop_keys.h"
#include "door/terminal/waiter.h"
#include "platform/comm/port.h"
#include "platform/console/key_event.h"
#include "platform/console/screen.h"
#include "platform/dos/clock.h"

namespace door {

// Fixed control texts.
inline constexpr std::string_view kCrlf = "\r\n";
inline constexpr std::string_view kLineFeed = "\n";
inline constexpr std::string_view kFormFeed = "\x0c";
inline constexpr std::string_view kEraseBack = "\x08 \x08";
inline constexpr std::string_view kEraseBackLocal = "\x1d \x1d";

inline constexpr double kIdleLimit = 240;  // seconds without a key; the message says 5 minutes
inline constexpr int kPollMs = 100;        // how long an empty poll of wait_key sleeps

// The parts a Terminal works over; all outlive it.
struct TerminalParts {
  comm::Port& port;
  console::Screen& screen;
  console::Keyboard& keyboard;
  dos::Clock& clock;
  Waiter& waiter;
  CallRecord& call;
};

class Terminal {
 public:
  // Hooks the handlers this class owns: F6 (trap 6) toggles the local
  // display, Home (traps 21 to 24) switches the status window. Every trap
  // starts off; draw_status_line turns them on as the window asks.
  explicit Terminal(TerminalParts parts);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // ---- shared state, read and written directly by every part of the door
  std::string out_text;   // what the next print shows
  int line_end = 0;       // non-zero: the next show_text ends the line and clears this
  std::string key;        // the last key wait_key delivered (1 character, or 0 + scan code)
  double idle_deadline = 0;
  ColourStrings colour_strings;
  std::string status_mode = "Y";        // "Y" caller window, "N" sysop window
  std::string status_mode_other = "N";

  // ---- output
  // Sends out_text to the caller and, when local_display is 1, writes it
  // locally (form feed alone clears local rows 1 to 24); then ends the line
  // if line_end is set.
  void show_text();
  // CR LF to the caller; a line feed locally when local_display is 1.
  void new_line();
  void show_line();  // new_line, then show_text
  // Sets the local colour (always), sends the colour's sequence (if any),
  // then show_text.
  void print(Colour colour);
  void print_blue() { print(Colour::blue); }
  void print_green() { print(Colour::green); }
  void print_cyan() { print(Colour::cyan); }
  void print_red() { print(Colour::red); }
  void print_magenta() { print(Colour::magenta); }
  void print_yellow() { print(Colour::yellow); }
  void print_white() { print(Colour::white); }
  void print_blink() { print(Colour::blink); }
  void print_alert() { print(Colour::alert); }
  void set_colours_on();
  void set_colours_off();
  // The "local screen writing is off" page; nothing when local_display is 1.
  void local_status_screen();

  // ---- input
  // Waits for a key from the caller or the local keyboard (see the .cc for
  // the steps); Escape is ignored and restarts the wait; a-z come back as
  // capitals. Runs check_time on every empty poll, and once a key has
  // arrived when the time limit has passed (a caller who floods the line
  // never leaves a poll empty); a key that arrives after the limit is not
  // delivered. A local keyboard that has failed (its terminal gone) ends the
  // call as a carrier loss does, once the keys it delivered are taken.
  void wait_key();
  void press_return();               // new_line, the prompt, wait_key
  void press_return_no_new_line();   // the prompt, wait_key
  void show_press_return_pieces();   // the prompt's five pieces only (the chat's end)
  void more_prompt();                // new_line, the page prompt, wait_key
  void more_prompt_no_new_line();
  // Rubs out the 27 characters of the page prompt on both screens.
  void erase_field();
  // Each character of `text` kept when it is in `allowed`, else replaced.
  static std::string filter_chars(std::string_view text, std::string_view allowed,
                                  std::string_view replacement);

  // ---- time and carrier
  // Ends the call (sending entry) when the clock is past time_end, else
  // when it is past idle_deadline; equality ends nothing.
  void check_time();
  // floor((time_end - clock) / 60).
  int minutes_left();
  // Hooks the carrier-loss handler to the port and arms the event (remote
  // calls only).
  void arm_carrier_watch();
  // The carrier-loss handler: disarms the event and ends the call (local
  // entry) with " User drop carrier / Returning to " + bbs_name.
  [[noreturn]] void carrier_lost();

  // ---- sysop console
  SysopKeys& keys() { return keys_; }
  // Row 25: the caller window or the sysop window, and the traps that go
  // with each.
  void draw_status_line();
  // The Home handler: swap status_mode and redraw the status line.
  void switch_status_window();
  // The F6 handler: swap local_display, then local_status_screen.
  void toggle_local_display();
  // Reads the local keyboard now: runs the handlers of trapped keys and
  // queues the other keys for wait_key. Called at the check points; handlers
  // that read the keyboard themselves (the chat) use local_key().
  void service_keyboard();
  // The next untrapped local key, or nothing.
  std::optional<console::KeyEvent> local_key();
  // Called with the screen whenever it may have changed, e.g. to mirror it
  // onto the sysop's terminal.
  void set_display(std::function<void(const console::Screen&)> display) {
    display_ = std::move(display);
  }
  void present();

  comm::Port& port() { return parts_.port; }
  console::Screen& screen() { return parts_.screen; }
  dos::Clock& clock() { return parts_.clock; }
  CallRecord& call() { return parts_.call; }
  bool local_on() const { return parts_.call.local_display == 1; }

  // Local keys typed ahead are kept up to this many.
  static constexpr std::size_t kMaxLocalKeys = 64;

 private:
  void show_text_piece();
  void new_line_piece();
  void print_piece(Colour colour, std::string_view text);
  void local_write(std::string_view text);
  // One empty-poll step of wait_key: a key into `key`, or nothing.
  bool poll_once();

  TerminalParts parts_;
  SysopKeys keys_;
  std::deque<console::KeyEvent> local_keys_;
  std::function<void(const console::Screen&)> display_;
};

}  // namespace door
