#pragma once
// The call record: every value the door derives at start-up from
// ARKSCOPE.CFG and the host BBS's files, read by the rest of the door.

#include <string>
#include <vector>

#include "door/call/toggle.h"

namespace door {

// Whether menu C can take members into the personal archive.
enum class MyfileState {
  open,                // members can go in
  closed_for_archive,  // not from the current archive; another archive may open it again
  closed_for_call,     // not for the rest of the call
};

struct CallRecord {
  // BBS texts.
  std::string bbs_name;
  std::string sysop_name;  // first + " " + last
  std::string sysop_first_name;
  std::string bbs_phone;

  // Directories, as DOS paths.
  std::string bbs_dir;
  std::string work_path;
  std::string area_files_dir;
  std::string filespec_dir;
  std::string nodeinfo_dir;

  // The node and its port.
  int com_port = 0;  // 0 in local mode
  int node_number = 0;
  std::string connection;  // CALLINFO line 33

  // The caller.
  std::string caller_name;
  std::string caller_password;
  double time_end = 0;  // seconds since midnight; above 86400 when it ends tomorrow
  int security_level = 0;
  double files_used = 0;
  double files_left = 0;

  // Switches, each with its swap partner. local_display: the caller's text
  // is also written on the local screen (F6 swaps it); colour_mode: the
  // caller gets the colour sequences (menu G); expert_mode: the front skips
  // the banner and the menu (menu E).
  Toggle<bool> local_display = on_off(false);
  Toggle<bool> colour_mode = on_off(false);
  Toggle<bool> expert_mode = on_off(false);

  // File areas: entry i - 1 belongs to area letter 'A' + i - 1.
  int area_count = 0;
  std::vector<std::string> area_names;
  std::vector<std::string> area_paths;
  std::string allowed_areas;  // the caller's area letters

  // The security level table, used only by start-up.
  int level_count = 0;
  std::vector<int> level_numbers;
  std::vector<int> level_file_limits;
  std::vector<std::string> level_area_sets;

  // The personal archive. With it off (ARKSCOPE.CFG says so) there is no
  // menu C and no path.
  bool personal_on = true;
  std::string myfile_path;
  std::string myfile_area;
  // Set once the first listing of the call has given the personal archive
  // its type ("ZIP", "PAK" or "ICE"); later listings leave the path alone.
  bool myfile_typed = false;
  MyfileState myfile_state = MyfileState::open;
  int myfile_added = 0;
  int archive_added = 0;

  // The current archive.
  std::string archive_path;
  std::string archive_name;
};

// The last 12 characters of myfile_path (the whole text when shorter): the
// personal archive's file name once its type has been added.
inline std::string myfile_name(const CallRecord& call) {
  const std::string& p = call.myfile_path;
  return p.size() > 12 ? p.substr(p.size() - 12) : p;
}

// The notice the host shows the caller after the door: VIEWCOMP.DAT in the
// BBS directory, emptied at the start of every call and written at its end.
inline constexpr const char* kNoticeName = "VIEWCOMP.DAT";

// The notice's DOS path in bbs_dir ("" when bbs_dir is not known yet).
inline std::string notice_path(const CallRecord& call) {
  const std::string& home = call.bbs_dir;
  if (home.empty()) return "";
  return home + (home.back() == '\\' ? "" : "\\") + kNoticeName;
}

// The hand-off for the companion ARKS.EXE: ARKS.DAT in the BBS directory,
// written at the end of a call that made a personal archive. It holds the
// caller's password.
inline constexpr const char* kHandoffName = "ARKS.DAT";

// The hand-off's DOS path in bbs_dir ("" when bbs_dir is not known yet).
inline std::string handoff_path(const CallRecord& call) {
  const std::string& home = call.bbs_dir;
  if (home.empty()) return "";
  return home + (home.back() == '\\' ? "" : "\\") + kHandoffName;
}

}  // namespace door
