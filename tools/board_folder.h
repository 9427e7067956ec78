#pragma once
// An area's folder as `bbshost board` finds it, through the DOS layer so
// that the board names each file as the door and the archivers will: its
// files with their DOS names (short names for long host names), sizes and
// dates, and for each archive whether it is what its extension says and
// its description, from the folder's FILES.BBS, else from the archive's own
// FILE_ID.DIZ.

#include <string>
#include <vector>

#include "tools/board_filebase.h"

namespace dos {
class Dos;
}

namespace bbs {

struct AreaFolderPlace {
  char area = 'A';
  std::string dos_dir;    // the area's DOS path, with its backslash ("F:\GAMES\")
  bool personal = false;  // the callers' personal archives (MYFILEnn) are made here
};

// The files of the folder. `bin_dir` holds the archiver stand-ins that take
// out FILE_ID.DIZ. What could not be read is told in `notes` ("area B:
// GAME.ZIP: its FILE_ID.DIZ was not read: ..."); a folder that cannot be
// listed has no files. The callers' personal archives are neither probed
// nor described.
std::vector<FoundFile> read_area_folder(const dos::Dos& dos, const AreaFolderPlace& place,
                                        const std::string& bin_dir,
                                        std::vector<std::string>& notes);

}  // namespace bbs
