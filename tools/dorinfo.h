#pragma once
// The DORINFO1.DEF drop file of the older boards (DORINFOn.DEF on node n):
// 13 lines, one value each. docs/dorinfo.md has the field table.

#include <string>
#include <string_view>

#include "platform/dos/result.h"
#include "shared/bbs_model.h"

namespace bbs {

struct DorInfo {
  std::string bbs_name;    // line 1
  int com_port = 0;        // line 4: "COM1"; 0 (COM0) is a local call
  long baud = 0;           // line 5: "38400 BAUD,N,8,1", the number at its start
  std::string first_name;  // line 7
  std::string last_name;   // line 8
  int emulation = 0;       // line 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 ANSI and Avatar, 4 RIP
  int security_level = 0;  // line 11
  int minutes_left = 0;    // line 12
};

inline constexpr int kDorInfoLines = 13;
// The lines a board must write; the FOSSIL flag (line 13) came later and
// is only checked when it is there.
inline constexpr int kDorInfoNeeded = 12;

// Reads a DORINFO1.DEF's bytes (CR LF or LF; lines past the 13th are
// ignored). Why not, naming the line when one of the first 12
// is missing, any line holds a control byte, or a line read holds no value
// it can hold.
dos::Result<DorInfo> parse_dorinfo(std::string_view bytes);

// The node a DORINFOn.DEF's name gives (the digit n, 1 to 9), or 0 when
// the name is not of that form.
int dorinfo_node(std::string_view file_name);

// The caller of a BBS that wrote `d`: first and last name in capitals (at
// most 37 characters), the level, the log-off that many minutes from now
// (a day at most), a local call for COM0, colour unless ASCII, the baud
// rate as the connection text ("LOCAL" for COM0).
Caller caller_from_dorinfo(const DorInfo& d);

}  // namespace bbs
