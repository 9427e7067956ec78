#pragma once
// The DOOR32.SYS drop file that today's BBS packages write for a door (on
// Linux as door32.sys), and what it gives the host files: eleven lines, one
// value each. docs/door32.md says which line feeds which host-file field.

#include <string>
#include <string_view>

#include "platform/dos/result.h"
#include "shared/bbs_model.h"

namespace bbs {

struct Door32 {
  int comm_type = 0;       // line 1: 0 local, 1 serial, 2 telnet
  int handle = -1;         // line 2: the line's descriptor (comm types 1 and 2)
  long baud = 0;           // line 3
  std::string bbs_id;      // line 4: the BBS software's name and version
  long user_record = 0;    // line 5
  std::string real_name;   // line 6
  std::string alias;       // line 7
  int security_level = 0;  // line 8
  int minutes_left = 0;    // line 9
  int emulation = 0;       // line 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
  int node = 0;            // line 11
};

inline constexpr int kDoor32Lines = 11;
inline constexpr int kDoor32MaxNode = 99;

// Reads a DOOR32.SYS's bytes (CR LF or LF; lines past the eleventh are
// ignored). Why not, naming the line, its meaning and what is
// wrong with it when a line is missing or a value is not one the file can
// hold. The handle is only read here, not checked to be open.
dos::Result<Door32> parse_door32(std::string_view bytes);

// The caller of a BBS that wrote `d`: name (the real name, else the alias,
// in capitals as the door's host keeps names), level, log-off `minutes_left`
// from now, a local call for comm type 0, colour unless the emulation is
// ASCII, the speed as the connection text. What the drop file has no line
// for keeps its stated default (no password, no files taken, not expert).
Caller caller_from_door32(const Door32& d);

}  // namespace bbs
