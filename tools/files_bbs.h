#pragma once
// FILES.BBS, the list of descriptions a DOS board keeps in a file area's
// folder, in its common form: a line that starts with a file name is that
// file's entry and the rest of the line its description; a line that starts
// with a blank or "|" goes on with the entry above it. A name with blanks
// in it is written in double quotes ("My Game v1.2.zip" A game). An empty
// line ends an entry; the text ends at an end-of-file mark (Ctrl-Z).
//
//   MYGAME.ZIP  A game of ships and harbours,
//               version 1.2
//   UTILS.ZIP   | Disk utilities

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bbs {

inline constexpr const char* kFilesBbsName = "FILES.BBS";

struct FilesBbsEntry {
  std::string name;         // as written (without its quotes)
  std::string description;  // its lines joined by a blank, as written
};

std::vector<FilesBbsEntry> parse_files_bbs(std::string_view text);

// The description of the first entry that names the file by its host name
// or its DOS name, in any case; nothing when none does.
std::optional<std::string> files_bbs_description(const std::vector<FilesBbsEntry>& entries,
                                                 std::string_view host_name,
                                                 std::string_view dos_name);

}  // namespace bbs
