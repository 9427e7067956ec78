#pragma once
// The check of the current archive: at the start of the call, and again
// when the caller views another archive (V).

#include "door/call/call.h"

namespace door {

// Lists the current archive and ends the call when it is not available or
// not an archive (the sending entry, with the archive's name), or when its
// listing was cut short (a line in the log saying why, then "cannot be
// shown now"); otherwise
// repaints the status line (and shows the local status screen while the
// local display is off), sets the personal-archive state for this archive,
// and stops further listings from adding the type to myfile_path. A
// listing step that the trap skipped counts as not available.
void check_archive(Call& call);

}  // namespace door
