#pragma once
// Raw mode on the sysop's terminal, with the terminal put back on every way
// out: the destructor, exit(), an uncaught exception (std::terminate), the
// signals SIGINT, SIGTERM, SIGQUIT and SIGHUP, and the crash signals SIGABRT
// (abort), SIGSEGV, SIGBUS, SIGFPE and SIGILL. The signal is then raised
// again with its default action, or, for a crash signal, with the handler
// that was there before (a sanitizer's report). SIGHUP and SIGTERM can be
// left to the program (Options).
//
// While active it also counts SIGWINCH (resize_count), so that whoever draws
// on the terminal can redraw it whole after a resize.
//
// Raw mode: no echo, no line editing, no signals from keys (Ctrl+C arrives
// as character 3), no output processing, 8-bit characters. The terminal is
// also switched to its alternate screen and the cursor keys to their normal
// mode; putting it back leaves the alternate screen, shows the cursor and
// resets the colours.
//
// Raw mode and the restore take effect at once, without waiting for output
// to drain, and their screen sequences wait at most a second for a terminal
// that has stopped reading: neither ever holds the program for long.
//
// The restore must be reachable from a signal handler, so the one active
// terminal's descriptor and saved settings live in a process-wide slot; only
// one TtyMode may be active at a time (a second start fails).

#include <string>

#include "platform/dos/result.h"

namespace console {

class TtyMode {
 public:
  struct Options {
    bool alternate_screen = true;
    // False when SIGHUP belongs to the serial kit (the caller's line is the
    // controlling terminal), so a hang-up ends the call instead of the program.
    bool handle_sighup = true;
    // False when the program turns SIGTERM into an orderly end of its own
    // (the terminal is then put back by stop() or the destructor).
    bool handle_sigterm = true;
  };

  // Takes over `fd` (which stays owned by the caller) and enters raw mode.
  // Why not when fd is not a terminal or another TtyMode is active.
  dos::Outcome start(int fd, Options options);
  // Puts the terminal back as it was found; harmless when not started.
  void stop();
  // Hands the terminal to another program for a while (a shell) and takes
  // it back; suspend() restores it as stop() does, resume() re-enters raw
  // mode. The caller redraws everything after resume().
  void suspend();
  void resume();
  bool active() const { return active_; }
  // How many times the terminal has been resized (SIGWINCH) while a TtyMode
  // was active; a change means what the terminal shows is no longer known.
  static unsigned long resize_count();

  TtyMode() = default;
  TtyMode(const TtyMode&) = delete;
  TtyMode& operator=(const TtyMode&) = delete;
  ~TtyMode() { stop(); }

 private:
  int fd_ = -1;
  Options options_;
  bool active_ = false;  // started and not stopped
  bool suspended_ = false;
};

}  // namespace console
