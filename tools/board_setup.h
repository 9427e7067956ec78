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

#include "tools/bbs_model.h"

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

// The uploader that marks the FILESPEC.DAT records the set-up makes; a
// record with another uploader is someone else's and is kept as it is.
inline constexpr const char* kBoardUploader = "BBSHOST BOARD";

// A file found in an area's folder.
struct FoundFile {
  std::string name;  // as the folder has it
  std::int64_t size = 0;
  std::int32_t day = 0;  // its modification date as a day count
};

// The new FILESPEC.DAT records: every record of `old` that the set-up did
// not make, kept in its order, then one record per archive found in each
// area (an archive a kept record already names in that area is left to it;
// a record of ours keeps its download count). Names that do not fit a
// record (over 12 characters) are skipped and listed in `skipped`.
std::vector<door::FilespecRecord> index_files(
    const std::vector<door::FilespecRecord>& old,
    const std::vector<std::vector<FoundFile>>& found_per_area, std::vector<std::string>* skipped);

}  // namespace bbs
