// bbshost: plays the host BBS. One subcommand per file; this table is the
// only place that names them.

#include <iostream>
#include <string_view>

#include "tools/bbshost_commands.h"
#include "tools/host_commands.h"

namespace {

// One row of the command table: the exact word typed, the function it starts and its help text.
// The help text begins with the command's name, because usage() puts only "bbshost " before it.
struct Subcommand {
  std::string_view name;
  int (*run)(const bbs::Args&);
  std::string_view usage;
};

constexpr Subcommand kSubcommands[] = {
    {"init", bbs::bbshost_init, "init DIR [--data DIR]   write a demo BBS with DIR as drive C"},
    {"board", bbs::bbshost_board,
     "board SETUP DIR   write a board set-up (CONFIGWC.BBS, areas, FILESPEC.DAT) from a text file"},
    {"call", bbs::host_call_command,
     "call DIR [ARCHIVE] [--local] [--cp437] [--no-archive] [--console=TTY]   play one call"},
    {"serve", bbs::host_serve_command,
     "serve DIR --listen HOST:PORT [--charset cp437|utf8|auto] [ARCHIVE]   answer telnet calls, "
     "one node each"},
    {"door32", bbs::host_door32_command,
     "door32 DIR DOOR32.SYS [ARCHIVE] [--charset auto|cp437|utf8] [--console=TTY]   run the door "
     "for a DOOR32.SYS board"},
    {"doorsys", bbs::host_doorsys_command,
     "doorsys DIR DOOR.SYS [ARCHIVE] [--handle N] [...]   the same for a DOOR.SYS board"},
    {"dorinfo", bbs::host_dorinfo_command,
     "dorinfo DIR DORINFO1.DEF [ARCHIVE] [--handle N] [--node N] [...]   the same for a "
     "DORINFO1.DEF board"},
};

// Goes to standard error, and returns 2 so that main can hand it on as the exit code.
int usage() {
  std::cerr << "usage: bbshost COMMAND ...\n";
  for (const Subcommand& s : kSubcommands) std::cerr << "  bbshost " << s.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  // argv[1] is there because the argc check above has already returned when it is not.
  const std::string_view name = argv[1];
  for (const Subcommand& s : kSubcommands) {
    // For "bbshost board S D" argc is 4, so the arguments passed are S and D; with nothing after
    // the name the list is empty.
    if (s.name == name) return s.run(bbs::Args(argv + 2, argv + argc));
  }
  // Reached when no row has exactly this name; case counts.
  std::cerr << "bbshost: unknown command " << name << "\n";
  return usage();
}
