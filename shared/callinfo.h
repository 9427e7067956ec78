#pragma once
// CALLINFO.BBS, the host's text file about the current caller: one value per
// line, CR LF line ends, lines counted from 1. Only these lines mean
// anything to the door; the BBS builder writes them at the same numbers.

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/decoded.h"

namespace door {

namespace callinfo {
inline constexpr const char* kFileName = "CALLINFO.BBS";
inline constexpr int kLineLocal = 2;        // whole line; exactly "5" is a local call
inline constexpr int kLineColour = 6;       // field; exactly "COLOR" is colour
inline constexpr int kLinePassword = 7;     // field
inline constexpr int kLineFilesUsed = 13;   // number
inline constexpr int kLineExpert = 19;      // field; exactly "EXPERT" is expert mode
inline constexpr int kLineConnection = 33;  // field; the connection text
inline constexpr int kLinesRead = 33;       // lines after this one are not read
// Only the start of the file is read: its 33 lines hold a few hundred bytes.
inline constexpr std::size_t kMaxBytes = 1 << 20;

inline constexpr const char* kLocalValue = "5";
inline constexpr const char* kColourValue = "COLOR";
inline constexpr const char* kExpertValue = "EXPERT";
}  // namespace callinfo

struct CallInfoValues {
  std::string line_local;  // line 2 as it stands
  std::string colour;      // field of line 6
  std::string password;    // field of line 7
  double files_used = 0;   // number on line 13 (0 when not a number)
  std::string expert;      // field of line 19
  std::string connection;  // field of line 33

  bool local_mode() const { return line_local == callinfo::kLocalValue; }
  bool colour_on() const { return colour == callinfo::kColourValue; }
  bool expert_on() const { return expert == callinfo::kExpertValue; }
};

// A field line gives the text up to its first comma, leading blanks skipped;
// the rest of that line is dropped, so a comma never shifts the lines after
// it. Fewer than 33 lines is an error naming the file and the count.
shared::Decoded<CallInfoValues> decode_callinfo(std::string_view bytes);

}  // namespace door
