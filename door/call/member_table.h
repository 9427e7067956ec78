#pragma once
// The member table: what the last listing of the current archive offered.

#include <array>
#include <string>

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

}  // namespace door
