#pragma once
// The DOOR.SYS drop file of the older boards: 52 lines, one value each.
// docs/doorsys.md has the field table: the lines read, what they feed, and
// the lines only checked.

#include <string>
#include <string_view>

#include "platform/dos/result.h"
#include "shared/bbs_model.h"

namespace bbs {

struct DoorSys {
  int com_port = 0;        // line 1: "COM1:"; 0 (COM0:) is a local call
  long baud = 0;           // line 2
  int node = 1;            // line 4
  std::string name;        // line 10: the caller's full name
  int security_level = 0;  // line 15
  int minutes_left = 0;    // line 19
  bool graphics = false;   // line 20: GR (ANSI) or RIP; NG and 7E are plain text
  bool expert = false;     // line 22: Y or N
  std::string alias;       // line 36
};

inline constexpr int kDoorSysLines = 52;

// Reads a DOOR.SYS's bytes (CR LF or LF; lines past the 52nd are
// ignored). Why not, naming the line, its meaning and what is
// wrong with it when one of the 52 lines is missing, any holds a control
// byte, or a line read holds no value it can hold.
dos::Result<DoorSys> parse_door_sys(std::string_view bytes);

// The caller of a BBS that wrote `d` (door32.h's caller_from_door32 for the
// same fields): the name (else the alias) in capitals, at most 37
// characters; the level; the log-off that many minutes from now (a day at
// most); a local call for COM0; colour for GR and RIP; expert mode; the
// baud rate as the connection text ("LOCAL" for COM0).
Caller caller_from_door_sys(const DoorSys& d);

}  // namespace bbs
