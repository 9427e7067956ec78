#pragma once
// The caller's terminal and the sysop's console as the door sees them, over
// the port, the local screen model, the local keyboard and the clock. A thin
// whole of four parts, each with one job:
//   LinePrinter (line_printer.h)   the output layer and the local_display rule;
//   KeyInput (key_input.h)         the key waits and the escape filter;
//   CallClock (call_clock.h)       time_end, the idle limit, output past the limit;
//   SysopConsole (sysop_console.h) the traps, the status line, the console
//                                  handed to a program and back.
// The Terminal adds what joins them: the check points before every print, the
// prompts, and the ends of the call its waits and the port call for (the time
// checks, the carrier watch). The door's code calls the Terminal; the few
// operations of one part that only the sysop's code needs go through
// console() and call_clock().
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

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "door/call/call_end.h"
#include "door/call/call_record.h"
#include "door/terminal/call_clock.h"
#include "door/terminal/colours.h"
#include "door/terminal/key_input.h"
#include "door/terminal/line_printer.h"
#include "door/terminal/piece.h"
#include "door/terminal/sysop_console.h"
#include "door/terminal/sysop_keys.h"
#include "door/terminal/waiter.h"
#include "platform/comm/port.h"
#include "platform/console/key_event.h"
#include "platform/console/screen.h"
#include "platform/dos/clock.h"

namespace door {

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
  Key wait_key() { return input_.wait_key(); }
  // The next key of the entry under way, as wait_key but dropping nothing:
  // the keys that came during the entry's earlier waits (the rest of a line
  // the caller's terminal sent in one go) arrive here in order.
  Key next_key() { return input_.next_key(); }
  // The caller's next byte as it came (the chat's, where every byte is a
  // character); call it when the port has data waiting. The escape filter
  // still follows it, so that the rest of a sequence the caller sends as
  // the chat ends is no key of the wait after it.
  char read_caller_byte() { return input_.read_caller_byte(); }
  // Waits a moment for input from either side (the chat's own key loop), the
  // way an empty poll of wait_key does, minus the time checks: mirrors the
  // screen first; a local keyboard that has gone with nothing left to take
  // ends the call as a carrier loss does, since no Escape can come from it.
  void idle_moment() { input_.idle_moment(); }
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
  // The sysop's keys, the status line and the console hand-off
  // (sysop_console.h); the check points' keyboard reads.
  SysopConsole& console() { return console_; }
  SysopKeys& keys() { return console_.keys(); }
  void draw_status_line() { console_.draw_status_line(); }
  void local_status_screen() { console_.local_status_screen(); }
  void service_keyboard() { console_.service_keyboard(); }
  std::optional<console::KeyEvent> local_key() { return console_.local_key(); }
  // Called with the screen whenever it may have changed, e.g. to mirror it
  // onto the sysop's terminal.
  void set_display(std::function<void(const console::Screen&)> display) {
    printer_.set_display(std::move(display));
  }
  void present() { printer_.present(); }

  bool local_on() const { return printer_.local_on(); }
  // The caller's screen as their terminal told it (page_fit.h); 0 x 0 on a
  // local call and for a caller who said nothing.
  comm::WindowSize caller_window() const { return parts_.port.window(); }

 private:
  // The check points of every print: the local keyboard, then the time
  // limit of output (check_time_on_output).
  void check_point();
  void check_output_time();

  TerminalParts parts_;
  LinePrinter printer_;
  CallClock clock_;
  SysopConsole console_;
  KeyInput input_;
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
