#pragma once
// Adding one file to the caller's personal archive, replacing a member of
// the same name. LZH and ARC/PAK archives are written by our own writers
// (stored members: -lh0- with a level 0 header, ARC method 2, CRC-16); ZIP
// archives by Info-ZIP zip. The archive is never torn: the new one is
// written beside it and renamed into place. Every family's archive ends up
// with the mode a new file gets under the process's umask (0666 & ~umask,
// -rw-r--r-- under 022), new or added to, so that whoever serves the
// download reads it as it reads any other file of the board.

#include <cstdint>
#include <string>

#include "platform/archivers/catalogue.h"

namespace archivers {

struct AddOutcome {
  bool ok = false;
  std::string stored_name;  // the name the member got
  std::string message;      // why it failed
  // The failure was the disk's want of room (a full disk, a quota, the
  // file-size limit): our writers know it by the write's error; for zip,
  // which says it only in words, by zip's write-failure status together with
  // its message or with a folder that cannot take the new archive now, once
  // zip's leftovers are gone.
  bool no_room = false;
};

// `format` is one whose row has a `stored_member` writer (kLzh, kArc). The file is stored under its
// upper-cased 8.3 name (an alias for a name that is not one). An existing archive that is not
// readable as the format is left alone and the add fails.
AddOutcome add_to_own_archive(Format format, const std::string& archive_path,
                              const std::string& file_path);

// `zip -q -j -nw -b SCRATCH ARCHIVE -- FILE`: stored under the file's own
// name. SCRATCH is a folder made beside the archive for zip's temporary
// archive and removed afterwards with anything zip left in it.
AddOutcome add_to_zip(const std::string& archive_path, const std::string& file_path);

// One stored member with its header, as our own writers add it: LZH
// -lh0- with a level 0 header, ARC method 2. `date` and `time` are DOS's.
std::string lzh_stored_member(const std::string& name, const std::string& data, std::uint16_t date,
                              std::uint16_t time);
std::string arc_stored_member(const std::string& name, const std::string& data, std::uint16_t date,
                              std::uint16_t time);

}  // namespace archivers
