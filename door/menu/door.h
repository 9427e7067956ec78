#pragma once
// One run of the door, from start-up to the exit: the only place where the
// call's end is caught.

#include <iosfwd>
#include <string>
#include <vector>

#include "door/call/call.h"
#include "door/menu/menu_table.h"

namespace door {

// Runs the call: hooks the sysop keys (door/sysop/hot_keys.h), then
// start-up, the archive check, the menu. Every end (the call end thrown
// from anywhere, the error trap's log-and-exit, a start-up that cannot go
// on) is caught here once and finished by exit_call and clean_up.
// `problems` receives the message of a start-up that cannot go on when
// there is no console to show it. `commands` are the rows the menu's prompt
// answers. Gives the exit code: always 0.
int run_door(Call& call, const std::vector<std::string>& args, std::ostream& problems,
             std::span<const MenuCommand> commands = menu_commands());

}  // namespace door
