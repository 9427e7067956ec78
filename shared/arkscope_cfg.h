#pragma once
// ARKSCOPE.CFG, the door's own configuration: six text lines with CR LF
// ends, written by the installer. The door reads the first five values as
// the next five fields of the file (fields end at a comma or a line end;
// leading blanks are skipped), so no value can hold a comma.

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/decoded.h"

namespace dos {
class Dos;
}

namespace shared {

inline constexpr const char* kArkscopeCfgName = "ARKSCOPE.CFG";
inline constexpr const char* kArkscopeCfgLastLine = "EXTRA";  // line 6, never read
// Line 4 exactly this (capital N, small o) turns the personal archive off.
inline constexpr const char* kPersonalOff = "nO";
// Only the start of the file is read: its five values hold a few hundred bytes.
inline constexpr std::size_t kArkscopeCfgMaxBytes = 1 << 20;

struct ArkscopeConfig {
  std::string bbs_phone;    // free text
  std::string bbs_dir;      // drive and path of the BBS home ("C:\BBS")
  std::string work_path;    // the door's work directory ("C:\WORK")
  std::string myfile_path;  // personal-archive base ("C:\BBS\MYF\MYFILE03.") or kPersonalOff
  std::string myfile_area;  // area letter of the personal archive
};

// Fewer than five fields is an error naming the file and how many were found.
Decoded<ArkscopeConfig> decode_arkscope_cfg(std::string_view bytes);

// Reads `dos_path` through the DOS layer (relative to the current DOS
// directory), no more than its first kArkscopeCfgMaxBytes bytes; a missing
// file is error 53.
Decoded<ArkscopeConfig> load_arkscope_cfg(const dos::Dos& dos,
                                          std::string_view dos_path = kArkscopeCfgName);

// The six lines, each ending in CR LF, the last one "EXTRA".
std::string encode_arkscope_cfg(const ArkscopeConfig& config);

// The node number as it goes into the personal archive's name: two digits,
// "0" in front of a number below 10, otherwise the number's first two digits.
std::string node_two_digits(int node_number);

// The personal-archive base of line 4: dir + "\MYFILE" + two-digit node + ".".
// `dir` is kept as given (a trailing backslash doubles the separator).
std::string myfile_base(std::string_view dir, int node_number);

}  // namespace shared
