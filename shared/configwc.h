#pragma once
// Decoding CONFIGWC.BBS (layout in shared/configwc_layout.h) into plain
// values.

#include <string>
#include <string_view>
#include <vector>

#include "shared/decoded.h"

namespace door {

struct ConfigwcValues {
  std::string sysop_first_name;
  std::string sysop_last_name;
  std::string bbs_name;
  std::string area_files_dir;
  std::string filespec_dir;
  std::string nodeinfo_dir;  // ends in a backslash; NODEINFO.DAT is appended directly

  // Entry i - 1 is area letter 'A' + i - 1. The count is the host's, clamped
  // to the 26 slots (negative counts are 0), and equals the tables' size.
  int area_count = 0;
  std::vector<std::string> area_names;
  std::vector<std::string> area_paths;

  // Entry i of the three tables belongs together; count clamped to 50 slots.
  int level_count = 0;
  std::vector<int> level_numbers;
  std::vector<int> level_file_limits;
  std::vector<std::string> level_area_sets;

  int com_port = 0;
  int node_number = 0;
};

// Decodes record 1 of CONFIGWC.BBS. Bytes beyond the first record are
// ignored; fewer bytes than one record is an error naming the file.
shared::Decoded<ConfigwcValues> decode_configwc(std::string_view bytes);

}  // namespace door
