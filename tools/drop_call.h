#pragma once
// One call of a board that starts the door with a drop file (DOOR32.SYS,
// DOOR.SYS, DORINFO1.DEF): the adapters read their file into a DropCall,
// and run_drop_call makes the node's host files from the board set-up,
// learns the caller's character set, runs the door on the line the BBS
// passed, gives the caller the door's notice and tells the BBS how the
// call ended. The same for every drop file.

#include <optional>
#include <string>

#include "platform/comm/charset_link.h"
#include "shared/bbs_model.h"

namespace bbs {

// How the caller reaches the node.
enum class DropLine {
  local,   // on the sysop's keyboard: the door's console is this terminal
  serial,  // a terminal or other plain descriptor: DOS_COM<n>=fd:3
  telnet,  // a telnet socket: DOS_COM<n>=telnet:3
};

struct DropCall {
  std::string program;      // "bbshost door32", for the messages
  std::string dir;          // the board set-up: drive C, C:\BBS in it
  std::string archive_arg;  // a DOS path, a host path, a file name in the areas, or ""
  int node = 1;
  Caller caller;
  DropLine line = DropLine::local;
  int handle = -1;                       // the caller's line (serial and telnet)
  std::optional<comm::Charset> charset;  // forced; none: detected on a telnet line
  std::string console_path;              // the sysop's console of a remote call, "" for none
};

// The adapters' exit status when the door turned the caller away for a
// security level below every level of the board's table (the door's own
// exit code is 0 then, as for any call it ended itself).
inline constexpr int kLevelRefusedExit = 3;

// Runs the call. Gives the door's exit code; 1 (after a line on standard
// error) when the board set-up, the node or the archive's host path is
// not usable and nothing was started; kLevelRefusedExit (and a line on
// standard error) when the door refused the caller's level.
int run_drop_call(const DropCall& call);

}  // namespace bbs
