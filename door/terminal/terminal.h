#pragma once
// The caller's terminal and the sysop's console as the door sees them: the
// output layer, the input layer, time keeping and the carrier watch, over
// the port, the local screen model, the local keyboard and the clock.
//
// Printing takes its text: print(Colour::red, text, LineEnd::yes),
// show_text(text), show_line(text); Key key = wait_key() gives the key.
//
// The Terminal is the local screen's one owner: every write to it goes
// through its parts, and the local_display rule (the caller's text is
// written locally only while local_display is on) lives in the LinePrinter
// (line_printer.h). The few local writes that ignore it say so
// (show_minutes, show_local_line, the status line, the status screen).
//
// The door is single-threaded. "Asynchronous" events are checked at fixed
// points: the local keyboard (sysop traps) at the start of every public
// print operation and on every poll of wait_key; the carrier inside
// every port operation. A trap handler runs there and the interrupted work
// then goes on; the piece being printed is copied before the check point,
// so it still prints whole even when the handler prints, and in its own
// colour (the printer's pen is put back after the handler; the local
// cursor is shared, as on the PC). The carrier-loss handler and the time
// checks end the call by throwing CallEnd (door/call/call_end.h); so does
// any handler that ends the call.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "door/call/call_end.h"
#include "door/call/call_record.h"
#include "door/call/toggle.h"
#include "door/terminal/call_clock.h"
#include "door/terminal/colours.h"
#include "door/terminal/escape_filter.h"
#include "door/terminal/line_printer.h"
#include "door/terminal/piece.h"
#include "door/terminal/sysop_keys.h"
#include "door/terminal/waiter.h"
#include "platform/comm/port.h"
#include "platform/console/key_event.h"
#include "platform/console/screen.h"
#include "platform/dos/clock.h"

namespace door {

inline constexpr int kPollMs = 100;        // how long an empty poll of wait_key sleeps

// A key as wait_key delivers it: one character (a to z come back as
// capitals), or character 0 followed by the scan code of an extended local
// key. Compared with its text: key == "Y", key == "\r".
struct Key {
  std::string text;
  bool operator==(std::string_view other) const { return text == other; }
  // The character of a one-character key; 0 for an extended key.
  char ch() const { return text.size() == 1 ? text[0] : '\0'; }
};

// What row 25 shows: the caller's name and personal-archive count with
// the help hint, or the sysop's keys.
enum class StatusMode { caller_window, sysop_window };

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

  // ---- output
  // Sends `text` to the caller and, when local_display is on, writes it
  // locally (form feed alone clears local rows 1 to 24); then ends the line
  // when `end` says so. An empty text with a line end sends only CR LF.
  void show_text(std::string_view text, LineEnd end = LineEnd::no);
  // CR LF to the caller; a line feed locally when local_display is on.
  void new_line();
  // new_line, then show_text.
  void show_line(std::string_view text, LineEnd end = LineEnd::no);
  // A colour printer: sets the local colour (always), sends the colour's
  // sequence (if any), then show_text. Colour::keep is show_text alone; an
  // empty text through a printer changes only the colour.
  void print(Colour colour, std::string_view text, LineEnd end = LineEnd::no);
  // Each piece through print, in order.
  void print_pieces(const Pieces& pieces);
  // The minutes the prompt shows: " 5" to the caller, the local number
  // format (" 5 ") locally whatever local_display is, at row 17 column 28
  // over the status screen's count while the local display is off.
  void show_minutes(int minutes) { printer_.show_minutes(minutes); }
  // `text` and a line end on the local screen only, whatever local_display
  // is (the call's end, a start-up that cannot go on).
  void show_local_line(std::string_view text) { printer_.show_local_line(text); }
  // Clears the whole local screen, row 25 too (the start of the call).
  void clear_local_screen() { printer_.clear_local_screen(); }
  // The chat's echo: `to_caller` sent to the caller and `local` written on
  // the local screen, whatever local_display is.
  void echo_both(std::string_view to_caller, std::string_view local) {
    printer_.echo_both(to_caller, local);
  }
  // The page the sysop sees while the command shell runs: the whole local
  // screen cleared, an empty line, then "Type  [EXIT]  to return to
  // ARKSCOPE" in black on white (EXIT in light red) and a line end; the
  // colour is left at 15 on 0.
  void show_shell_screen() { printer_.show_shell_screen(); }
  void set_colours_on() { printer_.set_colours_on(); }
  void set_colours_off() { printer_.set_colours_off(); }
  // The caller's terminal handed back in its own colours: kResetAttributes
  // once, when a colour sequence has gone out in this call (nothing for a
  // call without colour). The call's end sends it last.
  void restore_caller_colours() { printer_.restore_caller_colours(); }
  // The "local screen writing is off" page; nothing when local_display is on.
  void local_status_screen();

  // ---- input
  // Waits for a key from the caller or the local keyboard (see the .cc for
  // the steps); Escape is ignored and restarts the wait, and so is the rest
  // of an escape sequence from the caller's line, however the line splits
  // it (EscapeFilter); a-z come back as
  // capitals. Runs check_time on every empty poll, and once a key has
  // arrived when the time limit has passed (a caller who floods the line
  // never leaves a poll empty); a key that arrives after the limit is not
  // delivered. A local keyboard that has failed (its terminal gone) ends the
  // call as a carrier loss does, once the keys it delivered are taken.
  // It begins an entry (a prompt's one key, or the first key of a number, a
  // name or a password): what the caller typed before it began, while the
  // door was busy, is dropped; what arrives from then on is kept.
  Key wait_key();
  // The next key of the entry under way, as wait_key but dropping nothing:
  // the keys that came during the entry's earlier waits (the rest of a line
  // the caller's terminal sent in one go) arrive here in order.
  Key next_key();
  // The caller's next byte as it came (the chat's, where every byte is a
  // character); call it when the port has data waiting. The escape filter
  // still follows it, so that the rest of a sequence the caller sends as
  // the chat ends is no key of the wait after it.
  char read_caller_byte();
  Key press_return();               // new_line, the prompt, wait_key
  Key press_return_no_new_line();   // the prompt, wait_key
  void show_press_return_pieces();  // the prompt's five pieces only (the chat's end)
  Key more_prompt();                // new_line, the page prompt, wait_key
  Key more_prompt_no_new_line();
  // Rubs out the 27 characters of the page prompt on both screens.
  void erase_field();
  // Rubs out `count` characters before the cursor: erase_back to the
  // caller, erase_back_local on the local screen when local_display is on.
  void erase_back(int count = 1) { printer_.erase_back(count); }
  // Each character of `text` kept when it is in `allowed`, else replaced.
  static std::string filter_chars(std::string_view text, std::string_view allowed,
                                  std::string_view replacement);

  // ---- time and carrier
  // The call's clock: time_end, the idle limit (every key wait restarts it).
  CallClock& call_clock() { return clock_; }
  // Ends the call after two line ends when the call's clock says a limit has
  // passed (CallClock::limit_passed).
  void check_time();
  // While on, every print, show_line and new_line first checks the time
  // limit: once the clock is past time_end and kLinesPastTimeEnd line ends
  // have gone out since it passed, the call ends (ExitReason::time_expired,
  // after two line ends), as the next key wait would have ended it. So a
  // caller who reads slowly (output that takes the line's time and never
  // reaches a key wait) is held at most a page past the limit, and the screen
  // in progress at the limit (the front and its prompt) still goes out whole.
  // Off until start-up has read time_end; it turns itself off when it ends
  // the call, so the end's own texts go out.
  void check_time_on_output(bool on) { clock_.check_on_output(on); }
  int minutes_left() const { return clock_.minutes_left(); }
  // Hooks the carrier-loss handler to the port and arms the event (remote
  // calls only).
  void arm_carrier_watch();
  // The carrier-loss handler: disarms the event and ends the call
  // (ExitReason::carrier_lost, the local entry).
  [[noreturn]] void carrier_lost();

  // ---- sysop console
  SysopKeys& keys() { return keys_; }
  // What the status line shows; Home swaps it.
  StatusMode status_mode() const { return status_mode_.value; }
  // Row 25: the caller window or the sysop window, and the traps that go
  // with each.
  void draw_status_line();
  // The Home handler: swap status_mode and redraw the status line.
  void switch_status_window();
  // The F6 handler: swap local_display, then local_status_screen. Trap 6
  // stays on, so a second F6 turns the display back at once.
  void toggle_local_display();
  // Reads the local keyboard now: runs the handlers of trapped keys and
  // queues the other keys for wait_key. Called at the check points; handlers
  // that read the keyboard themselves (the chat) use local_key(). While a
  // handler runs, trapped keys do not nest: they are queued as ordinary keys
  // for the handler's own key loop (F7 in a chat is a key of the chat).
  void service_keyboard();
  // The next untrapped local key, or nothing.
  std::optional<console::KeyEvent> local_key();
  // Called with the screen whenever it may have changed, e.g. to mirror it
  // onto the sysop's terminal.
  void set_display(std::function<void(const console::Screen&)> display) {
    printer_.set_display(std::move(display));
  }
  void present() { printer_.present(); }
  // Waits a moment for input from either side (the chat's own key loop), the
  // way an empty poll of wait_key does, minus the time checks: mirrors the
  // screen first; a local keyboard that has gone with nothing left to take
  // ends the call as a carrier loss does, since no Escape can come from it.
  void idle_moment();

  // The sysop's real terminal behind the local screen, when there is one
  // (arkscope_main wires the local console in): the terminal device, how it
  // is handed to another program with its own settings back (cooked mode,
  // main screen, cursor shown; the local screen shown on it once), and how
  // it is taken back (raw mode; the next drawing paints everything).
  struct ConsoleHandOff {
    std::string path;
    std::function<void(const console::Screen&)> release;
    std::function<void()> retake;
  };
  void set_console_hand_off(ConsoleHandOff hand_off) { hand_off_ = std::move(hand_off); }
  // Runs `program` with the sysop's terminal handed over (its path as the
  // argument; "" when there is no console) and takes the terminal back
  // afterwards, also when `program` throws; then draws the local screen
  // whole. Gives what `program` gave.
  int with_console_released(const std::function<int(const std::string& path)>& program);

  bool local_on() const { return printer_.local_on(); }
  // The caller's screen as their terminal told it (page_fit.h); 0 x 0 on a
  // local call and for a caller who said nothing.
  comm::WindowSize caller_window() const { return parts_.port.window(); }

  // Local keys typed ahead are taken from the keyboard up to this many; the
  // rest wait there until these are used.
  static constexpr std::size_t kMaxLocalKeys = 64;

 private:
  // The check points of every print: the local keyboard, then the time
  // limit of output (check_time_on_output).
  void check_point();
  void check_output_time();
  // One empty-poll step of wait_key: a key into `key`, or nothing.
  bool poll_once(Key& key);
  // wait_key and next_key: the flush at the start or not.
  Key take_key(bool drop_first);
  // The flush of wait_key, after the rest of an escape sequence on the line
  // has gone through the filter.
  void drop_typed_ahead();

  // Whether trap 6 (F6) is on when the status line is drawn: always while
  // the local display is off, so the sysop can bring it back whichever
  // window the status line shows; else only with the sysop window.
  void set_f6_trap();
  ConsoleHandOff hand_off_;
  Toggle<StatusMode> status_mode_{StatusMode::caller_window, StatusMode::sysop_window};

  TerminalParts parts_;
  SysopKeys keys_;
  LinePrinter printer_;
  CallClock clock_;
  EscapeFilter escapes_;  // the caller's escape sequences, however split
  std::deque<console::KeyEvent> local_keys_;
};

// The key waits of one entry (a member number, a file name, a password):
// the first is wait_key, the later ones next_key, so that the rest of a line
// the caller sent at once is not dropped between its keys. A new prompt in
// the same loop starts a new entry (restart).
class EntryKeys {
 public:
  explicit EntryKeys(Terminal& term) : term_(term) {}
  Key next() {
    const bool first = !started_;
    started_ = true;
    return first ? term_.wait_key() : term_.next_key();
  }
  void restart() { started_ = false; }

 private:
  Terminal& term_;
  bool started_ = false;
};

}  // namespace door
