#pragma once
// The host's commands that play calls: `bbshost call` and `bbshost serve`.
// Each takes the words after its own name and gives the exit code.

#include <string>
#include <vector>

namespace bbs {

// call DIR [ARCHIVE] [--local] [--cp437]
//   Plays the host for one call on the BBS whose drive C is DIR (home
//   C:\BBS): gives the caller an hour, writes the caller's files, runs
//   "dos /C VIEWCOMP.BAT <archive>" from the BBS directory and, afterwards,
//   shows what the door left (VIEWCOMP.DAT and the last lines of
//   ARKSCOPE.LOG). ARCHIVE is a DOS path or a file name in one of the
//   BBS's areas; without it the first archive of the areas is used.
//   Remote (the default): the caller is this terminal, relayed over a
//   socket that the door gets as DOS_COM1=fd:3, with no sysop console.
//   --local: a local call (CALLINFO line 2 "5"); the door's console is this
//   terminal. --cp437 relays the door's bytes unchanged instead of turning
//   them into UTF-8 for this terminal.
//   Gives the door's exit code.
int host_call_command(const std::vector<std::string>& args);

// serve DIR --listen HOST:PORT [--charset cp437|utf8|auto] [ARCHIVE]
//   Answers telnet connections on the address until killed, each on a node
//   of its own (node n runs in C:\NODEn with work directory C:\WORKn) in a
//   child process, the door getting the socket as DOS_COM1=telnet:3 and the
//   caller's character set, detected at connect unless forced
//   (caller_probe.h). Prints one line per call when it ends.
int host_serve_command(const std::vector<std::string>& args);

// door32 DIR DOOR32.SYS [ARCHIVE] [--charset auto|cp437|utf8] [--console=TTY]
//   Runs the door for a BBS that wrote DOOR32.SYS (door32.h): the board
//   set-up in DIR (CONFIGWC.BBS and ARKSCOPE.CFG in C:\BBS, from bbshost
//   board or init), the drop file's caller written into node N's files
//   (C:\NODEn, as serve makes them), the door on the handle it was given
//   (telnet:N for comm type 2, fd:N for 1, a local call for 0), the
//   caller's character set detected on a telnet line unless forced
//   (run_drop_call, drop_call.h). A malformed drop file, a handle that is
//   not open or a missing set-up is said on standard error and starts
//   nothing (exit 1); a caller the door refused for their level exits 3.
//   Gives the door's exit code.
int host_door32_command(const std::vector<std::string>& args);

// doorsys DIR DOOR.SYS [ARCHIVE] [--handle N] [--charset ...] [--console=TTY]
// dorinfo DIR DORINFO1.DEF [ARCHIVE] [--handle N] [--node N] [--charset ...]
//   [--console=TTY]
//   As door32 for a BBS that wrote DOOR.SYS (door_sys.h) or DORINFOn.DEF
//   (dorinfo.h). COM0 in the file is a local call; any other COM port needs
//   --handle, the descriptor of the caller's line the BBS passed (a socket
//   is a telnet line). dorinfo's node is --node, else the n of
//   DORINFOn.DEF.
int host_doorsys_command(const std::vector<std::string>& args);
int host_dorinfo_command(const std::vector<std::string>& args);

}  // namespace bbs
