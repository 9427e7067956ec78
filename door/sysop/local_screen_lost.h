#pragma once
// The sysop's terminal that stopped reading: the local screen is given up
// for the rest of the call (console::LocalConsole::give_up_after) and the
// call goes on for the caller. The log says so once, with the time and the
// limit:
//   "      Local screen given up at hh:mm:ss: the sysop's terminal took
//    nothing for 5 seconds"
// (one line). A log that cannot take the line changes nothing for the call.

#include <string>

#include "door/call/call.h"

namespace door {

std::string local_screen_lost_line(const std::string& time_text, int limit_ms);

void log_local_screen_lost(Call& call, int limit_ms);

}  // namespace door
