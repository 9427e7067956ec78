#pragma once
// The board set-up as a sysop writes it: a short text file, one setting a
// line, from which `bbshost board SETUP DIR` writes CONFIGWC.BBS, the area
// texts and a FILESPEC.DAT of the archives in each area's folder (the file
// format is in docs/hosting.md).
//
//   # the board
//   bbs name = THE HARBOUR BBS
//   sysop = JANE SYSOP
//   phone = 555-1234
//   nodes = 4
//   area A = General Files, /srv/files/general
//   area B = Utilities, /srv/files/utils
//   level 10 = AB, 25
//   level 100 = AB, 99
//   personal area = B

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/bbs_model.h"

namespace dos {
class DriveMap;
}

namespace bbs {

struct BoardSetup {
  Bbs bbs;                           // board, areas (DOS folders), levels, sysop as caller
  std::vector<std::string> folders;  // each area's host folder, in area order
  int nodes = 1;
};

// Reads the set-up text. `drives` turns a host folder into the DOS path the
// door will use; `is_folder` says whether a host folder exists. False and
// every bad line's message ("line 7: unknown key \"colour\"", one a line)
// when anything is wrong.
bool parse_board_setup(std::string_view text, const dos::DriveMap& drives,
                       const std::function<bool(const std::string&)>& is_folder, BoardSetup& out,
                       std::string* errors);

}  // namespace bbs
