#pragma once
// The sysop's hot keys: which handler each trap runs. The terminal turns the
// traps on and off with the status line's window (door/terminal/terminal.h:
// right after start-up only Home is live; the sysop window makes F6, F7,
// F10, the arrows and Alt+D live; the local display off keeps F6 live) and
// owns the Home and F6 handlers; the rest are here.

#include "door/call/call.h"

namespace door {

inline constexpr double kTimeStep = 300;  // seconds an arrow key gives or takes

// Hooks every handler of this folder onto its traps (one table): the
// arrows (traps 11, 15, 16 add time; 14, 17, 18 take it), F7 the chat, F10
// the sysop closing the door, Alt+D (traps 19, 20) the drop to DOS. Run once
// at the start of the call.
void hook_sysop_keys(Call& call);

// time_end + 300 seconds; nothing is shown (the next prompt shows it).
void add_time(Call& call);
// time_end - 300 seconds; a time limit that has passed ends the call at the
// next empty poll of a key wait.
void take_time(Call& call);
// F10: ends the call, " SYSOP closed ARKSCOPE......returning to " + the BBS
// name, through the sending entry of exit_call.
[[noreturn]] void close_door(Call& call);

}  // namespace door
