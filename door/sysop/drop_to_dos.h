#pragma once
// Alt+D: the sysop leaves the door for a command shell and comes back.
//
// The caller is told to wait; the log gets "Sysop drop to dos at" and the
// time; the local screen shows "Type [EXIT] to return to ARKSCOPE" and the
// shell runs on the sysop's terminal (the terminal's own settings back:
// cooked mode, main screen, cursor shown). The shell is COMSPEC when it
// names a host program, else SHELL, else /bin/sh; it never sees the
// caller's line. Once it ends, the door takes the terminal back, clears the
// local screen, redraws the status line (the whole screen is drawn anew),
// tells the caller "Thank you for waiting..." in magenta and logs "Sysop
// return to ARKSCOPE succesfully at" and the time.
//
// The time in the shell costs the caller no time (time_end moves on by it),
// and the key wait that follows starts a fresh idle deadline. A caller who
// hung up meanwhile ends the call at the first thing sent after the shell.
// Alt+D typed inside the shell is the shell's.

#include "door/call/call.h"

namespace door {

void drop_to_dos(Call& call);

}  // namespace door
