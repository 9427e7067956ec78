#pragma once
// FILESPEC.DAT's lock: the one every program of the host that writes the
// file takes, `arks` for one record and `bbshost board` for the whole file
// (an open-file lock on the whole file, dos::OpenFile). A writer that
// replaces the whole file renames a new one over it before it lets go, so
// that readers, who take no lock, see the old file or the new one and never
// a mix; a writer that was waiting meanwhile then holds the old file, and
// so opens the file again and takes the new one's lock.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/open_file.h"

namespace dos {
class Dos;
}

namespace bbs {

// How long a writer waits for another program to let go of FILESPEC.DAT.
inline constexpr std::chrono::milliseconds kFilespecPatience{60000};

// The existing FILESPEC.DAT at `dos_path`, opened for update with its lock
// taken, the file the path names when the lock was got. Waits up to
// `patience` in all; nothing when another program held the lock all along.
// dos::DosError when the file is missing (53) or cannot be opened.
std::optional<dos::OpenFile> lock_filespec(const dos::Dos& dos, std::string_view dos_path,
                                           std::chrono::milliseconds patience);

// Replaces the whole of FILESPEC.DAT under its lock: `make` gets the file's
// bytes as read under the lock (none for a file that was not there: an
// empty one is made first, to lock) and gives the new bytes, which are
// renamed over the file before the lock goes. False when another program
// held the lock all along (nothing written). dos::DosError when the file
// cannot be read or written; the file is then as it was.
bool replace_filespec(dos::Dos& dos, std::string_view dos_path,
                      const std::function<std::string(std::string_view)>& make,
                      std::chrono::milliseconds patience);

}  // namespace bbs
