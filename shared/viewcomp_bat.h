#pragma once
// VIEWCOMP.BAT, through which the host BBS starts the door: it switches to
// the BBS directory and runs ARKSCOPE with the archive's path.

#include <string>
#include <string_view>

namespace shared {

inline constexpr const char* kViewcompBatName = "VIEWCOMP.BAT";

// The four lines, each ending in CR LF: "@ECHO OFF", the drive of
// `bbs_dir` (its first two characters), "CD" + `bbs_dir` from its third
// character on, and "ARKSCOPE %1". `bbs_dir` is a DOS directory as the system
// reports it ("C:\BBS", "C:\" at the root).
std::string encode_viewcomp_bat(std::string_view bbs_dir);

// Where the installer puts it: `bbs_dir` + "\VIEWCOMP.BAT", as it stands
// (so "C:\\VIEWCOMP.BAT" at a root).
std::string viewcomp_bat_path(std::string_view bbs_dir);

}  // namespace shared
