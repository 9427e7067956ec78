#pragma once
// The sysop's terminal as a whole: raw mode with guaranteed restore, the
// renderer that mirrors the screen model onto it, and its keyboard.
//
// DOS_CONSOLE names the terminal: a tty path, or "none" for no console. By
// default it is the terminal on standard input when standard input is a
// terminal and not the caller's line, and no console otherwise. Without a
// console the screen model is still kept by whoever owns it; only the
// mirroring and the local keys are missing.

#include <chrono>
#include <memory>
#include <string>

#include "platform/console/key_event.h"
#include "platform/console/renderer.h"
#include "platform/console/screen.h"
#include "platform/console/tty_keyboard.h"
#include "platform/console/tty_mode.h"

namespace console {

// The terminal path to use, or "" for none. `setting` is DOS_CONSOLE (null
// when unset); `caller_fd` is the caller's line, or -1 (a terminal on the
// same device as it is never taken as the console).
std::string select_console(const char* setting, int caller_fd);

// What a terminal of `cols` x `rows` (under 80 x 25) shows instead of the
// local screen: a clear screen and one line, cut to the terminal's width.
std::string too_small_notice(int cols, int rows);

class LocalConsole {
 public:
  // Opens `path` and enters raw mode; why not on failure.
  static dos::Result<std::unique_ptr<LocalConsole>> open(const std::string& path,
                                                         TtyMode::Options options);
  ~LocalConsole();
  LocalConsole(const LocalConsole&) = delete;
  LocalConsole& operator=(const LocalConsole&) = delete;

  // Draws what changed in `screen` since the last call, without ever
  // waiting for the terminal: what it cannot take now is kept and sent first
  // at the next call, and while some is still kept no new frame is made (the
  // next one then carries every change in between). A terminal that stops
  // reading (a frozen remote session) thus costs the program nothing, and
  // catches up when it reads again. After the terminal has been resized
  // (which may have cut or cleared what it showed) everything is drawn anew.
  // A terminal smaller than 80 x 25 gets one line saying so (too_small_notice)
  // instead of the screen, until it is made big enough again.
  void show(const Screen& screen);
  // Sends what show() kept, waiting up to `timeout_ms` for the terminal;
  // true when nothing is left. The destructor and suspend() do this with a
  // second's wait, so the last screen still reaches a terminal that is only
  // slow.
  bool flush(int timeout_ms);
  // A terminal that takes nothing of what is kept for `ms` (0: never, the
  // default) is given up: what it holds unread is thrown away, and nothing
  // is drawn on it again (show, flush and suspend_showing write nothing;
  // its keys are still read, and its settings are still put back at the
  // end). A slow terminal that takes a little at a time is never given up.
  void give_up_after(int ms) { give_up_ms_ = ms; }
  bool given_up() const { return given_up_; }
  Keyboard& keyboard() { return keyboard_; }
  int fd() const { return fd_; }

  // Gives the terminal to a child program (restored, main screen) and takes
  // it back; the next show() redraws everything.
  void suspend();
  void resume();
  // suspend(), then `screen` drawn once on the terminal's main screen (the
  // page a shell starts under; its cursor where the model has it).
  void suspend_showing(const Screen& screen);

 private:
  explicit LocalConsole(int fd) : fd_(fd), keyboard_(fd) {}
  // Notes whether the terminal took something of pending_ (which held
  // `before` bytes) and gives it up once it has taken nothing for too long.
  void watch_progress(std::size_t before);
  // Sends what the terminal takes now of a frame just put in pending_.
  void flush_new();

  int fd_;
  TtyMode mode_;
  Renderer renderer_;
  TtyKeyboard keyboard_;
  std::string pending_;  // the rest of the last frame, not yet taken by the terminal
  unsigned long resizes_ = TtyMode::resize_count();  // the resizes already redrawn for
  bool size_known_ = false;  // the terminal's size has been looked at since the last resize
  bool too_small_ = false;   // it is under 80 x 25: only the notice is shown
  int give_up_ms_ = 0;
  bool given_up_ = false;
  // Since when the terminal has taken nothing of pending_.
  std::chrono::steady_clock::time_point waiting_since_{};
};

}  // namespace console
