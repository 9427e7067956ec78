#pragma once
// The sysop's side of the call: the local keyboard with its trapped keys
// (the handlers run at the terminal's check points), the untrapped local
// keys queued for the key waits, the status line on row 25 with the traps
// that go with its window, the F6 page of a local display turned off, and
// the sysop's real terminal handed to another program and taken back.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "door/call/call_record.h"
#include "door/call/toggle.h"
#include "door/terminal/call_clock.h"
#include "door/terminal/line_printer.h"
#include "door/terminal/sysop_keys.h"
#include "platform/console/key_event.h"

namespace door {

// What row 25 shows: the caller's name and personal-archive count with
// the help hint, or the sysop's keys.
enum class StatusMode { caller_window, sysop_window };

class SysopConsole {
 public:
  // Hooks the handlers this class owns: F6 (trap 6) toggles the local
  // display, Home (traps 21 to 24) switches the status window. Every trap
  // starts off; draw_status_line turns them on as the window asks.
  SysopConsole(console::Keyboard& keyboard, CallRecord& call, LinePrinter& printer,
               const CallClock& clock);
  SysopConsole(const SysopConsole&) = delete;
  SysopConsole& operator=(const SysopConsole&) = delete;

  SysopKeys& keys() { return keys_; }

  // Reads the local keyboard now: runs the handlers of trapped keys and
  // queues the other keys for wait_key. Called at the check points; handlers
  // that read the keyboard themselves (the chat) use local_key(). While a
  // handler runs, trapped keys do not nest: they are queued as ordinary keys
  // for the handler's own key loop (F7 in a chat is a key of the chat). The
  // printer's pen is put back after a handler.
  void service_keyboard();
  // The next untrapped local key, or nothing.
  std::optional<console::KeyEvent> local_key();
  // No local key is queued and the keyboard has failed (its terminal gone):
  // none will come.
  bool keys_gone() const { return local_keys_.empty() && keyboard_.gone(); }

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
  // The "local screen writing is off" page; nothing when local_display is on.
  void local_status_screen();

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

  // Local keys typed ahead are taken from the keyboard up to this many; the
  // rest wait there until these are used.
  static constexpr std::size_t kMaxLocalKeys = 64;

 private:
  // Whether trap 6 (F6) is on when the status line is drawn: always while
  // the local display is off, so the sysop can bring it back whichever
  // window the status line shows; else only with the sysop window.
  void set_f6_trap();

  console::Keyboard& keyboard_;
  CallRecord& call_;
  LinePrinter& printer_;
  const CallClock& clock_;
  SysopKeys keys_;
  std::deque<console::KeyEvent> local_keys_;
  Toggle<StatusMode> status_mode_{StatusMode::caller_window, StatusMode::sysop_window};
  ConsoleHandOff hand_off_;
};

}  // namespace door
