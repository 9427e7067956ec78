#pragma once
// The member table: what the last listing of the current archive offered.

#include <array>
#include <string>
#include <string_view>

namespace door {

inline constexpr int kMemberSlots = 999;  // slots 0 to 998; slot 0 is never used
inline constexpr int kMaxEntries = 998;   // a parse stops when this many are stored

struct MemberTable {
  // Entries as the listing gave them (12 characters for ZIP, up to 12 for
  // PAK and ICE), case and blanks kept. Slots above member_count keep what an
  // earlier parse left.
  std::array<std::string, kMemberSlots> entries;
  // Slots written by the last parse, 0 to 998. The last one written is the
  // archiver's closing rule line, not a member.
  int member_count = 0;
  // For ZIP and ICE, the number (from 1) of the listing's first data line;
  // 0 when no header rule line was seen, and always 0 for PAK.
  int data_start = 0;

  // The members offered to the caller: entries 1 to member_count - 1.
  int members() const { return member_count > 0 ? member_count - 1 : 0; }
};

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
