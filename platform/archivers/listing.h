#pragma once
// A listing made straight from an archive's bytes in bounded memory: the
// header reader walks the archive once for the DOS names (DosNamer keeps a
// few bytes a name) and once more for the lines, which go out as they are
// made. A sorted listing keeps one small record a member between that walk
// and its writing. The text is the same as the catalogue's listings give.

#include <string>
#include <string_view>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"
#include "platform/archivers/output_format.h"

namespace archivers {

// Lists the archive of `format` in `bytes` in that format's style (see
// ListingWriter), in order of the names when `sorted` and the format's row
// is `sortable` (PKUNZIP -vn). `archive`
// is its name as the ZIP banner shows it; `let_go`: see LetGo, also called
// after each walk. Returns what the walk found; nothing is written when the
// archive is not readable.
WalkEnd list_archive(Format format, Bytes bytes, std::string_view archive, bool sorted,
                     const LetGo& let_go, std::string& out, const Flush& flush);

}  // namespace archivers
