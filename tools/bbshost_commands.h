#pragma once
// The subcommands of `bbshost`, one file each. Every one takes the
// arguments after its name and returns the program's exit code; the
// dispatch table is in bbshost_main.cc.

#include <string>
#include <vector>

namespace bbs {

using Args = std::vector<std::string>;

// bbshost init DIR: writes the demo BBS with DIR as the root of drive C.
int bbshost_init(const Args& args);

// bbshost board SETUP DIR: the board set-up from a text file (board_setup.h).
int bbshost_board(const Args& args);

// The host directory of the running program (where its sibling programs
// are), from /proc/self/exe.
std::string program_dir();

// The data directory with the era's archives: the source tree's tests/data,
// as the build recorded it, else found from the program's directory.
std::string default_data_dir();

}  // namespace bbs
