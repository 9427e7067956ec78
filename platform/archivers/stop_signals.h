#pragma once
// Hang-up, interrupt and termination while a stand-in works. Had they killed
// it mid-way, a half-written member would stay in the work directory under
// its own name and the temporary copy in TMPDIR. Instead they are held back
// while it works; a wait on a reference tool lets them in, stops the tool
// and lets the stand-in's own clean-up run; the program then ends by the
// signal as it would have.

#include <signal.h>

namespace archivers {

// Blocks SIGHUP, SIGINT and SIGTERM, with a handler that notes them when a
// wait lets them in, and ignores SIGXFSZ, so that a file-size limit fails a
// write (which is then cleaned up) instead of killing the program. Called
// once, at the start of the program.
void hold_stop_signals();

// The stop signal that arrived, or 0.
int stop_signal();

// Lets in a stop signal held back so far, without waiting: for long work of
// the stand-in's own, between its pieces. Returns stop_signal().
int take_stop_signal();

// The signal mask for a wait that a stop signal may interrupt: the current
// mask without the stop signals.
sigset_t stop_wait_mask();

// Lets in a stop signal still held back; when one arrived, ends the program
// by it with its default action. Returns when none did.
void end_by_stop_signal();

}  // namespace archivers
