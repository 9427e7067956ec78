#pragma once
// The file-area listing (L at the V prompt): the FILE AREAS screen with
// every area letter and the names of the caller's areas, then one area's
// text file from the host and its files from FILESPEC.DAT, page by page.

#include <string_view>

#include "door/call/call.h"
#include "door/terminal/piece.h"

namespace door {

// Shows the FILE AREAS screen and lists the areas the caller picks until
// the caller presses Enter at its prompt; then returns (to menu V's
// prompt). Runs under menu V's step; its inner steps are 117 to 119.
void list_file_areas(Call& call);

// The FILE AREAS screen after its form feed: the title box, the 13 lines
// of letter pairs, the two empty lines and the prompt (not ended).
Pieces file_areas_pieces(const CallRecord& call);

}  // namespace door
