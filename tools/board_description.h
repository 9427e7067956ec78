#pragma once
// The two description lines of a board record (FILESPEC.DAT holds two of
// 40 characters, shown beside the file in the area listing): the file's
// long host name first when it has one (the caller finds the file by its
// short DOS name, and reads here what it is called), then what FILES.BBS
// or the archive's FILE_ID.DIZ says of it, as much as fits.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bbs {

// A description as a record holds it: an ANSI sequence (ESC [ ... letter)
// left out, every other control byte (below 32, and 127) too, a tab or a
// line end as a blank; runs of blanks as one, none at either end. Bytes
// from 128 on stay: DOS texts are CP437, as the door writes them.
std::string clean_description(std::string_view text);

// The text in at most `count` lines of at most `width` characters, broken
// at blanks (a word longer than a line is cut across lines); what does not
// fit is left out.
std::vector<std::string> fit_lines(std::string_view text, std::size_t width, std::size_t count);

// Description lines 1 and 2 of the record of the host file `host_name`,
// known to DOS as `dos_name`, with `description` (already clean) from the
// folder or the archive. A host name that is not its DOS name takes line 1,
// in CP437 (characters the PC cannot show as "?", control bytes left out);
// the description fills the lines left.
std::pair<std::string, std::string> record_descriptions(std::string_view host_name,
                                                        std::string_view dos_name,
                                                        std::string_view description);

}  // namespace bbs
