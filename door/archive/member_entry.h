#pragma once
// The member table's entries as each family's listing lines give them.

#include <string>
#include <string_view>

namespace door {

// Entries made from one listing line, by family.
//
// ZIP: the line's last 12 characters, reduced to the text after the last
// blank, then to the text after the last "/", padded with blanks to 12
// ("DOCS/README.TXT" gives "README.TXT  "). The verbose listing makes its
// file-name column the same way.
std::string zip_entry(std::string_view line);
// PAK: the line's first 12 characters (fewer when the line is shorter).
std::string pak_entry(std::string_view line);
// ICE: characters 3 to 14 of the line with 11 blanks appended.
std::string ice_entry(std::string_view line);

}  // namespace door
