#pragma once
// A host BBS described in plain values: everything the BBS builder writes
// into CONFIGWC.BBS, NODEINFO.DAT, CALLINFO.BBS, FILESPEC.DAT, the AREA-x.BBS
// texts, ARKSCOPE.CFG and VIEWCOMP.BAT. Tests fill one of these, change what
// their case needs, and write it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/filespec_record.h"

namespace bbs {

// A file area. Its letter is its place in Bbs::areas: the first is 'A'.
struct Area {
  std::string name;                     // up to 30 characters
  std::string path;                     // DOS directory ending in a backslash, up to 30
  std::vector<std::string> text_lines;  // AREA-x.BBS, one entry per line
};

// One entry of the security level table.
struct Level {
  int number = 0;
  int file_limit = 0;
  std::string areas;  // the level's area letters, up to 26
};

struct Caller {
  std::string name;  // up to 37 characters
  std::string password;
  int security_level = 0;
  std::int32_t logoff_day = 0;      // day count, day 0 = 1 January 1600
  std::int32_t logoff_time = 0;     // seconds since midnight
  int local_screen = 1;             // NODEINFO byte: 1 = the node's local screen is on
  bool local_call = false;          // CALLINFO line 2 "5"
  bool colour = true;               // CALLINFO line 6 "COLOR"
  bool expert = false;              // CALLINFO line 19 "EXPERT"
  int files_used = 0;               // CALLINFO line 13
  std::string connection = "2400";  // CALLINFO line 33
};

struct Bbs {
  std::string sysop_first_name;
  std::string sysop_last_name;
  std::string bbs_name;
  std::string bbs_phone;

  // DOS directories. The three host directories end in a backslash (file
  // names are appended directly); bbs_dir does not ("C:\BBS").
  std::string bbs_dir = "C:\\BBS";
  std::string area_files_dir = "C:\\BBS\\";
  std::string filespec_dir = "C:\\BBS\\";
  std::string nodeinfo_dir = "C:\\BBS\\";

  int node_number = 1;
  int com_port = 1;

  std::vector<Area> areas;    // at most 26 are written
  std::vector<Level> levels;  // at most 50 are written
  Caller caller;
  std::vector<door::FilespecRecord> files;  // FILESPEC.DAT records 2, 3, ...

  // ARKSCOPE.CFG lines 3 to 5 (line 1 is bbs_phone, line 2 bbs_dir).
  std::string work_path = "C:\\WORK";
  std::string myfile_path;  // "C:\BBS\MYF\MYFILE01." or "nO"
  std::string myfile_area;
};

// The letter of area `index` (0-based): 'A' + index.
inline char area_letter(std::size_t index) { return static_cast<char>('A' + index); }

}  // namespace bbs
